/*
 * Exercises the access page of the main window. It covers the checks a login makes on the users
 * database as it stands at that moment, what a successful login turns on, and the user settings
 * that decide profile, project, keys and the windows opened at start. It also covers how sessions
 * open and close in KESTOLOG and how the call log KESTOLOGFUNZ is written. Several tests change
 * the schema or data under the running window, and DuranteIlLogin injects user actions while the
 * login's message window is showing.
 */
#include "app/BarraProgrammi.h"
#include "app/FinestraDiProva.h"
#include "app/Iniz.h"
#include "app/ModalitaPerProva.h"
#include "datamodule/TabX.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStackedWidget>

#include <functional>

using piattaforma::TipoMessaggio;

namespace {

// Shown for a wrong password, for no user and for a password changed meanwhile, so it does not say
// which of these happened.
const QString AccessoNegato = QStringLiteral(
    "Accesso negato: scegliere un'utente ed inserire l'eventuale password. Fare attenzione al maiuscolo / "
    "minuscolo");

class Login : public FinestraDiProva {};

TEST_F(Login, WrongPasswordOrNoUserEmptiesTheFieldsAndWritesNothing) {
    // "perù" differs from the stored password only in case; the second pair has no user at all.
    for (const auto& [nome, password] : {std::pair{"D'ANGELO", "perù"}, std::pair{"", "x"}}) {
        SCOPED_TRACE(nome);
        Entra(nome, password);
        EXPECT_EQ(msg->Testi(), QStringList{AccessoNegato});
        EXPECT_EQ(msg->Mostrati.back().tipo, TipoMessaggio::Errore);
        // The password field is emptied after a refusal.
        EXPECT_EQ(Finestra().GetPassword(), QString());
        EXPECT_FALSE(Finestra().SessioneAperta);
        EXPECT_FALSE(Finestra().NotebookMain->isHidden());
        msg->Svuota();
    }
    // No refused attempt opens a session row.
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOG"), "0");
}

// What an administrator changed after the access window read its list counts at the login:
// the user is refused with a message that says why, nothing is opened or written, no
// archive appears anywhere, and the list is read again.
struct Rifiuto {
    const char* nome;
    // Statements run after the window has read its list, so only a login that reads the database
    // again can see them.
    QStringList modifiche; // on the users database, after the window opened
    QString messaggio;
    // Only a deactivated user drops out of the list that is read again after the refusal.
    bool elencato;         // ROSSI still in the list afterwards
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const Rifiuto& caso, std::ostream* os) {
    *os << caso.nome;
}

class RifiutiLogin : public FinestraDiProva, public ::testing::WithParamInterface<Rifiuto> {};

TEST_P(RifiutiLogin, IsMadeOnTheUsersDatabaseAsItIsNow) {
    const Rifiuto& caso = GetParam();
    const QString cartella = QDir::currentPath();
    // The archive files in the working directory before the login, so the test can show that no
    // refusal creates one.
    const QStringList prima = QDir(cartella).entryList({"*.fdb"});
    // The window is built first, so its user list is read before the changes.
    Finestra();
    Utenti(caso.modifiche);
    Entra("ROSSI");
    EXPECT_EQ(msg->Testi(), QStringList{caso.messaggio});
    TBaseMainForm& f = Finestra();
    EXPECT_FALSE(f.SessioneAperta);
    EXPECT_FALSE(f.NotebookMain->isHidden());
    EXPECT_FALSE(f.TabXForm->IBDatabase1.Connected());
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOG"), "0");
    EXPECT_EQ(QDir(cartella).entryList({"*.fdb"}), prima);
    EXPECT_EQ(f.ComboUtenti1->findText("ROSSI") >= 0, caso.elencato);
    EXPECT_GE(f.ComboUtenti1->findText("D'ANGELO"), 0);
}

// An empty prefix, with each instance named after its case.
INSTANTIATE_TEST_SUITE_P(
    , RifiutiLogin,
    ::testing::Values(
        Rifiuto{"Deactivated", {"UPDATE UTENTI SET UTENTEINATTIVO='1' WHERE CODICE=1"},
                "Accesso negato: l'utente ROSSI è stato disattivato.", false},
        Rifiuto{"CompanyDisabled", {"UPDATE TABNORVANE SET INTESTAZIONE='ALFA <INATTIVA>' WHERE UTENTE=1"},
                "Accesso negato: la ditta \"ALFA\" è disattivata.", true},
        Rifiuto{"CompanyNotTheUsers", {"UPDATE UTENTI SET DITTA='BETA' WHERE CODICE=1"},
                "Accesso negato: l'utente ROSSI non è abilitato alla ditta \"BETA\".", true},
        Rifiuto{"NoCompany", {"UPDATE UTENTI SET DITTA=NULL WHERE CODICE=1"},
                "Accesso negato: all'utente ROSSI non è assegnata alcuna ditta.", true},
        Rifiuto{"NoArchive", {"UPDATE TABNORVANE SET VALORE='' WHERE UTENTE=1 AND PARAMETRO='Archivio'"},
                "Accesso negato: per la ditta \"ALFA\" non è indicato l'archivio (parametro \"Archivio\").", true},
        Rifiuto{"ArchiveInTheWorkingDirectory",
                {"UPDATE TABNORVANE SET VALORE='archivio.fdb' WHERE UTENTE=1 AND PARAMETRO='Archivio'"},
                "Accesso negato: l'archivio della ditta \"ALFA\" non ha un percorso completo: \"archivio.fdb\".", true},
        Rifiuto{"WrongPasswordSetMeanwhile", {"UPDATE UTENTI SET PWDUTENTE='nuova' WHERE CODICE=1"}, AccessoNegato,
                true}),
    [](const auto& info) { return std::string(info.param.nome); });

// F8 shows the access page again with the list as it is now.
TEST_F(Login, TheChangeOfUserReadsTheListAgain) {
    Entra("ROSSI");
    ASSERT_TRUE(Finestra().SessioneAperta);
    Utenti({"UPDATE UTENTI SET UTENTEINATTIVO='1' WHERE CODICE=2",
            "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA, PROFILOSICUREZZA, PROGETTO) VALUES (5, 'BIANCHI', 'ALFA', 1, 1)"});
    Finestra().CambioUtente();
    EXPECT_LT(Finestra().ComboUtenti1->findText("D'ANGELO"), 0);
    EXPECT_GE(Finestra().ComboUtenti1->findText("BIANCHI"), 0);
    EXPECT_GE(Finestra().ComboUtenti1->findText("ROSSI"), 0);
}

// A long list shows its first users with the window and the rest as soon as the window is
// up: the same users, in the same order, as a list read whole; the change of user reads
// the list whole again.
TEST_F(Login, ALongListOfUsersIsCompleteOnceTheWindowIsUp) {
    // 12000 users, and those whose number is divisible by 7 are inactive.
    Utenti({"EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 12000) DO BEGIN "
            "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA, UTENTEINATTIVO, PROFILOSICUREZZA, "
            "PROGETTO) "
            "VALUES (100 + :I, 'UTENTE' || :I, 'ALFA', IIF(MOD(:I, 7) = 0, '1', '0'), 1, 1); I = I "
            "+ 1; END END"});
    QStringList attesi;
    // The four users of the fixture fill the first places, and only what follows them is compared.
    for (int i = 0; i < 4; ++i)
        attesi << QString(); // the fixture's own users, in their place
    // 1715 of the 12000 numbers are divisible by 7, which leaves 10285 listed users after the
    // first four.
    for (int i = 0; i < 12000; ++i)
        if (i % 7 != 0)
            attesi << QStringLiteral("UTENTE%1").arg(i);
    TBaseMainForm& f = Finestra();
    EXPECT_GT(f.ComboUtenti1->count(), 0);
    // Fewer than all are in the combo when the window first shows.
    EXPECT_LT(f.ComboUtenti1->count(), attesi.size()); // the rest comes once the window is up
    EXPECT_EQ(f.ListaUtenti2->currentRow(), 0);
    // The combo and the list of the other page must hold the same names in the same order.
    const auto elencati = [&f] {
        QStringList combo, lista;
        for (int i = 0; i < f.ComboUtenti1->count(); ++i)
            combo << f.ComboUtenti1->itemText(i);
        for (int i = 0; i < f.ListaUtenti2->count(); ++i)
            lista << f.ListaUtenti2->item(i)->text();
        EXPECT_EQ(combo, lista);
        return combo;
    };
    // The event loop runs until the combo holds every user, for at most 10 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.ComboUtenti1->count() >= attesi.size(); }, 10000));
    QStringList visti = elencati();
    ASSERT_EQ(visti.size(), attesi.size());
    EXPECT_EQ(visti.mid(4), attesi.mid(4));
    // Filling the combo must not select a user.
    EXPECT_EQ(f.ComboUtenti1->currentIndex(), -1); // filling is not a choice
    EXPECT_EQ(f.ListaUtenti2->currentRow(), 0);

    // User code 12099 is UTENTE11999, the last one inserted, and it needs an archive for ALFA to
    // log in.
    Parametro(100 + 11999, "ALFA", "Archivio", installazione.FileArchivio());
    Entra("UTENTE11999");
    ASSERT_TRUE(f.SessioneAperta) << qPrintable(msg->Testi().join('\n'));
    // One more user is deactivated, so reading the list whole again gives one name fewer.
    Utenti({"UPDATE UTENTI SET UTENTEINATTIVO='1' WHERE NOMEUTENTE='UTENTE11997'"});
    f.CambioUtente();
    visti = elencati();
    EXPECT_EQ(visti.size(), attesi.size() - 1);
    EXPECT_LT(f.ComboUtenti1->findText("UTENTE11997"), 0);
    EXPECT_GE(f.ComboUtenti1->findText("UTENTE11999"), 0);
}

TEST_F(Login, SuccessfulLoginTurnsTheWindowIntoTheMenu) {
    Entra("D'ANGELO", "Perù");
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
    TBaseMainForm& f = Finestra();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ditta: ALFA - Utente: D'ANGELO"));
    EXPECT_TRUE(f.SessioneAperta);
    EXPECT_TRUE(f.NotebookMain->isHidden());
    EXPECT_FALSE(f.MenuProgrammi->isHidden());
    EXPECT_TRUE(f.Sessioni1->isEnabled());
    EXPECT_TRUE(f.GestioneSemafori1->isEnabled());
    // With these parameters this item is expected disabled.
    EXPECT_FALSE(f.AccessoNorvane1->isEnabled()) << "ACCESSONORVANE is not 1";
    // MANTIENISTDMIN: no profile needed, no F8/F9.
    EXPECT_TRUE(f.MantieniStdMin);
    // The profile stays 0, since MantieniStdMin needs none.
    EXPECT_EQ(f.CodiceProfilo, 0);
    EXPECT_FALSE(f.LabelCambioUtente->isEnabled());
    EXPECT_EQ(f.TabXForm->GetV("Archivio"), installazione.FileArchivio());
    EXPECT_TRUE(f.TabXForm->IBDatabase1.Connected());
    EXPECT_EQ(f.TagMenuPrincipale, 10);
    // The open session belongs to D'ANGELO, user code 2.
    EXPECT_EQ(ValoreUtenti(QStringLiteral("SELECT CODICEUTENTE FROM KESTOLOG WHERE CODICESESSIONE=%1 "
                                          "AND DATACHIUSURA IS NULL")
                               .arg(f.CodiceSessione)),
              "2");
    // The message window is gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TInizForm*>(w), nullptr);
}

TEST_F(Login, UserConfigurationDecidesProfileProjectAndKeys) {
    struct Caso {
        const char* nome;
        QStringList parametri; // PROFILO SICUREZZA, PROGETTO
        QString errore;
        int profilo, progetto;
        bool tasti;
    };
    // The first placeholder is the user name, the second is what is missing.
    const QString manca = QStringLiteral("E' stato trovato un errore nella configurazione dell'utente %1: manca il %2");
    const Caso casi[] = {
        {"ROSSI", {}, {}, 1, 1, true},
        {"ROSSI", {"5", "2"}, {}, 5, 2, true},
        {"VERDI", {}, manca.arg("VERDI", "profilo sicurezza"), 0, 0, false},
        {"NERI", {}, manca.arg("NERI", "progetto"), 0, 0, false},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE((caso.nome + caso.parametri.join(",")).toStdString());
        Chiudi();
        msg->Svuota();
        // Each pass starts from only the archive parameters.
        Utenti({"DELETE FROM TABNORVANE WHERE PARAMETRO<>'Archivio'"});
        if (!caso.parametri.isEmpty()) {
            Parametro(1, "ALFA", "PROFILO SICUREZZA", caso.parametri[0]);
            Parametro(1, "ALFA", "PROGETTO", caso.parametri[1]);
        }
        Entra(caso.nome);
        TBaseMainForm& f = Finestra();
        EXPECT_EQ(msg->Testi(), caso.errore.isEmpty() ? QStringList{} : QStringList{caso.errore});
        EXPECT_EQ(f.CodiceProfilo, caso.profilo);
        EXPECT_EQ(f.CodiceProgetto, caso.progetto);
        EXPECT_EQ(f.LabelCambioUtente->isEnabled(), caso.tasti);
        EXPECT_EQ(f.LabelCambioDitta->isEnabled(), caso.tasti);
        // A stopped login stays in the menu state with its session open, without caption.
        EXPECT_TRUE(f.SessioneAperta);
        // A stopped login keeps the "Autenticazione" caption.
        EXPECT_EQ(f.windowTitle(), caso.errore.isEmpty() ? QStringLiteral("Ditta: ALFA - Utente: ") + caso.nome
                                                         : QStringLiteral("Autenticazione"));
    }
}

TEST_F(Login, AgendaDefaultsFollowTheWindowColumnsOfTheLog) {
    // The default library is "Pelmar.dll": a copy of the test library under that name.
    ASSERT_TRUE(QFile::copy(prova::PercorsoProvaFunzioni(), installazione.Directory() + "Pelmar.so"));
    prova::LibreriaProva agenda(installazione.Directory() + "Pelmar.so");
    ASSERT_TRUE(agenda.Caricata());
    Parametro(1, "ALFA", "AperturaAgenda", "SI");
    // One pass with the window columns of the call log and one after IDFINESTRA is dropped.
    for (const bool colonne : {true, false}) {
        SCOPED_TRACE(colonne);
        Chiudi();
        agenda.Svuota();
        if (!colonne)
            Utenti({"ALTER TABLE KESTOLOGFUNZ DROP IDFINESTRA"});
        Entra("ROSSI");
        const auto chiamate = agenda.Chiamate();
        ASSERT_EQ(chiamate.size(), 1u);
        if (colonne) {
            const QString id = ValoreUtenti("SELECT MAX(IDFINESTRA) FROM KESTOLOGFUNZ");
            // With the columns the agenda opens through the X export and gets its window id.
            EXPECT_EQ(chiamate[0], (prova::ChiamataRicevuta{"ShowContattAgendaFormX", 1, id.toInt()}));
            EXPECT_NE(id, "0");
        } else {
            EXPECT_EQ(chiamate[0], (prova::ChiamataRicevuta{"ShowContattAgendaFormD", 1}));
        }
        // The log names the D export in both passes, whichever export was called.
        EXPECT_EQ(ValoreUtenti("SELECT LIST(DISTINCT FUNZIONECHIAMATA) FROM KESTOLOGFUNZ"), "ShowContattAgendaFormD");
    }
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
}

TEST_F(Login, AperturaFormRunsTheEntryAsAClick) {
    Voce(12, "ApriX");
    // "10, 12" names program 10 and menu 12, which the login runs as if clicked.
    Parametro(1, "ALFA", "AperturaForm", "10, 12");
    Entra("ROSSI");
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
    ASSERT_EQ(libreria.NumeroChiamate(), 1);
    EXPECT_EQ(libreria.Chiamate()[0].Voce, "ApriX");
    EXPECT_EQ(ValoreUtenti("SELECT FUNZIONECHIAMATA FROM KESTOLOGFUNZ"), "ApriX");
}

TEST_F(Login, AperturaFormThatIsNotTwoNumbersIsReportedAfterTheLogin) {
    // A non-number and a single number are reported with these texts, and the login still
    // completes.
    const std::pair<const char*, const char*> casi[] = {
        {"dieci,12", "'dieci' is not a valid integer value"},
        {"10", "List index out of bounds (1)"},
    };
    for (const auto& [valore, errore] : casi) {
        SCOPED_TRACE(valore);
        Chiudi();
        msg->Svuota();
        Utenti({"DELETE FROM TABNORVANE WHERE PARAMETRO='AperturaForm'"});
        Parametro(1, "ALFA", "AperturaForm", valore);
        Entra("ROSSI");
        ASSERT_EQ(msg->Testi(), QStringList{errore});
        EXPECT_EQ(msg->Mostrati[0].tipo, TipoMessaggio::Errore);
        EXPECT_TRUE(Finestra().SessioneAperta);
        EXPECT_EQ(libreria.NumeroChiamate(), 0);
    }
}

TEST_F(Login, ProgramsThatCannotLoadGiveOneMessageAndTheLoginGoesOn) {
    // With no DETTPROGETTI rows the programs cannot be configured.
    Utenti({"DELETE FROM DETTPROGETTI"});
    Entra("ROSSI");
    EXPECT_EQ(msg->Testi(), QStringList{QStringLiteral(
                                "Si è verificato un errore durante la configurazione del programma sulla base dei "
                                "criteri di personalizzazione dell'utente selezionato")});
    // The login continues, and the key labels are enabled.
    EXPECT_TRUE(Finestra().LabelCambioDitta->isEnabled());
}

TEST_F(Login, SmallModeDropsTheMenuBarAndIgnoresTheStoredPosition) {
    // A stored place of 700 x 500 for user 1 and project 1.
    Utenti({"INSERT INTO STOPOS1 (CODICESITUAZIONE, CODICEUTENTE, CODICEPROGETTO, POSX, POSY, DIMX, DIMY) "
            "VALUES (1, 1, 1, 40, 30, 700, 500)"});
    Entra("ROSSI");
    EXPECT_EQ(Finestra().size(), QSize(700, 500));
    EXPECT_FALSE(Finestra().MenuPrincipale->isHidden());
    Chiudi();

    // Set only for this login, then set back so later logins run in standard mode.
    ModalitaProgramma = QStringLiteral("SMALL");
    Entra("ROSSI");
    ModalitaProgramma = QStringLiteral("STANDARD");
    EXPECT_NE(Finestra().size(), QSize(700, 500));
    EXPECT_TRUE(Finestra().MenuPrincipale->isHidden());
}

// The compact window covers the terminal's screen: its place is never stored, whatever
// was stored before, and the session still closes.
TEST_F(Login, ASmallSessionClosesWithoutStoringThePosition) {
    const QString memorizzata = QStringLiteral("40,30 700x500");
    for (const bool riga : {true, false}) {
        SCOPED_TRACE(riga);
        Chiudi();
        Utenti({"DELETE FROM STOPOS1"});
        if (riga)
            Utenti({"INSERT INTO STOPOS1 (CODICESITUAZIONE, CODICEUTENTE, CODICEPROGETTO, POSX, POSY, DIMX, DIMY) "
                    "VALUES (1, 1, 1, 40, 30, 700, 500)"});
        // SMALL mode on a 1024 x 768 screen, for this pass only.
        ModalitaPerProva modalita(QStringLiteral("SMALL"), QSize(1024, 768));
        Entra("ROSSI");
        ASSERT_TRUE(Finestra().SessioneAperta);
        const qint32 sessione = Finestra().CodiceSessione;
        Finestra().show();
        // The size that compact mode gives on this screen, whatever was stored.
        ASSERT_EQ(Finestra().size(), QSize(589, 768));
        Finestra().close();
        EXPECT_EQ(Finestra().TabXForm, nullptr);
        EXPECT_EQ(ValoreUtenti("SELECT LIST(POSX || ',' || POSY || ' ' || DIMX || 'x' || DIMY) FROM STOPOS1"),
                  riga ? memorizzata : QString());
        // The session still gets today as its closing date.
        EXPECT_EQ(ValoreUtenti(QStringLiteral("SELECT COUNT(*) FROM KESTOLOG WHERE DATACHIUSURA=CURRENT_DATE AND "
                                              "CODICESESSIONE=%1").arg(sessione)),
                  "1");
    }
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
}

// Runs an action once, the moment the login's message window shows: what reaches the window
// while a login runs.
class DuranteIlLogin : public QObject {
public:
    explicit DuranteIlLogin(std::function<void()> azione) : azione_(std::move(azione)) {
        qApp->installEventFilter(this);
    }
    ~DuranteIlLogin() override { qApp->removeEventFilter(this); }
    // True after the run, because the action is cleared before it is called.
    bool Eseguita() const { return !azione_; }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (azione_ && evento->type() == QEvent::Show && qobject_cast<TInizForm*>(oggetto)) {
            // Moved out and cleared first, so a Show that reaches the filter during the action
            // itself cannot run it again.
            const auto azione = std::move(azione_);
            azione_ = nullptr;
            azione();
        }
        // false lets every event go on to its target.
        return false;
    }

private:
    std::function<void()> azione_;
};

TEST_F(Login, WhatReachesTheWindowDuringALoginDoesNotChangeItsUserNorStartAnother) {
    struct Caso {
        const char* cosa;
        std::function<void(TBaseMainForm&)> azione;
    };
    // Three things a user can do while the login runs: choose another user, press OK again, or
    // press OK on the other page.
    const Caso casi[] = {
        {"another user chosen",
         [](TBaseMainForm& f) { f.ComboUtenti1->setCurrentIndex(f.ComboUtenti1->findText("D'ANGELO")); }},
        {"OK pressed again", [](TBaseMainForm& f) { f.ButtonOk->click(); }},
        {"the other page's OK", [](TBaseMainForm& f) { f.ButtonOK2->click(); }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.cosa);
        Finestra().show();
        // The filter lives for this pass only and removes itself when it is destroyed.
        DuranteIlLogin durante([&] { caso.azione(Finestra()); });
        Entra("ROSSI");
        ASSERT_TRUE(durante.Eseguita());
        EXPECT_EQ(Finestra().TabXForm->GetNomeUser(), "ROSSI");
        EXPECT_EQ(Finestra().windowTitle(), "Ditta: ALFA - Utente: ROSSI");
        EXPECT_EQ(ValoreUtenti("SELECT LIST(CODICEUTENTE) FROM KESTOLOG WHERE DATACHIUSURA IS NULL"), "1")
            << "one session, of the user whose password was checked";
        EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
        Chiudi();
        // Closed sessions are removed, so the next pass counts only its own.
        Utenti({"DELETE FROM KESTOLOG"});
    }
}

TEST_F(Login, ACloseAskedDuringTheLoginHappensWhenTheLoginIsOver) {
    Finestra().show();
    DuranteIlLogin durante([&] { Finestra().close(); });
    Entra("ROSSI");
    ASSERT_TRUE(durante.Eseguita());
    // The close asked for during the login has not yet taken effect.
    ASSERT_NE(Finestra().TabXForm, nullptr) << "the data module outlived the login";
    EXPECT_TRUE(Finestra().SessioneAperta);
    EXPECT_EQ(Finestra().windowTitle(), "Ditta: ALFA - Utente: ROSSI");
    // One pass of the event loop carries out the close that waited for the login.
    QApplication::processEvents();
    EXPECT_FALSE(Finestra().isVisible());
    EXPECT_EQ(Finestra().TabXForm, nullptr);
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOG WHERE DATACHIUSURA IS NULL"), "0");
}

class Sessioni : public FinestraDiProva {};

TEST_F(Sessioni, ChangeOfUserLeavesTheFirstSessionOpenAndCloseEndsTheSecond) {
    Entra("ROSSI");
    const qint32 prima = Finestra().CodiceSessione;
    // The change of user leaves the first session without a closing date.
    Finestra().CambioUtente();
    EXPECT_FALSE(Finestra().SessioneAperta);
    EXPECT_EQ(Finestra().windowTitle(), QStringLiteral("Autenticazione"));
    Entra("ROSSI");
    const qint32 seconda = Finestra().CodiceSessione;
    EXPECT_NE(prima, seconda);
    Finestra().show();
    // Closing ends only the second session.
    Finestra().close();
    EXPECT_EQ(ValoreUtenti(QStringLiteral("SELECT COUNT(*) FROM KESTOLOG WHERE DATACHIUSURA IS NULL AND "
                                          "CODICESESSIONE=%1").arg(prima)),
              "1");
    EXPECT_EQ(ValoreUtenti(QStringLiteral("SELECT COUNT(*) FROM KESTOLOG WHERE DATACHIUSURA=CURRENT_DATE AND "
                                          "CODICESESSIONE=%1").arg(seconda)),
              "1");
    EXPECT_EQ(Finestra().TabXForm, nullptr);
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
}

TEST_F(Sessioni, SessionClosedElsewhereRefusesLaunchesAndIsNotClosedAgain) {
    Voce(2, "Apri1");
    Entra("ROSSI");
    // The session is closed from outside while the window still holds it.
    Utenti({QStringLiteral("UPDATE KESTOLOG SET DATACHIUSURA='01/02/2020', ORACHIUSURA='10:00:00' "
                           "WHERE CODICESESSIONE=%1").arg(Finestra().CodiceSessione)});
    Finestra().EseguiFunzioneVoce(10, 2, 1);
    EXPECT_EQ(msg->Testi(),
              QStringList{"Attenzione: la sessione corrente risulta chiusa. Si prega di uscire e rientrare"});
    EXPECT_EQ(libreria.NumeroChiamate(), 0);
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOGFUNZ"), "0");
    msg->Svuota();
    Finestra().show();
    Finestra().close();
    EXPECT_TRUE(msg->Testi().isEmpty());
    // The close finds the session already closed and does not write its date again.
    EXPECT_EQ(ValoreUtenti("SELECT DATACHIUSURA FROM KESTOLOG"), "02/01/2020"); // written month first
}

TEST_F(Sessioni, MissingSessionRowRefusesWithItsOwnWarning) {
    Voce(2, "Apri1");
    Entra("ROSSI");
    // No session row is left.
    Utenti({"DELETE FROM KESTOLOG"});
    Finestra().EseguiFunzioneVoce(10, 2, 1);
    EXPECT_EQ(msg->Testi(), QStringList{"Attenzione: non risulta aperta nessuna sessione di lavoro"});
}

TEST_F(Sessioni, FailedOpeningIsDumpedAndTheUserStaysLoggedIn) {
    // A NOT NULL column that the session insert does not fill, so opening the session fails.
    Utenti({"ALTER TABLE KESTOLOG ADD OBBLIGATORIA INTEGER NOT NULL"});
    const QString dump = QDir::current().filePath("Quendra.ApriSessione.sql");
    // Removed first, so the dump read below comes from this login.
    QFile::remove(dump);
    Entra("ROSSI");
    EXPECT_EQ(msg->Testi(), QStringList{"Errore interno: impossibile aprire la sessione utente"});
    // The user stays logged in although the session row was not written.
    EXPECT_TRUE(Finestra().SessioneAperta);
    QFile file(dump);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList righe = QString::fromLatin1(file.readAll()).split('\n');
    EXPECT_EQ(righe.value(0), "INSERT INTO KESTOLOG (CODICESESSIONE,DATAAPERTURA,ORAAPERTURA,");
    // The sixth line closes the statement.
    EXPECT_EQ(righe.value(5), "'1')");
    EXPECT_EQ(righe.size(), 7) << "six lines, each with its line break";
    file.remove();
}

class RegistroChiamate : public FinestraDiProva {};

TEST_F(RegistroChiamate, WindowIdentifiersOnlyWithTheWindowColumns) {
    // One pass with the window columns and one after HANDLEFINESTRA is dropped.
    for (const bool colonne : {true, false}) {
        SCOPED_TRACE(colonne);
        Chiudi();
        Utenti({"DELETE FROM KESTOLOGFUNZ"});
        if (!colonne)
            Utenti({"ALTER TABLE KESTOLOGFUNZ DROP HANDLEFINESTRA"});
        Entra("ROSSI");
        // The quote in the name must come through as written, doubled only in the SQL.
        const qint32 primo = Finestra().AggiornaKestoLogFunz("Funzione'1");
        const qint32 secondo = Finestra().AggiornaKestoLogFunz("Funzione'1");
        if (colonne) {
            EXPECT_GT(primo, 0);
            EXPECT_NE(primo, secondo);
            EXPECT_EQ(ValoreUtenti("SELECT COUNT(DISTINCT IDFINESTRA) FROM KESTOLOGFUNZ"), "2");
        } else {
            // Without the window columns the identifier is 0 and the rows keep IDFINESTRA null.
            EXPECT_EQ(primo, 0);
            EXPECT_EQ(secondo, 0);
            EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOGFUNZ WHERE IDFINESTRA IS NULL"), "2");
        }
        EXPECT_EQ(ValoreUtenti(QStringLiteral("SELECT COUNT(*) FROM KESTOLOGFUNZ WHERE FUNZIONECHIAMATA='Funzione''1' "
                                              "AND CODICESESSIONE=%1 AND DATACHIAMATAFUNZIONE=CURRENT_DATE")
                                   .arg(Finestra().CodiceSessione)),
                  "2");
    }
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
}

TEST_F(RegistroChiamate, FailedWriteWarnsSavesTheStatementAndTheIdentifierIsStillGiven) {
    Entra("ROSSI");
    // 257 characters, longer than the column, so the insert fails; the leading D' also checks the
    // quote doubling in the dump.
    const QString nome = "D'" + QString(255, QLatin1Char('F')); // longer than the column
    const qint32 id = Finestra().AggiornaKestoLogFunz(nome);
    // The launch still gets an identifier after the failed write.
    EXPECT_GT(id, 0);
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOGFUNZ"), "0");
    ASSERT_EQ(msg->Mostrati.size(), 1u);
    EXPECT_EQ(msg->Mostrati[0].tipo, TipoMessaggio::Avviso);
    EXPECT_EQ(msg->Mostrati[0].testo, "Errore interno di INSERT: impossibile aggiornare il log delle voci di menu "
                                      "chiamata. Sarà comunque possibile continuare ad usare il programma");
    // The statement as it has always been written, with the identifier the launch goes on with.
    QFile dump(QDir::current().filePath("Quendra.AggiornaKestoLogFunz.sql"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QStringList righe = QString::fromLatin1(dump.readAll()).split('\n');
    dump.close();
    dump.remove();
    // Ten lines, each ending in a line break, so splitting gives 11 parts with an empty last one.
    ASSERT_EQ(righe.size(), 11) << righe.join('|').toStdString();
    EXPECT_EQ(righe.mid(0, 4), QStringList({"INSERT INTO KESTOLOGFUNZ (CODICESESSIONE,DATACHIAMATAFUNZIONE,",
                                             "ORACHIAMATAFUNZIONE,FUNZIONECHIAMATA", ",IDFINESTRA", ") VALUES("}));
    EXPECT_EQ(righe[4], QStringLiteral("'%1',").arg(Finestra().CodiceSessione));
    // The date is written month first.
    EXPECT_EQ(righe[5], "'" + QDate::currentDate().toString("MM/dd/yyyy") + "',");
    EXPECT_TRUE(QRegularExpression("^'\\d\\d:\\d\\d:\\d\\d',$").match(righe[6]).hasMatch()) << righe[6].toStdString();
    EXPECT_EQ(righe[7], "'D''" + QString(255, QLatin1Char('F')) + "'");
    // The identifier returned above, the one the launch goes on with.
    EXPECT_EQ(righe[8], QStringLiteral(",'%1'").arg(id));
    EXPECT_EQ(righe.mid(9), QStringList({")", ""}));
}

TEST_F(Login, WindowPositionIsStoredAtCloseAndAppliedAtTheNextLogin) {
    Entra("ROSSI");
    Finestra().show();
    Finestra().move(33, 44);
    Finestra().resize(640, 480);
    Finestra().close();
    // The size set before closing is stored for situation 1, user 1, project 1.
    EXPECT_EQ(ValoreUtenti("SELECT DIMX || 'x' || DIMY FROM STOPOS1 WHERE CODICESITUAZIONE=1 AND CODICEUTENTE=1 "
                           "AND CODICEPROGETTO=1"),
              "640x480");
    Chiudi();
    Entra("ROSSI");
    // The next login of the same user applies it.
    EXPECT_EQ(Finestra().size(), QSize(640, 480));
}

} // namespace
