/*
 * Runs a group of data-changing statements through one query and one transaction, so that they all
 * succeed or all fail. Esegui loads and runs each statement while the batch still stands; the
 * first database error goes through Fallito, which marks the batch failed, saves the statement,
 * restarts the transaction and shows the error. Commit and CommitRetaining go through Concludi,
 * which treats a refused commit the same way. IstruzioniPerChiavi builds separate EXECUTE BLOCK
 * statements that walk a list of keys packed into one text.
 */
#include "db/Lotto.h"

#include "db/DumpIstruzione.h"
#include "fb/Errore.h"
#include "fb/Query.h"
#include "fb/Transazione.h"
#include "fb/Valori.h"
#include "piattaforma/Messaggi.h"

TLottoIstruzioni::TLottoIstruzioni(fb::TQuery& query, fb::TTransazione& transazione, QString operazione)
    : query_(query), transazione_(transazione), operazione_(std::move(operazione)) {}

bool TLottoIstruzioni::Esegui(std::initializer_list<QString> righe, const QString& testoErrore) {
    return Esegui(QStringList(righe), testoErrore);
}

// Once the batch has failed, this returns at once and leaves the query as it is, so the failed
// statement is still in query_.SQL.
bool TLottoIstruzioni::Esegui(const QStringList& righe, const QString& testoErrore) {
    if (!riuscito_)
        return false;
    query_.Close();
    query_.SQL.Clear();
    for (const QString& riga : righe)
        query_.SQL.Add(riga);
    // The text is recorded before the statement runs, so a commit refused later reports the text
    // of the batch's last statement.
    ultimoErrore_ = testoErrore;
    try {
        query_.ExecSQL();
    } catch (const fb::EErroreDB& errore) {
        if (errore.ConnessionePersa())
            throw;
        Fallito(testoErrore);
    }
    return riuscito_;
}

void TLottoIstruzioni::Fallito(const QString& testoErrore) {
    riuscito_ = false;
    if (!operazione_.isEmpty())
        SalvaIstruzione(operazione_, query_.SQL);
    // Released before the box waits on the user: other workstations are not held up.
    RiavviaTransazione(transazione_);
    piattaforma::MostraErrore(testoErrore);
}

// Conclusione is any callable that ends the transaction; errors it throws are sorted here the same
// way Esegui sorts them.
template <typename Conclusione> bool TLottoIstruzioni::Concludi(Conclusione conclusione) {
    if (!riuscito_)
        return false;
    try {
        conclusione();
    } catch (const fb::EErroreDB& errore) {
        if (errore.ConnessionePersa())
            throw;
        // Left pending, the batch would keep its rows locked: it fails as its last statement.
        Fallito(ultimoErrore_.isEmpty() ? errore.Messaggio() : ultimoErrore_);
    }
    return riuscito_;
}

bool TLottoIstruzioni::Commit() {
    return Concludi([this] { transazione_.Commit(); });
}

bool TLottoIstruzioni::CommitRetaining() {
    return Concludi([this] { transazione_.CommitRetaining(); });
}

// Rollback is called only on an active transaction, so this also simply starts one that was
// inactive.
void RiavviaTransazione(fb::TTransazione& transazione) {
    if (transazione.InTransaction())
        transazione.Rollback();
    transazione.StartTransaction();
}

std::vector<QStringList> IstruzioniPerChiavi(const QStringList& chiavi, const QString& ritorni,
                                             const QStringList& corpo) {
    // Well within a text literal's and a VARCHAR's limits.
    constexpr qsizetype Massimo = 30000;
    std::vector<QStringList> istruzioni;
    const auto aggiungi = [&](const QString& testo) {
        QStringList righe{
            QStringLiteral("EXECUTE BLOCK") +
                (ritorni.isEmpty() ? QString()
                                   : QStringLiteral(" RETURNS (") + ritorni + QLatin1Char(')')) +
                QStringLiteral(" AS"),
            QStringLiteral("DECLARE TESTO VARCHAR(32000) = ") + fb::Quota(testo) + QLatin1Char(';'),
            QStringLiteral("DECLARE INIZIO INTEGER = 1;"),
            QStringLiteral("DECLARE DUEPUNTI INTEGER;"),
            QStringLiteral("DECLARE LUNGHEZZA INTEGER;"),
            QStringLiteral("DECLARE CHIAVE VARCHAR(32000);"),
            QStringLiteral("BEGIN"),
            QStringLiteral("WHILE (INIZIO <= CHAR_LENGTH(TESTO)) DO BEGIN"),
            QStringLiteral("DUEPUNTI = POSITION(':', TESTO, INIZIO);"),
            QStringLiteral(
                "LUNGHEZZA = CAST(SUBSTRING(TESTO FROM INIZIO FOR DUEPUNTI - INIZIO) AS INTEGER);"),
            QStringLiteral("CHIAVE = SUBSTRING(TESTO FROM DUEPUNTI + 1 FOR LUNGHEZZA);"),
            QStringLiteral("INIZIO = DUEPUNTI + 1 + LUNGHEZZA;")};
        righe << corpo << QStringLiteral("END") << QStringLiteral("END");
        istruzioni.push_back(righe);
    };
    QString testo;
    for (const QString& chiave : chiavi) {
        // Each key goes in as its length, a colon, then the key itself: the keys AB and C:D give
        // "2:AB3:C:D". The block reads the length first, so colons inside a key do no harm.
        const QString voce = QString::number(chiave.size()) + QLatin1Char(':') + chiave;
        // The non-empty check always lets the first entry in, so every statement carries at least
        // one key. An empty key list gives no statements.
        if (!testo.isEmpty() && testo.size() + voce.size() > Massimo) {
            aggiungi(testo);
            testo.clear();
        }
        testo += voce;
    }
    if (!testo.isEmpty())
        aggiungi(testo);
    return istruzioni;
}
