/*
 * Exercises how the main window launches menu entries, big buttons and built-in functions. It
 * checks which library export is called, in which mode and with which parameter bytes, what each
 * launch writes to the call log KESTOLOGFUNZ, and which messages follow a wrong configuration,
 * library or session. Other fixtures cover the F8, F9 and F12 keys that change user and company,
 * closing library windows before the session, and critical windows that lock each other across two
 * main windows on one archive. Each test stores rows with the FinestraDiProva helpers, logs in
 * with Entra, then reads the recorded calls (libreria), the messages (msg) and the users database
 * (ValoreUtenti).
 */
#include "app/BarraProgrammi.h"
#include "app/FinestraDiProva.h"
#include "app/ModalitaPerProva.h"
#include "app/Finestre.h"
#include "datamodule/TabX.h"
#include "fixture/Dialoghi.h"
#include "forms/SelezDitta.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTest>

using piattaforma::TipoMessaggio;
using prova::ChiamataRicevuta;

namespace {

// The bytes a mode-2 launch is expected to hand the library for the text "citta" below: one byte
// per character, 14 in all, so the accented letter and the euro sign each take a single byte.
const QByteArray CittaCp1252("citt\xe0 5\x80 l'una", 14);

// Adds a reader of the call log to the launch fixture.
class Lancio : public FinestraDiProva {
protected:
    // The log rows written so far, as "function:window id".
    QString Registro() {
        // LIST joins the rows with a space, and COALESCE shows a row without a window id as 0, so
        // such rows still appear in the text.
        return ValoreUtenti("SELECT LIST(FUNZIONECHIAMATA || ':' || COALESCE(IDFINESTRA, 0), ' ') FROM "
                            "(SELECT * FROM KESTOLOGFUNZ ORDER BY IDFINESTRA)");
    }
};

TEST_F(Lancio, TheExportNameAndTheModeChooseTheForm) {
    // One launch and what the library should receive from it: the stored text, whether a window id
    // is passed, the expected parameter bytes, and whether the parameters arrive as null.
    struct Caso {
        const char* funzione;
        int modo;
        QString parametri;
        bool finestra;
        // nullopt expects a call that carries no parameter text at all; an empty QByteArray
        // expects a parameter that is present but empty.
        std::optional<QByteArray> ricevuti;
        bool nulli;
    };
    const QString citta = QStringLiteral("città 5€ l'una");
    // In this table only the upper-case X or Y suffix gives finestra true. Mode 1 passes no text
    // except to ApriY. Mode 2 passes the stored text as its single-byte form. An empty text in
    // mode 2 arrives as null, except for ApriY.
    const Caso casi[] = {
        {"Apri1", 1, citta, false, std::nullopt, false},
        {"Apri2", 2, citta, false, CittaCp1252, false},
        {"Apri2", 2, {}, false, QByteArray(), true},
        {"ApriX", 1, citta, true, std::nullopt, false},
        {"Apri2X", 2, {}, true, QByteArray(), true},
        {"Apri2X", 2, citta, true, CittaCp1252, false},
        {"ApriY", 1, {}, true, QByteArray(), false}, // never null, in either mode
        {"ApriY", 2, citta, true, CittaCp1252, false},
        {"Apri1x", 1, {}, false, std::nullopt, false}, // lower case x: form 1
        {"Apri2y", 2, citta, false, CittaCp1252, false},
    };
    // The window reads the menu rows in its own snapshot: they are there before the login.
    int menu = 100;
    // Menu numbers 101 to 110, one per case, with a null QString when the case has no text.
    for (const Caso& caso : casi)
        Voce(++menu, caso.funzione, {}, caso.parametri.isEmpty() ? QString() : caso.parametri);
    Entra("ROSSI");
    // Reset so that the second loop meets the same menu numbers, in the same order, as the rows
    // stored above.
    menu = 100;
    for (const Caso& caso : casi) {
        SCOPED_TRACE(QStringLiteral("%1 mode %2").arg(caso.funzione).arg(caso.modo).toStdString());
        // Emptied before each launch, so the comparison sees only this case's call.
        libreria.Svuota();
        Finestra().EseguiFunzioneVoce(10, ++menu, caso.modo);
        // The newest window id in the log belongs to the launch just made, and it is what a
        // window-suffixed export should receive.
        const QString id = ValoreUtenti("SELECT MAX(IDFINESTRA) FROM KESTOLOGFUNZ");
        ChiamataRicevuta attesa{caso.funzione, 1};
        if (caso.finestra)
            attesa.IdFinestra = id.toInt();
        attesa.Parametri = caso.ricevuti;
        attesa.ParametriNulli = caso.nulli;
        // The shown messages are attached so that a launch stopped by an error explains itself in
        // the failure output.
        ASSERT_EQ(libreria.Chiamate(), std::vector<ChiamataRicevuta>{attesa}) << msg->Testi().join("|").toStdString();
    }
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
    // Ten cases give ten distinct ids: each launch adds its own log row, also those whose export
    // takes no window id.
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(DISTINCT IDFINESTRA) FROM KESTOLOGFUNZ"), "10");
}

TEST_F(Lancio, MenuClicksRunInTheirModeAndAModeTwoEntryReloadsTheMenu) {
    // The third argument is the entry's mode flag: "1" runs it in mode 2 and passes the text, "0"
    // runs it in mode 1, as the calls below expect.
    Voce(2, "Apri2", "1", "testo");
    Voce(3, "Apri1", "0", "testo");
    Entra("ROSSI");
    QAction* voce2 = nullptr;
    QAction* voce3 = nullptr;
    // Each action carries its menu number in data(), and that number is how the two entries are
    // found.
    for (QAction* voce : Finestra().Voci) {
        if (voce->data().toInt() == 2)
            voce2 = voce;
        if (voce->data().toInt() == 3)
            voce3 = voce;
    }
    ASSERT_TRUE(voce2 && voce3);
    // Mode 1 runs first, so the menu reload that the mode 2 entry causes cannot touch the other
    // action before it is triggered.
    voce3->trigger();
    voce2->trigger();
    const auto chiamate = libreria.Chiamate();
    ASSERT_EQ(chiamate.size(), 2u);
    EXPECT_EQ(chiamate[0], (ChiamataRicevuta{"Apri1", 1})) << "mode 1 passes no text";
    EXPECT_EQ(chiamate[1].Parametri, QByteArray("testo"));
    // After the mode 2 entry the menu is built again, for program 10.
    EXPECT_EQ(Finestra().TagMenuPrincipale, 10);
}

TEST_F(Lancio, BuiltInFunctionsRunWithoutLibraryOrLog) {
    // These entries name built-in functions instead of exports; "cambioditta" is written in lower
    // case and is still expected to open the company dialog.
    Utenti({"INSERT INTO DETTMENU (PROGRAMMA, MENU, LIVELLOMENU, MENUPREC, VISIBILE, DESCRIZIONE, FUNZIONE) "
            "VALUES (10, 7, 1, 1, '1', 'Ditta', 'cambioditta')",
            "INSERT INTO DETTMENU (PROGRAMMA, MENU, LIVELLOMENU, MENUPREC, VISIBILE, DESCRIZIONE, FUNZIONE) "
            "VALUES (10, 8, 1, 1, '1', 'Utente', 'CambioUtente')",
            "INSERT INTO DETTMENU (PROGRAMMA, MENU, LIVELLOMENU, MENUPREC, VISIBILE, DESCRIZIONE, FUNZIONE) "
            "VALUES (10, 9, 1, 1, '1', 'Esci', 'Chiudi')"});
    Entra("ROSSI");
    Finestra().show();
    bool dialogo = false;
    // Rejecting the dialog at once lets the call return without changing the company.
    prova::QuandoSiApre<TSelezDittaForm>([&](TSelezDittaForm& d) {
        dialogo = true;
        d.reject();
    });
    Finestra().EseguiFunzioneVoce(10, 7, 1);
    EXPECT_TRUE(dialogo);
    // The change of user ends the session without closing the window.
    Finestra().EseguiFunzioneVoce(10, 8, 1);
    EXPECT_FALSE(Finestra().SessioneAperta);
    Finestra().EseguiFunzioneVoce(10, 9, 1);
    EXPECT_TRUE(Finestra().isVisible()) << "closes once the click is over";
    // The close requested by "Chiudi" takes effect only once pending events run.
    QApplication::processEvents();
    EXPECT_FALSE(Finestra().isVisible());
    // None of the three built-in functions writes a log row.
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOGFUNZ"), "0");
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
}

TEST_F(Lancio, ConfigurationErrorsStopTheLaunchWithTheirMessage) {
    // The fifth argument is the library path. Menu 2 has neither library nor function and gets the
    // missing-library text; menu 3 names a library but no function.
    Voce(2, "", {}, {}, "");
    Voce(3, "", {}, {}, "Manca.so");
    Entra("ROSSI");
    const QString inizio = QStringLiteral(
        "Impossibile caricare la finestra relativa alla voce di menu selezionata. Controllare le impostazioni di "
        "menu del programma 10: ");
    Finestra().EseguiFunzioneVoce(10, 2, 1);
    Finestra().EseguiFunzioneVoce(10, 3, 1);
    // No row exists for menu 99.
    Finestra().EseguiFunzioneVoce(10, 99, 1);
    EXPECT_EQ(msg->Testi(), (QStringList{inizio + "manca la DLL di riferimento per caricare la finestra nel menu 2",
                                         inizio + "manca la funzione di riferimento per caricare la finestra nel menu 3",
                                         inizio + "manca il menu 99"}));
    // A launch stopped by its configuration writes no log row.
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOGFUNZ"), "0");
}

TEST_F(Lancio, ProfileMustExistUnlessTheUserKeepsTheStandardMinimum) {
    Voce(2, "Apri1");
    Entra("ROSSI");
    // 77 stands for a profile code with no matching profile.
    Finestra().CodiceProfilo = 77;
    Finestra().EseguiFunzioneVoce(10, 2, 1);
    EXPECT_EQ(msg->Testi(), QStringList{"Errore di configurazione dell'utente ROSSI: il profilo sicurezza "
                                        "assegnato non esiste"});
    EXPECT_EQ(libreria.NumeroChiamate(), 0);
    msg->Svuota();
    // With MantieniStdMin the profile is not checked, so the same launch now reaches the library.
    Finestra().MantieniStdMin = true;
    Finestra().EseguiFunzioneVoce(10, 2, 1);
    EXPECT_EQ(libreria.NumeroChiamate(), 1);
    EXPECT_TRUE(msg->Testi().isEmpty());
}

TEST_F(Lancio, MissingLibraryOrExportIsSilentButLoggedAndTheCompanyStored) {
    Voce(2, "ApriX", {}, {}, "NonEsiste.dll");
    Voce(3, "NonEsporta");
    Entra("ROSSI");
    // Changing the stored company after the login lets the last check show that these launches
    // write the session's company, ALFA, back to the user row.
    Utenti({"UPDATE UTENTI SET DITTA='ALTRA' WHERE CODICE=1"});
    Finestra().EseguiFunzioneVoce(10, 2, 1);
    Finestra().EseguiFunzioneVoce(10, 3, 1);
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
    // Both launches are logged, in order, although neither reaches an export.
    EXPECT_EQ(ValoreUtenti("SELECT LIST(FUNZIONECHIAMATA) FROM KESTOLOGFUNZ"), "ApriX,NonEsporta");
    EXPECT_EQ(ValoreUtenti("SELECT DITTA FROM UTENTI WHERE CODICE=1"), "ALFA");
}

TEST_F(Lancio, OddRowsEitherRunOrStopSilently) {
    // 200 characters ending in X: the name carries the window suffix, but the library has no such
    // export.
    const QString lunga = QString(199, QLatin1Char('a')) + QLatin1Char('X');
    Voce(2, "ApriX", {}, {}, installazione.Directory()); // a directory, not a library
    Voce(3, lunga);                                          // no such export
    // 25000 copies of one character, stored as the mode-2 text of menu 4.
    Voce(4, "Apri2", "1", QString(25000, QLatin1Char('\xe8')));
    // Four times as long: a literal cannot hold 100 KB, a blob can.
    Utenti({"UPDATE DETTMENU SET PARAMETRIBLOB = PARAMETRIBLOB || PARAMETRIBLOB WHERE MENU=4",
            "UPDATE DETTMENU SET PARAMETRIBLOB = PARAMETRIBLOB || PARAMETRIBLOB WHERE MENU=4"});
    Entra("ROSSI");
    Finestra().EseguiFunzioneVoce(10, 2, 1);
    Finestra().EseguiFunzioneVoce(10, 3, 1);
    // Only menu 4 runs in mode 2, so it is the only launch that passes text.
    Finestra().EseguiFunzioneVoce(10, 4, 2);
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
    const auto chiamate = libreria.Chiamate();
    ASSERT_EQ(chiamate.size(), 1u);
    // Two doublings turn 25000 characters into 100000 bytes, each the single byte of that
    // character, so the whole blob reaches the export.
    EXPECT_EQ(chiamate[0].Parametri, QByteArray(100000, '\xe8'));
    // All three launches are logged, although only one reaches an export.
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOGFUNZ"), "3");
}

// Through the menu, as a click arrives: whatever the export throws is reported, that click
// ends, and the program goes on.
TEST_F(Lancio, AnExportThatThrowsIsReportedAndTheProgramGoesOn) {
    Voce(2, "LanciaEccezione");
    Voce(3, "LanciaIntero");
    Voce(4, "Apri1");
    Entra("ROSSI");
    // Finds a menu action by its caption, "Voce" followed by the menu number.
    const auto voce = [&](const QString& testo) {
        for (QAction* azione : Finestra().findChildren<QAction*>())
            if (azione->text() == testo)
                return azione;
        // The cast gives the lambda one return type for both of its return statements.
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(voce("Voce 2"), nullptr);
    voce("Voce 2")->trigger();
    voce("Voce 3")->trigger();
    // The first export's exception is shown with its own text. The second export's throw gets the
    // generic text.
    EXPECT_EQ(msg->Testi(), (QStringList{"guasto nella libreria",
                                         "Si è verificato un errore imprevisto: l'operazione è stata interrotta"}));
    voce("Voce 4")->trigger();
    ASSERT_EQ(libreria.Chiamate().size(), 1u);
    EXPECT_EQ(libreria.Chiamate()[0].Voce, "Apri1");
    // The two launches that threw are logged as well as the one that succeeded.
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOGFUNZ"), "3") << "each launch logged";
}

// The library's window is gone, its late call into the data module fails: reported with the
// engine's text, and the program goes on to launch and to close as usual.
TEST_F(Lancio, ALibraryCallingBackAfterItsWindowClosedIsReportedAndTheProgramGoesOn) {
    // ProvaFinestre.so sits next to the test program, and the export opens the form named
    // RichiamoForm.
    Voce(2, "RichiamaDopoChiusuraX", {}, {}, QCoreApplication::applicationDirPath() + "/ProvaFinestre.so");
    Voce(3, "Apri1");
    Entra("ROSSI");
    Finestra().show();
    Finestra().EseguiFunzioneVoce(10, 2, 1);
    QPointer<QWidget> aperta;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "RichiamoForm")
            aperta = w;
    ASSERT_FALSE(aperta.isNull());
    aperta->close();
    // Two passes let the close and the work it posts run before the checks.
    QApplication::processEvents();
    QApplication::processEvents();
    // The QPointer becomes null only when the form has been destroyed.
    EXPECT_TRUE(aperta.isNull());
    ASSERT_EQ(msg->Testi().size(), 1);
    // The message carries the engine's own text, which names the table the late call reached for.
    EXPECT_TRUE(msg->Testi()[0].contains("TABELLA_SPARITA")) << msg->Testi()[0].toStdString();
    EXPECT_EQ(msg->Mostrati.back().tipo, TipoMessaggio::Errore);

    Finestra().EseguiFunzioneVoce(10, 3, 1);
    ASSERT_EQ(libreria.Chiamate().size(), 1u);
    EXPECT_EQ(libreria.Chiamate()[0].Voce, "Apri1");
    // The close still succeeds, and it closes every session row.
    EXPECT_TRUE(Finestra().close());
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOG WHERE DATACHIUSURA IS NULL"), "0");
}

TEST_F(Lancio, BigButtonsRunTheirRowInTheModeOfTheirFlag) {
    // LIVELLO2VERSIONE '1' makes the button run in mode 2, so its PARAMETRIBLOB 'p' reaches the
    // export; button 6 has a library but no function.
    Utenti({QStringLiteral("INSERT INTO PULSANTONI (ID, PROGETTO, VISIBILE, POS_X, POS_Y, LARGHEZZA, ALTEZZA, "
                           "NOME, DLL, FUNZIONE, LIVELLO2VERSIONE, PARAMETRIBLOB) VALUES (5, 1, '1', 200, 10, "
                           "100, 40, 'Pulsante', '%1', 'Apri2X', '1', 'p')")
                .arg(prova::PercorsoProvaFunzioni()),
            "INSERT INTO PULSANTONI (ID, PROGETTO, VISIBILE, POS_X, POS_Y, LARGHEZZA, ALTEZZA, NOME, DLL) "
            "VALUES (6, 1, '1', 200, 60, 100, 40, 'Senza', 'x.dll')"});
    Entra("ROSSI");
    // Each big button is named after its ID in PULSANTONI.
    auto* pulsante = Finestra().findChild<QPushButton*>("Pulsantone_5");
    ASSERT_NE(pulsante, nullptr);
    pulsante->click();
    const auto chiamate = libreria.Chiamate();
    ASSERT_EQ(chiamate.size(), 1u);
    EXPECT_EQ(chiamate[0].Voce, "Apri2X");
    EXPECT_EQ(chiamate[0].Parametri, QByteArray("p"));
    Finestra().findChild<QPushButton*>("Pulsantone_6")->click();
    EXPECT_EQ(msg->Testi(), QStringList{"Impossibile caricare la finestra relativa al pulsantone premuto. "
                                        "Controllare le impostazioni del pulsantone 6: manca la funzione di "
                                        "riferimento per caricare la finestra"});
    // A button whose Tag names no stored row stands for a click that cannot be matched to its
    // configuration.
    QPushButton senzaRiga;
    senzaRiga.setProperty("Tag", 999);
    Finestra().PulsantoneClick(&senzaRiga);
    EXPECT_EQ(msg->Testi().value(1), "Errore nella configurazione del pulsantone");
    // This case is a warning, unlike the configuration errors above.
    EXPECT_EQ(msg->Mostrati.back().tipo, TipoMessaggio::Avviso);
}

// The data module knows the session each login opens, and a window launched in it finds its
// own row of the call log, also after F8 and the next login.
TEST_F(Lancio, TheHandleOfALaunchedWindowGoesToThatLaunchsRowInEachSession) {
    Voce(2, "MostraArgomentiX", {}, {},
         QCoreApplication::applicationDirPath() + "/DemoFunzioni.so");
    QStringList sessioni;
    // Two logins, the second one after a change of user.
    for (const char* volta : {"first login", "after F8"}) {
        SCOPED_TRACE(volta);
        Entra("ROSSI");
        const QString sessione = QString::number(Finestra().CodiceSessione);
        // Each login must open a session with a new code.
        ASSERT_FALSE(sessioni.contains(sessione));
        sessioni << sessione;
        EXPECT_EQ(Finestra().TabXForm->SessioneCorrente(), Finestra().CodiceSessione);
        Finestra().EseguiFunzioneVoce(10, 2, 1);
        QWidget* aperta = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == "ArgomentiForm")
                aperta = w;
        ASSERT_NE(aperta, nullptr);
        // Only the row of this session's launch must hold the native handle of the window that the
        // export opened.
        EXPECT_EQ(
            ValoreUtenti("SELECT LIST(CAST(HANDLEFINESTRA AS VARCHAR(30))) FROM KESTOLOGFUNZ WHERE "
                         "CODICESESSIONE=" +
                         sessione),
            QString::number(aperta->winId()));
        aperta->close();
        // Pending deletions run now, so the next pass cannot find the form closed in this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Finestra().CambioUtente();
    }
    // One handle per session, two in all.
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOGFUNZ WHERE HANDLEFINESTRA IS NOT NULL"),
              "2");
}

// Adds two companies for user 1 on the test archive: BETA, and GAMMA, which is marked inactive.
class Tasti : public FinestraDiProva {
protected:
    void SetUp() override {
        Parametro(1, "BETA", "Archivio", installazione.FileArchivio());
        // The "<inattiva>" mark keeps GAMMA out of the cycle: F12 from ALFA goes to BETA and then
        // wraps to ALFA.
        Parametro(1, "GAMMA <inattiva>", "Archivio", installazione.FileArchivio());
    }
    // Only the key release is sent, and the tests below expect the window to act on it.
    void Premi(QWidget* dove, Qt::Key tasto) { QTest::keyRelease(dove, tasto); }
};

TEST_F(Tasti, F12CyclesTheCompaniesOnlyInTheMenuStateOfAUserWithKeys) {
    Finestra().show();
    // Before a login the key reaches the access page, where it must change nothing.
    Premi(Finestra().ComboUtenti1, Qt::Key_F12);
    EXPECT_EQ(ValoreUtenti("SELECT DITTA FROM UTENTI WHERE CODICE=1"), "ALFA") << "no key before a login";
    Entra("ROSSI");
    Premi(Finestra().MenuProgrammi, Qt::Key_F12);
    EXPECT_EQ(ValoreUtenti("SELECT DITTA FROM UTENTI WHERE CODICE=1"), "BETA");
    EXPECT_EQ(Finestra().windowTitle(), "Ditta: BETA - Utente: ROSSI");
    Premi(Finestra().MenuProgrammi, Qt::Key_F12);
    EXPECT_EQ(ValoreUtenti("SELECT DITTA FROM UTENTI WHERE CODICE=1"), "ALFA") << "wraps to the first";
    Utenti({"UPDATE UTENTI SET DITTA='NON IN ELENCO' WHERE CODICE=1"});
    // The user is read again, so the company not in the list becomes current.
    Finestra().TabXForm->SetUserPerNome("ROSSI");
    // Sent to the window itself this time, not to the menu bar.
    Premi(&Finestra(), Qt::Key_F12);
    EXPECT_EQ(ValoreUtenti("SELECT DITTA FROM UTENTI WHERE CODICE=1"), "ALFA") << "not listed: the first";
    // MantieniStdMin turns the keys off, so this F12 must leave ALFA.
    Finestra().MantieniStdMin = true;
    Premi(Finestra().MenuProgrammi, Qt::Key_F12);
    EXPECT_EQ(ValoreUtenti("SELECT DITTA FROM UTENTI WHERE CODICE=1"), "ALFA");
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
}

TEST_F(Tasti, F9ChangesTheCompanyThroughTheDialogAndCancelWritesNothing) {
    Entra("ROSSI");
    Finestra().show();
    prova::QuandoSiApre<TSelezDittaForm>([](TSelezDittaForm& d) { d.reject(); });
    Premi(Finestra().MenuProgrammi, Qt::Key_F9);
    EXPECT_EQ(ValoreUtenti("SELECT DITTA FROM UTENTI WHERE CODICE=1"), "ALFA");

    prova::QuandoSiApre<TSelezDittaForm>([](TSelezDittaForm& d) {
        // The last row is BETA, because the inactive GAMMA is not listed.
        d.ListBoxSelDitta->setCurrentRow(d.ListBoxSelDitta->count() - 1);
        d.ButtonOk->click();
    });
    Premi(Finestra().MenuProgrammi, Qt::Key_F9);
    EXPECT_EQ(ValoreUtenti("SELECT DITTA FROM UTENTI WHERE CODICE=1"), "BETA");
    EXPECT_EQ(Finestra().TabXForm->GetDitta(), "BETA");
    EXPECT_EQ(Finestra().windowTitle(), "Ditta: BETA - Utente: ROSSI");
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
}

// The dialog lists what the users database held when it opened; the change checks again.
TEST_F(Tasti, F9ToACompanyDisabledMeanwhileChangesNothing) {
    Entra("ROSSI");
    Finestra().show();
    prova::QuandoSiApre<TSelezDittaForm>([this](TSelezDittaForm& d) {
        // The company is disabled while the dialog is open, after its list was read, so only a
        // second check at OK can refuse it.
        Utenti({"UPDATE TABNORVANE SET INTESTAZIONE='BETA <INATTIVA>' WHERE INTESTAZIONE='BETA'"});
        d.ListBoxSelDitta->setCurrentRow(d.ListBoxSelDitta->count() - 1);
        d.ButtonOk->click();
    });
    Premi(Finestra().MenuProgrammi, Qt::Key_F9);
    EXPECT_EQ(msg->Testi(), QStringList{"Cambio ditta non effettuato: la ditta \"BETA\" è disattivata."});
    EXPECT_EQ(ValoreUtenti("SELECT DITTA FROM UTENTI WHERE CODICE=1"), "ALFA");
    EXPECT_EQ(Finestra().TabXForm->GetDitta(), "ALFA");
    EXPECT_EQ(Finestra().windowTitle(), "Ditta: ALFA - Utente: ROSSI");
    // The refused change leaves the current archive connected.
    EXPECT_TRUE(Finestra().TabXForm->IBDatabase1.Connected());
}

// The compact dialog is scaled to the screen, then set to 230 x 300: its list and both
// buttons stay inside it and its group box, the buttons clear of the list and of each other
// and large enough for their captions, and a click on Ok changes the company.
TEST_F(Tasti, F9InTheCompactModeKeepsTheDialogsButtonsInside) {
    // The last size equals the dialog's own size of 230 x 300.
    for (const QSize schermo : {QSize(1024, 768), QSize(800, 600), QSize(480, 640), QSize(230, 300)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(schermo.width()).arg(schermo.height()).toStdString());
        // Each size starts from a closed window and ALFA, so every pass must change the company to
        // BETA.
        Chiudi();
        Utenti({"UPDATE UTENTI SET DITTA='ALFA' WHERE CODICE=1"});
        // SMALL mode and this screen size hold while the object lives, that is, for this pass.
        ModalitaPerProva modalita(QStringLiteral("SMALL"), schermo);
        Entra("ROSSI");
        ASSERT_TRUE(Finestra().SessioneAperta);
        Finestra().show();
        bool visto = false;
        prova::QuandoSiApre<TSelezDittaForm>([&visto](TSelezDittaForm& d) {
            visto = true;
            EXPECT_EQ(d.size(), QSize(230, 300));
            // Maps a child's rectangle into dialog coordinates, because the widgets have different
            // parents.
            const auto nelDialogo = [&d](const QWidget* w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
            const QRect gruppo = nelDialogo(d.GroupBox1);
            const QRect lista = nelDialogo(d.ListBoxSelDitta);
            EXPECT_TRUE(d.rect().contains(gruppo));
            EXPECT_TRUE(gruppo.contains(lista));
            for (const QPushButton* pulsante : {d.ButtonOk, d.ButtonCancel}) {
                SCOPED_TRACE(pulsante->text().toStdString());
                const QRect r = nelDialogo(pulsante);
                EXPECT_TRUE(gruppo.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
                EXPECT_FALSE(r.intersects(lista));
                // The height and width must hold the caption as the button's own font draws it.
                EXPECT_GE(r.height(), pulsante->fontMetrics().height());
                EXPECT_GE(r.width(), pulsante->fontMetrics().horizontalAdvance(pulsante->text()));
            }
            EXPECT_FALSE(nelDialogo(d.ButtonOk).intersects(nelDialogo(d.ButtonCancel)));
            d.ListBoxSelDitta->setCurrentRow(d.ListBoxSelDitta->count() - 1);
            QTest::mouseClick(d.ButtonOk, Qt::LeftButton);
            // Rejecting when the click did not close the dialog keeps a failed pass from leaving a
            // modal dialog open.
            if (d.isVisible())
                d.reject();
        });
        Premi(&Finestra(), Qt::Key_F9);
        EXPECT_TRUE(visto);
        EXPECT_EQ(ValoreUtenti("SELECT DITTA FROM UTENTI WHERE CODICE=1"), "BETA");
    }
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
}

TEST_F(Tasti, F8GoesBackToTheAccessPageOnce) {
    Entra("ROSSI");
    Finestra().show();
    Premi(Finestra().MenuProgrammi, Qt::Key_F8);
    EXPECT_FALSE(Finestra().SessioneAperta);
    EXPECT_FALSE(Finestra().NotebookMain->isHidden());
    // Only the Sistema menu is left in the menu bar.
    EXPECT_EQ(Finestra().MenuPrincipale->actions().size(), 1) << "only Sistema";
    EXPECT_TRUE(Finestra().Voci.empty());
    EXPECT_FALSE(Finestra().Sessioni1->isEnabled());
    EXPECT_FALSE(Finestra().LabelCambioUtente->isEnabled());
}

TEST_F(Tasti, AfterF8NothingOfThePreviousUserCanBeLaunchedAndTheNextLoginBringsItsButtons) {
    Utenti({QStringLiteral("INSERT INTO PULSANTONI (ID, PROGETTO, VISIBILE, POS_X, POS_Y, LARGHEZZA, ALTEZZA, "
                           "NOME, DLL, FUNZIONE, LIVELLO2VERSIONE) VALUES (5, 1, '1', 200, 10, 100, 40, "
                           "'Pulsante', '%1', 'Apri1', '0')")
                .arg(prova::PercorsoProvaFunzioni())});
    Entra("ROSSI");
    Finestra().show();
    // The QPointer shows below whether the button is destroyed.
    QPointer<QPushButton> pulsante = Finestra().findChild<QPushButton*>("Pulsantone_5");
    ASSERT_NE(pulsante, nullptr);
    ASSERT_TRUE(pulsante->isVisible());
    Premi(Finestra().MenuProgrammi, Qt::Key_F8);
    EXPECT_FALSE(pulsante->isVisible()) << "gone from the access page at once";
    // Even a click that was already on its way runs nothing.
    Finestra().PulsantoneClick(pulsante);
    EXPECT_TRUE(libreria.Chiamate().empty());
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOGFUNZ"), "0");
    // Deferred deletions run now, so the big buttons of the previous user are destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pulsante.isNull());
    EXPECT_TRUE(Finestra().Pulsantoni.empty());

    // D'ANGELO's login builds the buttons anew.
    Entra("D'ANGELO", "Perù");
    ASSERT_EQ(Finestra().Pulsantoni.size(), 1u);
    EXPECT_TRUE(Finestra().Pulsantoni[0]->isVisible());
    Finestra().Pulsantoni[0]->click();
    ASSERT_EQ(libreria.Chiamate().size(), 1u);
    // The call carries D'ANGELO's user code, not that of the user who left.
    EXPECT_EQ(libreria.Chiamate()[0].Utente, 2);
}

TEST_F(Tasti, F12OpensTheArchiveOfTheCompanyItMakesCurrent) {
    const QString archivioBeta = installazione.Directory() + "archivio/beta.fdb";
    ASSERT_TRUE(QFile::copy(installazione.FileArchivio(), archivioBeta));
    // BETA's archive is a copy of the test archive under a different path.
    Utenti({"UPDATE TABNORVANE SET VALORE='" + archivioBeta +
            "' WHERE UTENTE=1 AND INTESTAZIONE='BETA' AND PARAMETRO='Archivio'"});
    Entra("ROSSI");
    Finestra().show();
    // A reference to the data module's database, so the checks see the same object reconnect to
    // another file.
    const fb::TDatabase& archivio = Finestra().TabXForm->IBDatabase1;
    EXPECT_EQ(archivio.DatabaseName, installazione.FileArchivio());
    Premi(Finestra().MenuProgrammi, Qt::Key_F12);
    EXPECT_EQ(Finestra().windowTitle(), "Ditta: BETA - Utente: ROSSI");
    EXPECT_EQ(archivio.DatabaseName, archivioBeta);
    EXPECT_TRUE(archivio.Connected());
    Premi(Finestra().MenuProgrammi, Qt::Key_F12);
    EXPECT_EQ(archivio.DatabaseName, installazione.FileArchivio());
    EXPECT_TRUE(archivio.Connected());
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
}

class Chiusura : public FinestraDiProva {};

// Closing first closes the libraries' windows (of this session, of a user who left with F8,
// with or without a handle in the call log) through their own save question; the session is
// then closed. A window that will not close keeps the main window open.
TEST_F(Chiusura, ClosesTheLibraryWindowsFirstAndStaysOpenWhileOneRefuses) {
    // A window that ignores every close event, standing for one that refuses to close.
    class Ostinata : public QWidget {
    protected:
        void closeEvent(QCloseEvent* evento) override { evento->ignore(); }
    };
    Voce(2, "MostraArgomentiX", {}, {}, QCoreApplication::applicationDirPath() + "/DemoFunzioni.so");
    Voce(3, "MostraArgomenti", {}, {}, QCoreApplication::applicationDirPath() + "/DemoFunzioni.so");
    // Four cases: a library window with a handle in the log, one without, one left from before F8,
    // and a window that refuses to close.
    for (const char* caso : {"handle in the call log", "no handle", "after F8", "one refuses"}) {
        SCOPED_TRACE(caso);
        const QString nome = caso;
        Entra("ROSSI");
        Finestra().show();
        // Only the export with the X suffix gets a window id, and with it a handle in the call
        // log.
        Finestra().EseguiFunzioneVoce(10, nome == "handle in the call log" ? 2 : 3, 1);
        QPointer<QWidget> aperta;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == "ArgomentiForm")
                aperta = w;
        ASSERT_TRUE(aperta);
        const QString sessione = QString::number(Finestra().CodiceSessione);
        const auto chiusa = [&] {
            // The session counts as closed once its row has a closing date.
            return ValoreUtenti("SELECT DATACHIUSURA FROM KESTOLOG WHERE CODICESESSIONE=" + sessione) != "";
        };
        if (nome == "after F8")
            Finestra().CambioUtente();
        if (nome == "one refuses") {
            Ostinata ostinata;
            ostinata.show();
            // While the window refuses, the main window stays open, keeps its data module and
            // leaves the session open.
            EXPECT_FALSE(Finestra().close());
            EXPECT_EQ(msg->Testi(), QStringList{"Chiudere prima tutte le finestre aperte"});
            EXPECT_NE(Finestra().TabXForm, nullptr);
            EXPECT_FALSE(chiusa());
            // Hidden, so the next close can go through.
            ostinata.hide();
        }
        EXPECT_TRUE(Finestra().close());
        EXPECT_TRUE(aperta.isNull());
        EXPECT_EQ(Finestra().TabXForm, nullptr);
        // The session left with F8 keeps no closing date.
        EXPECT_EQ(chiusa(), nome != "after F8") << "F8 leaves its session as it was";
        // Each pass closes the window and clears the messages, so the next pass starts fresh.
        Chiudi();
        msg->Svuota();
    }
}

} // namespace

namespace {

class DuePostazioni : public FinestraDiProva {};

// Two windows on the same archive stand for two workstations: a critical window taken on
// one refuses the window linked to it on the other.
TEST_F(DuePostazioni, ACriticalWindowTakenOnOneRefusesItsLinkedWindowOnTheOther) {
    Voce(2, "ApriX");
    Voce(3, "ApriY");
    // ApriY and ApriX are linked as critical windows, so one open on either workstation blocks the
    // other.
    CollegaFinestreCritiche("ApriY", "ApriX");
    Entra("ROSSI");
    // A second main window stands for the other workstation; it logs in D'ANGELO through its own
    // widgets.
    TBaseMainForm altra;
    altra.ComboUtenti1->setCurrentIndex(altra.ComboUtenti1->findText("D'ANGELO"));
    altra.EditPassword1->setText("Perù");
    QTest::mouseClick(altra.ButtonOk, Qt::LeftButton);
    ASSERT_TRUE(altra.SessioneAperta);

    Finestra().EseguiFunzioneVoce(10, 2, 1);
    // D'ANGELO's launch of ApriY meets ApriX, which ROSSI already holds.
    altra.EseguiFunzioneVoce(10, 3, 1);
    const auto chiamate = libreria.Chiamate();
    ASSERT_EQ(chiamate.size(), 1u);
    EXPECT_EQ(chiamate[0].Voce, "ApriX");
    EXPECT_EQ(msg->Testi(), QStringList{"Errore: ci sono altre finestre critiche aperte da questo utente o da altri "
                                        "utenti che bloccano l'apertura di questa finestra.\r\nChiudere prima le "
                                        "altre finestre e riprovare.\r\nVedere Gestione semafori per maggiori "
                                        "dettagli."});
    // The refusal is recorded in the archive with D'ANGELO's user code 2 and the refused form.
    EXPECT_EQ(prova::InstallazioneDiProva::Valore(installazione.FileArchivio(),
                                                  "SELECT UTENTE || ' ' || FORM || ' ' || DESCRIZIONE FROM "
                                                  "SEMAFORIFANOMALIE"),
              "2 ApriY Semaforo occupato");
    // The refused launch is still logged.
    EXPECT_EQ(ValoreUtenti("SELECT LIST(FUNZIONECHIAMATA) FROM KESTOLOGFUNZ"), "ApriX,ApriY");
}

} // namespace
