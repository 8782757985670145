/*
 * Tests the module behind TTabXForm: writing a window handle into the call-log row (KESTOLOGFUNZ)
 * matched by window identifier, tracking which module is current, and calling a library export
 * with one integer. Each database test seeds a fresh InstallazioneDiProva through Esegui. It
 * builds the module on SorgenteDatabase and calls Crea before ScritturaHandleDiApertura, then
 * reads the row back with Handle, a separate query on the users file. MessaggiInstallati collects
 * any messages, and the tests expect it to stay empty, so a failure shows only as a false result.
 * The AvviaFunzX fixture needs its test library loaded, and SetUp empties the library's record of
 * calls before each test.
 */
#include "datamodule/TabX.h"
#include "fixture/Installazione.h"
#include "fixture/MessaggiRegistrati.h"
#include "librerie/LetturaProva.h"

#include <gtest/gtest.h>

using prova::ChiamataRicevuta;
using prova::InstallazioneDiProva;

namespace {

// Two launches of the session, neither with a handle yet.
void ScriviDueLanci(const InstallazioneDiProva& inst) {
    // Windows 5 and 6 are logged under session 1 with HANDLEFINESTRA left null, so a test can see
    // which row a write reached.
    InstallazioneDiProva::Esegui(
        inst.FileUtenti(),
        {"INSERT INTO KESTOLOGFUNZ (CODICESESSIONE,FUNZIONECHIAMATA,IDFINESTRA) VALUES (1,'ApriX',5)",
         "INSERT INTO KESTOLOGFUNZ (CODICESESSIONE,FUNZIONECHIAMATA,IDFINESTRA) VALUES (1,'ApriY',6)"});
}

// The handles by window identifier, as another workstation reads them ("<NULL>" unset).
QString Handle(const InstallazioneDiProva& inst, int idFinestra) {
    // COALESCE turns a null handle into "<NULL>" so an untouched row compares as a string, and the
    // cast to VARCHAR shows a 64-bit handle such as 123456789012 as its plain decimal digits.
    return InstallazioneDiProva::Valore(
        inst.FileUtenti(),
        QString("SELECT COALESCE(CAST(HANDLEFINESTRA AS VARCHAR(30)),'<NULL>') FROM KESTOLOGFUNZ WHERE IDFINESTRA=%1")
            .arg(idFinestra));
}

TEST(ScritturaHandle, WritesTheHandleOfThatWindowOnlyAndCommitsKeepingTheTransaction) {
    InstallazioneDiProva inst;
    ScriviDueLanci(inst);
    MessaggiInstallati msg;
    TTabXForm tabx(nullptr, TTabXForm::SorgenteDatabase);
    tabx.Crea();
    // A handle wider than 32 bits must not be cut.
    EXPECT_TRUE(tabx.ScritturaHandleDiApertura(5, 123456789012LL));
    EXPECT_EQ(Handle(inst, 5), "123456789012");
    // Row 6 stays null: the update is limited to the identifier given.
    EXPECT_EQ(Handle(inst, 6), "<NULL>");
    // The write commits, yet TransazioneUser is found in a transaction again afterwards.
    EXPECT_TRUE(tabx.TransazioneUser.InTransaction());
    // The statement stays in QueryNorvane as two lines, with handle and identifier both written as
    // quoted literals; all twelve digits of 123456789012 appear.
    EXPECT_EQ(tabx.QueryNorvane.SQL.Righe(),
              QStringList({"UPDATE KESTOLOGFUNZ SET HANDLEFINESTRA='123456789012'", "WHERE IDFINESTRA='5'"}));
    EXPECT_TRUE(msg->Testi().isEmpty());
}

TEST(ScritturaHandle, SeesARowCommittedAfterItsTransactionStarted) {
    InstallazioneDiProva inst;
    MessaggiInstallati msg;
    TTabXForm tabx(nullptr, TTabXForm::SorgenteDatabase);
    tabx.Crea();
    // The users transaction holds a snapshot from before the launch wrote its row.
    QStringList utenti;
    // CaricaUser starts TransazioneUser before the launch rows exist, so the write must still
    // reach row 6 although that transaction began earlier.
    tabx.CaricaUser(utenti);
    ASSERT_TRUE(tabx.TransazioneUser.InTransaction());
    ScriviDueLanci(inst);

    EXPECT_TRUE(tabx.ScritturaHandleDiApertura(6, 77));
    EXPECT_EQ(Handle(inst, 6), "77");
}

TEST(ScritturaHandle, IdentifierWithoutRowChangesNothingAndStillSucceeds) {
    InstallazioneDiProva inst;
    ScriviDueLanci(inst);
    MessaggiInstallati msg;
    TTabXForm tabx(nullptr, TTabXForm::SorgenteDatabase);
    tabx.Crea();
    // No row has identifier 99: the update matches nothing, and that still counts as success.
    EXPECT_TRUE(tabx.ScritturaHandleDiApertura(99, 1234));
    EXPECT_EQ(Handle(inst, 5), "<NULL>");
    EXPECT_EQ(Handle(inst, 6), "<NULL>");
    // Still two rows: nothing is inserted for a missing identifier.
    EXPECT_EQ(InstallazioneDiProva::Valore(inst.FileUtenti(), "SELECT COUNT(*) FROM KESTOLOGFUNZ"), "2");
    EXPECT_TRUE(msg->Testi().isEmpty());
}

TEST(ScritturaHandle, FailureIsOnlyTheResult) {
    struct Caso {
        const char* nome;
        bool crea;
        QStringList preparazione;
    };
    // One case never calls Crea, the other drops the handle column; both must return false and
    // produce no message.
    const std::vector<Caso> casi = {
        {"users database never opened", false, {}},
        // A call log without the window columns, as older installations have.
        {"no HANDLEFINESTRA column", true, {"ALTER TABLE KESTOLOGFUNZ DROP HANDLEFINESTRA"}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        InstallazioneDiProva inst;
        if (!caso.preparazione.isEmpty())
            InstallazioneDiProva::Esegui(inst.FileUtenti(), caso.preparazione);
        MessaggiInstallati msg;
        TTabXForm tabx(nullptr, TTabXForm::SorgenteDatabase);
        if (caso.crea)
            tabx.Crea();
        EXPECT_FALSE(tabx.ScritturaHandleDiApertura(5, 1234));
        // Any messages are joined with '|' into the failure output.
        EXPECT_TRUE(msg->Testi().isEmpty()) << qPrintable(msg->Testi().join('|'));
    }
}

TEST(ScritturaHandle, WorksAgainAfterAFailure) {
    InstallazioneDiProva inst;
    ScriviDueLanci(inst);
    MessaggiInstallati msg;
    TTabXForm tabx(nullptr, TTabXForm::SorgenteDatabase);
    tabx.Crea();
    // A failing statement left in QueryNorvane must not block the next write; the handle still
    // reaches row 5.
    tabx.QueryNorvane.SQL.Clear();
    tabx.QueryNorvane.SQL.Add("UPDATE TABELLA_CHE_NON_ESISTE SET X=1");
    EXPECT_THROW(tabx.QueryNorvane.ExecSQL(), std::exception);
    EXPECT_TRUE(tabx.ScritturaHandleDiApertura(5, 42));
    EXPECT_EQ(Handle(inst, 5), "42");
}

// With the session known, the row is looked for among the session's launches first; a window
// logged under another session is still found, and nothing else is touched.
TEST(ScritturaHandle, WithASessionReachesTheSameRowsAsWithout) {
    const struct {
        const char* caso;
        int idFinestra;
        QStringList attesi; // handles of windows 5, 6, 7, 8
    } casi[] = {
        {"a window of the current session", 5, {"31", "<NULL>", "<NULL>", "<NULL>"}},
        {"a window logged under another session", 7, {"<NULL>", "<NULL>", "31", "<NULL>"}},
        {"no such window", 99, {"<NULL>", "<NULL>", "<NULL>", "<NULL>"}},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        InstallazioneDiProva inst;
        ScriviDueLanci(inst);
        InstallazioneDiProva::Esegui(
            inst.FileUtenti(),
            {"INSERT INTO KESTOLOGFUNZ (CODICESESSIONE,FUNZIONECHIAMATA,IDFINESTRA) VALUES "
             "(2,'ApriZ',7)",
             "INSERT INTO KESTOLOGFUNZ (CODICESESSIONE,FUNZIONECHIAMATA,IDFINESTRA) VALUES "
             "(2,'ApriW',8)"});
        MessaggiInstallati msg;
        TTabXForm tabx(nullptr, TTabXForm::SorgenteDatabase);
        tabx.Crea();
        // Session 1 owns windows 5 and 6; window 7 belongs to session 2 and is still updated.
        tabx.ImpostaSessioneCorrente(1);
        EXPECT_TRUE(tabx.ScritturaHandleDiApertura(caso.idFinestra, 31));
        // Handles of windows 5 to 8 in that order; for identifier 7 only the third entry becomes
        // "31".
        EXPECT_EQ((QStringList{Handle(inst, 5), Handle(inst, 6), Handle(inst, 7), Handle(inst, 8)}),
                  caso.attesi);
        EXPECT_TRUE(tabx.TransazioneUser.InTransaction());
        EXPECT_TRUE(msg->Testi().isEmpty());
    }
}

TEST(DataModuleCorrente, IsTheLiveModuleAndNothingOnceItGoes) {
    // No module exists yet, so there is none current.
    EXPECT_EQ(DataModuleCorrente(), nullptr);
    {
        TTabXForm primo(nullptr, TTabXForm::SorgenteNessuna);
        EXPECT_EQ(DataModuleCorrente(), &primo);
        {
            // A second module (another workstation in a test) takes the place while it lives.
            TTabXForm secondo(nullptr, TTabXForm::SorgenteNessuna);
            EXPECT_EQ(DataModuleCorrente(), &secondo);
        }
        // With secondo gone the result is nullptr, even though primo is still alive: the older
        // module is not put back.
        EXPECT_EQ(DataModuleCorrente(), nullptr);
    }
    EXPECT_EQ(DataModuleCorrente(), nullptr);

    auto* primo = new TTabXForm(nullptr, TTabXForm::SorgenteNessuna);
    TTabXForm secondo(nullptr, TTabXForm::SorgenteNessuna);
    // Destroying a module that is not current leaves the current one as it is.
    delete primo; // the older one going leaves the newer in place
    EXPECT_EQ(DataModuleCorrente(), &secondo);
}

class AvviaFunzX : public ::testing::Test {
protected:
    void SetUp() override {
        // Emptying the record of calls keeps each test's checks to its own calls.
        ASSERT_TRUE(libreria.Caricata());
        libreria.Svuota();
    }

    prova::LibreriaProva libreria;
    // SorgenteNessuna: these tests use no database.
    TTabXForm tabx{nullptr, TTabXForm::SorgenteNessuna};
};

TEST_F(AvviaFunzX, CallsTheExportWithTheOneIntegerEachTime) {
    tabx.AvviaFunzXDll(prova::PercorsoProvaFunzioni(), "Apri1", 31);
    tabx.AvviaFunzXDll(prova::PercorsoProvaFunzioni(), "Apri1", -4);
    // Calls are recorded in order, each with its integer unchanged, the negative -4 included.
    EXPECT_EQ(libreria.Chiamate(),
              (std::vector<ChiamataRicevuta>{{.Voce = "Apri1", .Utente = 31}, {.Voce = "Apri1", .Utente = -4}}));
}

TEST_F(AvviaFunzX, MissingLibraryOrExportIsSilent) {
    MessaggiInstallati msg;
    // A missing file, a missing export and an empty path and name all do nothing: no call is
    // recorded and no message is produced.
    tabx.AvviaFunzXDll(prova::PercorsoProvaFunzioni() + ".manca", "Apri1", 1);
    tabx.AvviaFunzXDll(prova::PercorsoProvaFunzioni(), "NonEsiste", 1);
    tabx.AvviaFunzXDll("", "", 1);
    EXPECT_EQ(libreria.NumeroChiamate(), 0);
    EXPECT_TRUE(msg->Testi().isEmpty());
}

} // namespace
