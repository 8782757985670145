// The indexes the maintenance adds on request for big call logs and semaphore tables.

#include "db/Indici.h"

#include "fb/Database.h"
#include "fb/Transazione.h"
#include "fixture/Installazione.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

using prova::InstallazioneDiProva;

namespace {

// The user indexes of a table, "NAME(COL1,COL2)", sorted.
QString IndiciDi(const QString& database, const QString& tabella) {
    // Gives one "NAME(COL1,COL2)" entry per index, columns ordered by RDB$FIELD_POSITION and
    // indexes by name, joined by spaces; system indexes are left out through RDB$SYSTEM_FLAG, and
    // COALESCE gives "" when there is none.
    return InstallazioneDiProva::Valore(
        database,
        "SELECT COALESCE(LIST(X, ' '), '') FROM (SELECT TRIM(I.RDB$INDEX_NAME) || '(' || "
        "(SELECT LIST(TRIM(S.RDB$FIELD_NAME), ',') FROM (SELECT RDB$FIELD_NAME FROM "
        "RDB$INDEX_SEGMENTS "
        "WHERE RDB$INDEX_NAME = I.RDB$INDEX_NAME ORDER BY RDB$FIELD_POSITION) S) || ')' X "
        "FROM RDB$INDICES I WHERE I.RDB$RELATION_NAME = '" +
            tabella + "' AND COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY I.RDB$INDEX_NAME)");
}

// Opens its own connection to the file and returns AggiungiIndiciMancanti's report, one entry per
// index it added.
QStringList Manutenzione(const QString& percorso) {
    fb::TDatabase database;
    prova::ImpostaParametriApertura(database, percorso);
    database.Open();
    return AggiungiIndiciMancanti(database);
}

// EsisteIndice needs an open database and a started transaction; both are made fresh on every
// call, so each check sees the schema as earlier steps left it.
bool Esiste(const QString& percorso, const QString& tabella, const QStringList& colonne) {
    fb::TDatabase database;
    prova::ImpostaParametriApertura(database, percorso);
    database.Open();
    fb::TTransazione transazione(&database);
    transazione.StartTransaction();
    return EsisteIndice(database, transazione, tabella, colonne);
}

TEST(Manutenzione, AddsEachIndexOnceWhereItsTableIsAndSaysWhat) {
    InstallazioneDiProva inst;
    // Lists taken before maintenance, so the tests can check that the added index is the only
    // change.
    const QString logPrima = IndiciDi(inst.FileUtenti(), "KESTOLOGFUNZ");
    const QString semaforiPrima = IndiciDi(inst.FileArchivio(), "SEMAFORIF");

    const QStringList utenti = Manutenzione(inst.FileUtenti());
    // Exactly one index is added to the users database, and its report line begins with the name,
    // the table and the column.
    ASSERT_EQ(utenti.size(), 1) << qPrintable(utenti.join('|'));
    EXPECT_TRUE(utenti[0].startsWith("IX_KESTOLOGFUNZ_FINESTRA ON KESTOLOGFUNZ (IDFINESTRA)"));
    // The list is ordered by name, so the new index comes first and the earlier list follows
    // unchanged.
    EXPECT_EQ(IndiciDi(inst.FileUtenti(), "KESTOLOGFUNZ"),
              "IX_KESTOLOGFUNZ_FINESTRA(IDFINESTRA) " + logPrima);

    const QStringList archivio = Manutenzione(inst.FileArchivio());
    ASSERT_EQ(archivio.size(), 1) << qPrintable(archivio.join('|'));
    EXPECT_TRUE(archivio[0].startsWith("IX_SEMAFORIF_OCCUPATI ON SEMAFORIF (DLL, FORM, OCCUPATO)"));
    EXPECT_TRUE(IndiciDi(inst.FileArchivio(), "SEMAFORIF")
                    .contains("IX_SEMAFORIF_OCCUPATI(DLL,FORM,OCCUPATO)"));
    // Each entry has one '(', so the count shows that exactly one index was added to SEMAFORIF.
    EXPECT_EQ(IndiciDi(inst.FileArchivio(), "SEMAFORIF").count('('), semaforiPrima.count('(') + 1);

    // Run again, on both: nothing more.
    EXPECT_TRUE(Manutenzione(inst.FileUtenti()).isEmpty());
    // A second run returns nothing: the added indexes are recognised and not created twice.
    EXPECT_TRUE(Manutenzione(inst.FileArchivio()).isEmpty());
    EXPECT_EQ(IndiciDi(inst.FileUtenti(), "KESTOLOGFUNZ"),
              "IX_KESTOLOGFUNZ_FINESTRA(IDFINESTRA) " + logPrima);
}

// What a customer's schema already has decides: an index of his that serves, a call log
// without the window columns, an index switched off.
TEST(Manutenzione, LeavesAloneWhatIsServedOrCannotBeIndexed) {
    struct Caso {
        const char* nome;
        QStringList preparazione;
        bool serveGia; // an index already serves the window identifier
        // Whether maintenance adds IX_KESTOLOGFUNZ_FINESTRA.
        bool aggiunge;
    };
    const Caso casi[] = {
        {"his own index starting with the column",
         {"CREATE INDEX SUO_INDICE ON KESTOLOGFUNZ (IDFINESTRA, CODICESESSIONE)"},
         true,
         false},
        {"his own index with the column second",
         {"CREATE INDEX SUO_INDICE ON KESTOLOGFUNZ (CODICESESSIONE, IDFINESTRA)"},
         false,
         true},
        {"his own index switched off",
         {"CREATE INDEX SUO_INDICE ON KESTOLOGFUNZ (IDFINESTRA)",
          "ALTER INDEX SUO_INDICE INACTIVE"},
         false,
         true},
        {"no window columns",
         {"ALTER TABLE KESTOLOGFUNZ DROP HANDLEFINESTRA",
          "ALTER TABLE KESTOLOGFUNZ DROP IDFINESTRA"},
         false,
         false},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        InstallazioneDiProva inst;
        InstallazioneDiProva::Esegui(inst.FileUtenti(), caso.preparazione);
        // An index serves only when it is active and starts with IDFINESTRA: (IDFINESTRA,
        // CODICESESSIONE) serves; the reversed order and the inactive index do not. Without the
        // column, nothing serves and nothing is added.
        EXPECT_EQ(Esiste(inst.FileUtenti(), "KESTOLOGFUNZ", {"IDFINESTRA"}), caso.serveGia);
        const QStringList aggiunti = Manutenzione(inst.FileUtenti());
        EXPECT_EQ(aggiunti.size(), caso.aggiunge ? 1 : 0) << qPrintable(aggiunti.join('|'));
        EXPECT_EQ(IndiciDi(inst.FileUtenti(), "KESTOLOGFUNZ").contains("IX_KESTOLOGFUNZ_FINESTRA"),
                  caso.aggiunge);
        if (caso.aggiunge) {
            // After the addition, the same check finds a serving index.
            EXPECT_TRUE(Esiste(inst.FileUtenti(), "KESTOLOGFUNZ", {"IDFINESTRA"}));
        }
    }
}

TEST(Manutenzione, ThreeColumnIndexIsFoundOnlyByItsLeadingColumns) {
    InstallazioneDiProva inst;
    EXPECT_TRUE(Esiste(inst.FileArchivio(), "SEMAFORIF", {"DLL", "FORM"}))
        << "the schema's own index";
    // The schema's own index answers for DLL, FORM but not for all three columns. After
    // maintenance the three-column request is found, while FORM or OCCUPATO alone are not leading
    // columns of any index.
    EXPECT_FALSE(Esiste(inst.FileArchivio(), "SEMAFORIF", {"DLL", "FORM", "OCCUPATO"}));
    Manutenzione(inst.FileArchivio());
    EXPECT_TRUE(Esiste(inst.FileArchivio(), "SEMAFORIF", {"DLL", "FORM", "OCCUPATO"}));
    EXPECT_FALSE(Esiste(inst.FileArchivio(), "SEMAFORIF", {"FORM"}));
    EXPECT_FALSE(Esiste(inst.FileArchivio(), "SEMAFORIF", {"OCCUPATO"}));
}

// The command as a maintainer runs it: an installation directory stands for its users
// database, an archive is named by its path; run again it adds nothing; a database that
// cannot be opened is said and fails the run, the others are still done.
TEST(Manutenzione, TheCommandReportsWhatItAddsToEachDatabaseNamed) {
    InstallazioneDiProva inst;
    const auto esegui = [&](const QStringList& argomenti, QString& uscita, QString& errori) {
        QProcess comando;
        comando.start(QCoreApplication::applicationDirPath() + "/ManutenzioneArchivi", argomenti);
        // Waits at most 60000 ms for the command to finish.
        EXPECT_TRUE(comando.waitForFinished(60000));
        uscita = QString::fromLocal8Bit(comando.readAllStandardOutput());
        errori = QString::fromLocal8Bit(comando.readAllStandardError());
        return comando.exitCode();
    };
    QString uscita, errori;
    // chopped(1) drops the trailing separator, giving the directory as it is passed to the
    // command.
    const QString directory = inst.Directory().chopped(1);
    ASSERT_EQ(esegui({directory, inst.FileArchivio()}, uscita, errori), 0) << qPrintable(errori);
    const QStringList righe = uscita.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(righe.size(), 2) << qPrintable(uscita);
    // A directory argument is reported under its user/user.fdb path, and lines follow the order of
    // the arguments.
    EXPECT_TRUE(righe[0].startsWith(directory + "/user/user.fdb: added IX_KESTOLOGFUNZ_FINESTRA "))
        << qPrintable(righe[0]);
    EXPECT_TRUE(righe[1].startsWith(inst.FileArchivio() + ": added IX_SEMAFORIF_OCCUPATI "))
        << qPrintable(righe[1]);
    EXPECT_TRUE(IndiciDi(inst.FileUtenti(), "KESTOLOGFUNZ")
                    .contains("IX_KESTOLOGFUNZ_FINESTRA(IDFINESTRA)"));

    const QString mancante = inst.Directory() + "nessuno.fdb";
    // The missing file gives exit code 1 and an error line on stderr starting with its path; the
    // other two are still processed, and both report nothing to add because the first run already
    // added their indexes.
    EXPECT_EQ(esegui({mancante, inst.FileUtenti(), inst.FileArchivio()}, uscita, errori), 1);
    EXPECT_EQ(uscita, inst.FileUtenti() + ": nothing to add\n" + inst.FileArchivio() +
                          ": nothing to add\n");
    EXPECT_TRUE(errori.startsWith(mancante + ": ")) << qPrintable(errori);
}

} // namespace
