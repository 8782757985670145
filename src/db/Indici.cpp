/*
 * Checks the database catalogue for columns and active indexes, and creates the indexes of a fixed
 * list that a database has the columns for but no active index serves. AggiungiIndiciMancanti
 * drives the work: for each entry of IndiciUtili it opens its own transaction, asks EsisteColonna
 * about every column and EsisteIndice about a serving index, and runs CREATE INDEX only when every
 * column exists and no index serves them.
 */
#include "db/Indici.h"

#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transazione.h"
#include "fb/Valori.h"

namespace {

bool EsisteColonna(fb::TDatabase& database, fb::TTransazione& transazione, const QString& tabella,
                   const QString& colonna) {
    fb::TQuery query(&database, &transazione);
    query.ApriSQL({QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS"),
                   QStringLiteral("WHERE RDB$RELATION_NAME=") + fb::Quota(tabella),
                   QStringLiteral("AND RDB$FIELD_NAME=") + fb::Quota(colonna)});
    const bool esiste = query.Fields(0).AsInteger() > 0;
    query.Close();
    return esiste;
}

} // namespace

const std::vector<TIndiceUtile>& IndiciUtili() {
    static const std::vector<TIndiceUtile> indici = {
        {QStringLiteral("IX_KESTOLOGFUNZ_FINESTRA"),
         QStringLiteral("KESTOLOGFUNZ"),
         {QStringLiteral("IDFINESTRA")},
         QStringLiteral(
             "\"Occupato da\" in Gestione semafori; a call log with this index keeps IDFINESTRA "
             "until the index is dropped")},
        {QStringLiteral("IX_SEMAFORIF_OCCUPATI"),
         QStringLiteral("SEMAFORIF"),
         {QStringLiteral("DLL"), QStringLiteral("FORM"), QStringLiteral("OCCUPATO")},
         QStringLiteral(
             "the taken semaphores counted at each launch of a critical window, without reading "
             "the freed ones")},
    };
    return indici;
}

bool EsisteIndice(fb::TDatabase& database, fb::TTransazione& transazione, const QString& tabella,
                  const QStringList& colonne) {
    fb::TQuery query(&database, &transazione);
    // TRIM strips the blank padding of the catalogue's fixed-width names, so they compare equal to
    // plain column names; ordering by index and then by segment position hands each index's
    // columns over consecutively and in key order.
    query.ApriSQL(
        {QStringLiteral("SELECT TRIM(S.RDB$INDEX_NAME) INDICE, TRIM(S.RDB$FIELD_NAME) COLONNA"),
         QStringLiteral("FROM RDB$INDICES I"),
         QStringLiteral("JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"),
         QStringLiteral("WHERE I.RDB$RELATION_NAME=") + fb::Quota(tabella),
         QStringLiteral("AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0"),
         QStringLiteral("ORDER BY S.RDB$INDEX_NAME, S.RDB$FIELD_POSITION")});
    QString indice;
    QStringList segmenti;
    bool trovato = false;
    // An index serves the columns when its leading segments are those columns, in that order. For
    // example, segments IDFINESTRA, DATA checked against {IDFINESTRA} match, but checked against
    // {DATA} they do not. Once trovato is true it stays true.
    const auto confronta = [&] { trovato = trovato || segmenti.mid(0, colonne.size()) == colonne; };
    for (; !query.Eof(); query.Next()) {
        if (query.Fields(0).AsString() != indice) {
            confronta();
            indice = query.Fields(0).AsString();
            segmenti.clear();
        }
        segmenti << query.Fields(1).AsString();
    }
    // The last index has no following name to close its list, so it is compared here; an empty
    // name means no row came back at all.
    if (!indice.isEmpty())
        confronta();
    query.Close();
    return trovato;
}

QStringList AggiungiIndiciMancanti(fb::TDatabase& database) {
    QStringList aggiunti;
    // Each index gets its own transaction, committed whether or not it created anything, so
    // indexes created earlier are kept if a later one throws.
    for (const TIndiceUtile& indice : IndiciUtili()) {
        fb::TTransazione transazione(&database);
        transazione.StartTransaction();
        bool manca = true;
        // The && short-circuits: after the first missing column no more catalogue queries run, and
        // the index is skipped without a report line.
        for (const QString& colonna : indice.Colonne)
            manca = manca && EsisteColonna(database, transazione, indice.Tabella, colonna);
        manca = manca && !EsisteIndice(database, transazione, indice.Tabella, indice.Colonne);
        if (manca) {
            fb::TQuery query(&database, &transazione);
            query.ImpostaSQL({QStringLiteral("CREATE INDEX ") + indice.Nome +
                              QStringLiteral(" ON ") + indice.Tabella + QStringLiteral(" (") +
                              indice.Colonne.join(QStringLiteral(", ")) + QStringLiteral(")")});
            query.ExecSQL();
            aggiunti << indice.Nome + QStringLiteral(" ON ") + indice.Tabella +
                            QStringLiteral(" (") + indice.Colonne.join(QStringLiteral(", ")) +
                            QStringLiteral("): ") + indice.Uso;
        }
        transazione.Commit();
    }
    return aggiunti;
}
