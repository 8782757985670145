// The two lists of rows a user marks and acts on: open sessions and occupied semaphores.

#include "forms/Semafori.h"
#include "forms/Sessioni.h"

#include "datamodule/TabX.h"
#include "db/Indici.h"
#include "fixture/Installazione.h"
#include "fixture/MessaggiRegistrati.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using piattaforma::Risposta;
using piattaforma::TipoMessaggio;
using prova::InstallazioneDiProva;

namespace {

// Builds the form with no parent on the database source and picks the user by number in the
// constructor; unlike Modulo() below, it neither calls Crea nor connects an archive.
class ModuloDi : public TTabXForm {
public:
    explicit ModuloDi(qint32 numero) : TTabXForm(nullptr, SorgenteDatabase) { SetUserPerNum(numero); }
};

// gtest builds a new fixture for each test, so every test starts from its own InstallazioneDiProva
// and message recorder, and from a module that is only built when first asked for.
class Liste : public ::testing::Test {
protected:
    void SetUp() override {
        // Users 7 and 8 share one company; the doubled quote in the SQL literal stores a single
        // apostrophe in user 7's name, which the window titles are later compared against.
        Utenti({"INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (7, 'D''ANGELO', 'ALFA')",
                "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (8, 'VERDI', 'ALFA')"});
    }

    // Built lazily and kept in modulo_. The order is Crea, then user 7, then the archive
    // connection. Tests that change the schema reset modulo_ first, so the next window gets a
    // module connected after the change.
    TTabXForm& Modulo() {
        if (!modulo_) {
            modulo_ = std::make_unique<TTabXForm>(nullptr, TTabXForm::SorgenteDatabase);
            modulo_->Crea();
            modulo_->SetUserPerNum(7);
            modulo_->ConnettiDatabase0(installazione.FileArchivio());
        }
        return *modulo_;
    }

    // Runs each statement against the users database of the installation; the Archivio twin below
    // does the same on the archive file.
    void Utenti(const QStringList& istruzioni) { InstallazioneDiProva::Esegui(installazione.FileUtenti(), istruzioni); }
    void Archivio(const QStringList& istruzioni) {
        InstallazioneDiProva::Esegui(installazione.FileArchivio(), istruzioni);
    }
    // Reads one value from a query as text; the fixtures use it with LIST or COUNT so that a whole
    // check fits in one string.
    QString ValoreUtenti(const QString& s) { return InstallazioneDiProva::Valore(installazione.FileUtenti(), s); }
    QString ValoreArchivio(const QString& s) { return InstallazioneDiProva::Valore(installazione.FileArchivio(), s); }

    // Reads through the model rather than the view, so rows outside the viewport count too, in
    // model row order.
    static QStringList Colonna(const TListaMarcabile& lista, int colonna) {
        QStringList valori;
        const QAbstractItemModel* m = lista.Griglia()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            valori << m->index(r, colonna).data().toString();
        return valori;
    }
    // Titles come from the model's horizontal header data in logical column order, not in the
    // order shown on screen.
    static QStringList Titoli(const TListaMarcabile& lista) {
        QStringList titoli;
        const QAbstractItemModel* m = lista.Griglia()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            titoli << m->headerData(c, Qt::Horizontal).toString();
        return titoli;
    }
    static void VaiARiga(TListaMarcabile& lista, int riga) {
        // Column 0 of the row becomes current; the windows' F3 handling and CommutaRigaCorrente
        // act on the current row.
        lista.Griglia()->setCurrentIndex(lista.Griglia()->model()->index(riga, 0));
    }
    // The columns the program adds come after the table's, which keep their order.
    static bool ColonneInOrdine(const TListaMarcabile& lista) {
        const QHeaderView* intestazioni = lista.Griglia()->horizontalHeader();
        for (int c = 0; c < intestazioni->count(); ++c) {
            // A section whose visual position differs from its logical one means the header was
            // reordered, and one such section is enough to fail.
            if (intestazioni->visualIndex(c) != c)
                return false;
        }
        return true;
    }

    InstallazioneDiProva installazione;
    MessaggiInstallati msg;
    // Declared last, so it is destroyed first, before msg and installazione; the window module
    // therefore goes before the installation it is connected to.
    std::unique_ptr<TTabXForm> modulo_;
};

// Sessions 1 to 3 open for user 7, 4 closed; 5 open for user 8.
class Sessioni : public Liste {
protected:
    // KESTOLOG rows read as code, opening date, opening time, user, closing date, closing time,
    // going by the later queries on DATACHIUSURA and ORACHIUSURA.
    void SetUp() override {
        Liste::SetUp();
        Utenti({"INSERT INTO KESTOLOG VALUES (1, '2026-12-01', '08:00:00', 7, NULL, NULL)",
                "INSERT INTO KESTOLOG VALUES (2, '2026-12-02', '09:00:00', 7, NULL, NULL)",
                "INSERT INTO KESTOLOG VALUES (3, '2026-12-03', '10:00:00', 7, NULL, NULL)",
                "INSERT INTO KESTOLOG VALUES (4, '2026-12-04', '11:00:00', 7, '2026-12-04', '12:00:00')",
                "INSERT INTO KESTOLOG VALUES (5, '2026-12-05', '12:00:00', 8, NULL, NULL)"});
    }
    // The inner select sorts the codes, so the comma list can be compared as a string; with the
    // fixture data it reads "1,2,3,5", because only session 4 has a closing date.
    QString Aperte() {
        return ValoreUtenti("SELECT LIST(CODICESESSIONE, ',') FROM (SELECT CODICESESSIONE FROM KESTOLOG "
                            "WHERE DATACHIUSURA IS NULL ORDER BY CODICESESSIONE)");
    }
};

// Session 4 is closed and session 5 belongs to user 8, so only codes 1 to 3 may appear; they are
// sorted before the comparison because this test does not check the row order. "In uso" is the one
// column added after the three table fields.
TEST_F(Sessioni, ListsOnlyTheUsersOpenSessionsWithTheFieldNamesAsTitles) {
    TSessioniForm finestra(nullptr, &Modulo());
    EXPECT_EQ(finestra.windowTitle(), "Sessioni aperte utente: D'ANGELO");
    EXPECT_EQ(Titoli(finestra), (QStringList{"CODICESESSIONE", "DATAAPERTURA", "ORAAPERTURA", "In uso"}));
    EXPECT_TRUE(ColonneInOrdine(finestra));
    QStringList codici = Colonna(finestra, 0);
    codici.sort();
    EXPECT_EQ(codici, (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(msg->Testi().isEmpty());
}

// Marks change by F3 released in the grid, a double click, mark all and clear all; a code is
// marked at most once and other keys do nothing.
TEST_F(Sessioni, MarksFollowF3DoubleClickAndTheTwoButtons) {
    TSessioniForm finestra(nullptr, &Modulo());
    finestra.show();
    QTableView* griglia = finestra.GridSessioni;
    // Keys are read before any step runs, so the expectations name rows by key even though marks
    // never change the row order.
    const QString primo = finestra.Righe().Chiave(0);
    const QString secondo = finestra.Righe().Chiave(1);
    // Each step pairs an action with a lambda for the expected marks, so keys such as Chiave(2)
    // are read only after the action has run.
    const struct {
        const char* passo;
        std::function<void()> azione;
        std::function<QStringList()> attese;
    } passi[] = {
        {"F3 on the first row", [&] { VaiARiga(finestra, 0); QTest::keyRelease(griglia, Qt::Key_F3); },
         [&] { return QStringList{primo}; }},
        {"F2 does nothing", [&] { QTest::keyRelease(griglia, Qt::Key_F2); }, [&] { return QStringList{primo}; }},
        {"double click on the second row",
         [&] {
             VaiARiga(finestra, 1);
             // The click lands at the centre of cell (1, 1), so the double click is delivered to
             // the viewport over row 1, not at an arbitrary point.
             QTest::mouseDClick(griglia->viewport(), Qt::LeftButton, {},
                                griglia->visualRect(griglia->model()->index(1, 1)).center());
         },
         [&] { return QStringList{primo, secondo}; }},
        {"F3 again unmarks", [&] { VaiARiga(finestra, 0); QTest::keyRelease(griglia, Qt::Key_F3); },
         [&] { return QStringList{secondo}; }},
        {"mark all", [&] { finestra.ButtonSel->click(); },
         [&] { return QStringList{primo, secondo, finestra.Righe().Chiave(2)}; }},
        {"mark all twice", [&] { finestra.ButtonSel->click(); },
         [&] { return QStringList{primo, secondo, finestra.Righe().Chiave(2)}; }},
        {"clear all", [&] { finestra.ButtonDeSel->click(); }, [&] { return QStringList{}; }},
    };
    // SCOPED_TRACE attaches the step name to any failure. The expected lists also show the rule
    // for marks: they keep the order they were added in, unmarking removes one key, and mark all
    // appends only the missing keys in row order, so a second mark all adds nothing.
    for (const auto& passo : passi) {
        SCOPED_TRACE(passo.passo);
        passo.azione();
        EXPECT_EQ(finestra.ListaSelezionate, passo.attese());
    }
}

// Marked rows are painted in the marking colour, the others in the window colour.
TEST_F(Sessioni, MarkedRowsArePaintedApart) {
    TSessioniForm finestra(nullptr, &Modulo());
    finestra.show();
    VaiARiga(finestra, 1);
    // Row 1 was made current just above, so the toggle marks row 1 and leaves row 0 unmarked.
    finestra.CommutaRigaCorrente();
    QTableView* griglia = finestra.GridSessioni;
    // grab() renders the viewport at this moment, so the image reflects the marks as they are now.
    const QImage immagine = griglia->viewport()->grab().toImage();
    const auto colore = [&](int riga) {
        const QRect cella = griglia->visualRect(griglia->model()->index(riga, 0));
        // The sample sits two pixels in from the cell's right edge and one up from its bottom,
        // away from the left-aligned text, so it reads the background colour.
        return immagine.pixelColor(cella.right() - 2, cella.bottom() - 1);
    };
    EXPECT_EQ(colore(1), griglia->palette().color(QPalette::Highlight));
    EXPECT_EQ(colore(0), griglia->palette().color(QPalette::Base));
    EXPECT_NE(colore(0), colore(1));
}

TEST_F(Sessioni, AnEmptyListMarksNothing) {
    // Closing every session of user 7 leaves the grid with no rows at all.
    Utenti({"UPDATE KESTOLOG SET DATACHIUSURA='2026-12-09' WHERE CODICEUTENTE=7"});
    TSessioniForm finestra(nullptr, &Modulo());
    finestra.show();
    QTest::keyRelease(finestra.GridSessioni, Qt::Key_F3);
    // With no rows, the point (20, 10) is not over any cell; F3, the double click and mark all
    // must all leave the marks empty.
    QTest::mouseDClick(finestra.GridSessioni->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    finestra.ButtonSel->click();
    EXPECT_TRUE(finestra.ListaSelezionate.isEmpty());
    msg->Rispondi(Risposta::Si);
    finestra.ButtonChiudiSel->click();
    // The closing question is still asked when nothing is marked, and answering yes shows no
    // further message.
    EXPECT_EQ(msg->Testi(), QStringList{"Effettuare la chiusura delle sessioni selezionate?"});
}

TEST_F(Sessioni, ClosingGivesEveryMarkedSessionTheSameMomentAndReloadsTheList) {
    TSessioniForm finestra(nullptr, &Modulo());
    // The marks are given out of row order, "3" before "1", to show that closing does not depend
    // on that order.
    finestra.ListaSelezionate = QStringList{"3", "1"};
    msg->Rispondi(Risposta::No);
    finestra.ButtonChiudiSel->click();
    // A No answer must leave every session open, user 8's included.
    EXPECT_EQ(Aperte(), "1,2,3,5") << "No writes nothing";

    msg->Rispondi(Risposta::Si);
    const QDateTime prima = QDateTime::currentDateTime().addSecs(-1);
    finestra.ButtonChiudiSel->click();
    EXPECT_EQ(Aperte(), "2,5");
    // Closing date and time are joined into one string per row; a distinct count of 1 over
    // sessions 1 and 3 means both got exactly the same moment.
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(DISTINCT CAST(DATACHIUSURA AS VARCHAR(10)) || ORACHIUSURA) FROM KESTOLOG "
                           "WHERE CODICESESSIONE IN (1, 3)"),
              "1");
    // Date plus time gives a timestamp, and left(19) cuts it to seconds to fit the format string.
    const QDateTime chiusura = QDateTime::fromString(
        ValoreUtenti("SELECT CAST(DATACHIUSURA + ORACHIUSURA AS VARCHAR(24)) FROM KESTOLOG WHERE CODICESESSIONE=1")
            .left(19),
        "yyyy-MM-dd hh:mm:ss");
    EXPECT_GE(chiusura, prima);
    EXPECT_LE(chiusura, QDateTime::currentDateTime());
    // After the reload only session 2 of user 7 is still open, yet the marks "3" and "1" are kept
    // as they were.
    EXPECT_EQ(Colonna(finestra, 0), QStringList{"2"});
    EXPECT_EQ(finestra.ListaSelezionate, (QStringList{"3", "1"})) << "marks outlive the reload";
    EXPECT_EQ(Titoli(finestra).value(3), "In uso");
    EXPECT_TRUE(ColonneInOrdine(finestra));

    // Again with the same marks: the closing moment is written anew. The mark of the first
    // close is changed in the window's own transaction, which another one could not touch.
    fb::TQuery segna(&Modulo().IBDatabaseUser, &Modulo().TransazioneUser);
    segna.ImpostaSQL({"UPDATE KESTOLOG SET ORACHIUSURA='00:00:01' WHERE CODICESESSIONE IN (1, 3)"});
    // This write runs in the window's own user transaction, so the next close, in that same
    // transaction, sees the changed time and must overwrite it.
    segna.ExecSQL();
    msg->Rispondi(Risposta::Si);
    finestra.ButtonChiudiSel->click();
    // No row keeps the 00:00:01 mark, so the second close wrote a new time on both sessions.
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOG WHERE ORACHIUSURA='00:00:01'"), "0");
    // Three texts, all of them closing questions: one answered No and two answered Yes, with no
    // error among them.
    EXPECT_EQ(msg->Testi().size(), 3) << msg->Testi().join('|').toStdString();
}

// The second of three updates fails: the first is rolled back too, and no statement file is
// written for sessions.
TEST_F(Sessioni, AFailedUpdateRollsBackTheWholeClose) {
    // The trigger refuses only the update of session 2, the middle of the three marked, so session
    // 1 has already been updated when the failure comes.
    Utenti({"CREATE EXCEPTION SESSIONE_BLOCCATA 'bloccata'",
            "CREATE TRIGGER BLOCCA_2 FOR KESTOLOG BEFORE UPDATE AS BEGIN "
            "IF (NEW.CODICESESSIONE = 2) THEN EXCEPTION SESSIONE_BLOCCATA; END"});
    QTemporaryDir corrente;
    const QString precedente = QDir::currentPath();
    QDir::setCurrent(corrente.path());
    TSessioniForm finestra(nullptr, &Modulo());
    finestra.ListaSelezionate = QStringList{"1", "2", "3"};
    msg->Rispondi(Risposta::Si);
    finestra.ButtonChiudiSel->click();
    // The previous directory is restored straight after the click, before any expectation can fail
    // and end the test.
    QDir::setCurrent(precedente);
    EXPECT_EQ(msg->Testi(), (QStringList{"Effettuare la chiusura delle sessioni selezionate?",
                                         "Errore interno di UPDATE: impossibile chiudere le sessioni selezionate. "
                                         "Riprovare"}));
    // The last recorded message must be of the error type, not just carry the error text.
    EXPECT_EQ(msg->Mostrati.back().tipo, TipoMessaggio::Errore);
    // Session 1 is open again, so its update was rolled back together with the failing one.
    EXPECT_EQ(Aperte(), "1,2,3,5");
    EXPECT_EQ(Colonna(finestra, 0).size(), 3);
    EXPECT_TRUE(QDir(corrente.path()).entryList(QDir::Files).isEmpty());
}

// A commit the engine refuses fails the close as its last update would: nothing is closed,
// nothing stays pending, and the next close works.
TEST_F(Sessioni, ARefusedCommitFailsTheCloseAndLeavesNothingPending) {
    // A transaction-commit trigger lets each update succeed and refuses only at commit, and only
    // when session 3 has a closing date.
    Utenti({"CREATE EXCEPTION CONFERMA_RIFIUTATA 'rifiutata'",
            "CREATE TRIGGER RIFIUTA_CONFERMA ON TRANSACTION COMMIT AS BEGIN "
            "IF (EXISTS(SELECT 1 FROM KESTOLOG WHERE CODICESESSIONE=3 AND DATACHIUSURA IS NOT NULL)) THEN "
            "EXCEPTION CONFERMA_RIFIUTATA; END"});
    TSessioniForm finestra(nullptr, &Modulo());
    finestra.ListaSelezionate = QStringList{"1", "3"};
    msg->Rispondi(Risposta::Si);
    finestra.ButtonChiudiSel->click();
    EXPECT_EQ(msg->Testi().value(1),
              "Errore interno di UPDATE: impossibile chiudere le sessioni selezionate. Riprovare");
    EXPECT_EQ(Aperte(), "1,2,3,5");

    // With only session 1 marked the commit is accepted; if the refused close had left work
    // pending, session 3's change would be committed along with it and would be refused again.
    finestra.ListaSelezionate = QStringList{"1"};
    // Svuota clears the recorded texts, so the next check sees only the messages of this second
    // close.
    msg->Svuota();
    msg->Rispondi(Risposta::Si);
    finestra.ButtonChiudiSel->click();
    EXPECT_EQ(msg->Testi(), QStringList{"Effettuare la chiusura delle sessioni selezionate?"});
    EXPECT_EQ(Aperte(), "2,3,5");
}

// Semaphores 10, 30, 20 occupied (of two users), 40 freed.
class Semafori : public Liste {
protected:
    void SetUp() override {
        Liste::SetUp();
        // Columns go ID, DLL, FORM, UTENTE, OCCUPATO, DATAORAOCCUPAZIONE, the same order the title
        // test checks. Semaphore 40 has OCCUPATO 0.
        Archivio({"INSERT INTO SEMAFORIF VALUES (10, 'a.dll', 'FormA', 7, 1, '2026-12-01 08:00:00')",
                  "INSERT INTO SEMAFORIF VALUES (30, 'b.dll', 'FormB', 8, 1, '2026-12-02 09:00:00')",
                  "INSERT INTO SEMAFORIF VALUES (20, 'a.dll', 'FormA', 8, 1, '2026-12-03 10:00:00')",
                  "INSERT INTO SEMAFORIF VALUES (40, 'c.dll', 'FormC', 7, 0, '2026-12-04 11:00:00')"});
    }
    QString Occupati() {
        // IDs of occupied semaphores, sorted inside the subquery so the list reads "10,20,30" when
        // all three are taken.
        return ValoreArchivio("SELECT LIST(ID, ',') FROM (SELECT ID FROM SEMAFORIF WHERE OCCUPATO=1 ORDER BY ID)");
    }
    QString Anomalie() {
        // One entry per anomaly row, joined by ';'. The expected "7|||Libera semafori" means user
        // 7 with empty DLL and FORM.
        return ValoreArchivio("SELECT LIST(UTENTE || '|' || DLL || '|' || FORM || '|' || DESCRIZIONE, ';') "
                              "FROM SEMAFORIFANOMALIE");
    }
};

TEST_F(Semafori, ListsEveryUsersOccupiedSemaphoresNewestFirstWithEveryColumn) {
    TSemaforiForm finestra(nullptr, &Modulo());
    // The title uses the logged-in user's name, even though the list covers both users.
    EXPECT_EQ(finestra.windowTitle(), "Gestione semafori - Utente: D'ANGELO");
    // Only the first six titles are checked, because the program's own columns follow the table's.
    EXPECT_EQ(Titoli(finestra).mid(0, 6),
              (QStringList{"ID", "DLL", "FORM", "UTENTE", "OCCUPATO", "DATAORAOCCUPAZIONE"}));
    // The expected order 30, 20, 10 goes by ID from highest down; the freed semaphore 40 is
    // missing.
    EXPECT_EQ(Colonna(finestra, 0), (QStringList{"30", "20", "10"}));
    EXPECT_EQ(Colonna(finestra, 3), (QStringList{"8", "8", "7"}));
}

// Beside the table's columns, who holds each one in words, from the call log row of the same
// window identifier: nothing for a semaphore without one, nothing at all (and no message)
// when the call log has no window column.
TEST_F(Semafori, TheHolderIsNamedFromTheCallLog) {
    // Window 30 was logged in session 5 (user 8, open) and window 10 in session 4 (user 7,
    // closed). Window 11 matches no semaphore, and semaphore 20 has no log row.
    Utenti({"INSERT INTO KESTOLOG VALUES (4, '2026-12-04', '11:00:00', 7, '2026-12-04', '12:00:00')",
            "INSERT INTO KESTOLOG VALUES (5, '2026-12-05', '12:00:00', 8, NULL, NULL)",
            "INSERT INTO KESTOLOGFUNZ (CODICESESSIONE, FUNZIONECHIAMATA, IDFINESTRA) VALUES (5, 'ApriB', 30)",
            "INSERT INTO KESTOLOGFUNZ (CODICESESSIONE, FUNZIONECHIAMATA, IDFINESTRA) VALUES (4, 'ApriA', 10)",
            "INSERT INTO KESTOLOGFUNZ (CODICESESSIONE, FUNZIONECHIAMATA, IDFINESTRA) VALUES (4, 'Altra', 11)"});
    {
        // The inner block destroys this window before modulo_ is reset and the column is dropped.
        TSemaforiForm finestra(nullptr, &Modulo());
        EXPECT_EQ(Titoli(finestra).mid(6), (QStringList{"Occupato da", "Funzione"}));
        EXPECT_TRUE(ColonneInOrdine(finestra));
        // Row order is 30, 20, 10: an open session gives the bare user name, a closed one appends
        // " (sessione chiusa)", and no log row gives an empty cell.
        EXPECT_EQ(Colonna(finestra, 6), (QStringList{"VERDI", "", "D'ANGELO (sessione chiusa)"}));
        EXPECT_EQ(Colonna(finestra, 7), (QStringList{"ApriB", "", "ApriA"}));
    }
    // The schema change is made with no module connected; Modulo() then builds a new one for the
    // window below.
    modulo_.reset();
    Utenti({"ALTER TABLE KESTOLOGFUNZ DROP IDFINESTRA"});
    TSemaforiForm finestra(nullptr, &Modulo());
    EXPECT_EQ(Colonna(finestra, 6), (QStringList{"", "", ""}));
    EXPECT_TRUE(msg->Testi().isEmpty());
}

TEST_F(Semafori, AnArchiveWithoutTheTableOpensWithAnEmptyGridAndExtraColumnsAreShown) {
    // The added NOTA column lands at index 6, after the table's original columns and before the
    // program's own.
    Archivio({"ALTER TABLE SEMAFORIF ADD NOTA VARCHAR(20)"});
    {
        TSemaforiForm finestra(nullptr, &Modulo());
        EXPECT_EQ(Titoli(finestra).value(6), "NOTA");
        EXPECT_EQ(Colonna(finestra, 0).size(), 3);
    }
    modulo_.reset();
    // With the table gone, opening the window shows one error naming the table and leaves the grid
    // empty.
    Archivio({"DROP TABLE SEMAFORIF"});
    TSemaforiForm finestra(nullptr, &Modulo());
    EXPECT_EQ(msg->Testi(), QStringList{"Errore: tabella SEMAFORIF non esistente nell'archivio corrente. "
                                        "Eseguire prima le manutenzioni."});
    EXPECT_EQ(finestra.GridSemafori->model()->rowCount(), 0);
    finestra.show();
    // On the empty grid, F3 and mark all leave nothing marked.
    QTest::keyRelease(finestra.GridSemafori, Qt::Key_F3);
    finestra.ButtonSel->click();
    EXPECT_TRUE(finestra.ListaSelezionate.isEmpty());
}

// What each use of the freeing button writes: the freed semaphores and one record of the use
// whenever the question was asked.
TEST_F(Semafori, FreeingWritesTheMarkedSemaphoresAndRecordsEveryUseThatAsked) {
    const struct {
        const char* caso;
        QStringList marche;
        std::optional<Risposta> risposta;
        QStringList messaggi;
        QString occupati;
        QString anomalie;
    } casi[] = {
        {"no mark", {}, std::nullopt, {"Selezionare almeno un semaforo da liberare"}, "10,20,30", ""},
        {"No", {"30"}, Risposta::No, {"Liberare i semafori selezionati?"}, "10,20,30", "7|||Libera semafori"},
        {"Yes, three", {"30", "20", "10"}, Risposta::Si, {"Liberare i semafori selezionati?"}, "",
         "7|||Libera semafori"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        // Each case starts from the same state: 10, 20 and 30 occupied and no anomalies. The
        // window is built inside the loop, so it loads that state.
        Archivio({"UPDATE SEMAFORIF SET OCCUPATO=1 WHERE ID<>40", "DELETE FROM SEMAFORIFANOMALIE"});
        TSemaforiForm finestra(nullptr, &Modulo());
        finestra.ListaSelezionate = caso.marche;
        // The "no mark" case queues no answer, because no question is expected when the marks are
        // empty.
        if (caso.risposta)
            msg->Rispondi(*caso.risposta);
        finestra.ButtonLiberaSemafori->click();
        EXPECT_EQ(msg->Testi(), caso.messaggi);
        EXPECT_EQ(Occupati(), caso.occupati);
        // The "No" case still writes one anomaly, so using the button after the question is
        // recorded even when nothing is freed.
        EXPECT_EQ(Anomalie(), caso.anomalie);
        EXPECT_EQ(finestra.ListaSelezionate, caso.marche);
        // The row count is derived from the expected list: "10,20,30" has two commas, so 3 rows,
        // and an empty string gives 0.
        EXPECT_EQ(Colonna(finestra, 0).size(), caso.occupati.isEmpty() ? 0 : caso.occupati.count(',') + 1);
        msg->Svuota();
    }
}

// An archive whose identifiers are text: one NULL (never marked), one with a quote.
TEST_F(Semafori, IdentifiersThatAreNullOrNotNumbersAreHandledAsText) {
    Archivio({"DROP TABLE SEMAFORIF"});
    // IDs become text, so NULL and an ID with a quote can be stored.
    Archivio({"CREATE TABLE SEMAFORIF (ID VARCHAR(20), DLL VARCHAR(100), FORM VARCHAR(255), UTENTE INTEGER, "
              "OCCUPATO SMALLINT, DATAORAOCCUPAZIONE TIMESTAMP)"});
    Archivio({"INSERT INTO SEMAFORIF VALUES (NULL, 'a.dll', 'FormA', 7, 1, NULL)",
              "INSERT INTO SEMAFORIF VALUES ('abc', 'a.dll', 'FormA', 7, 1, NULL)",
              "INSERT INTO SEMAFORIF VALUES ('x''y', 'a.dll', 'FormA', 8, 1, NULL)"});
    TSemaforiForm finestra(nullptr, &Modulo());
    finestra.ButtonSel->click();
    // Mark all skips the NULL ID and adds the other two in row order, "x'y" before "abc".
    EXPECT_EQ(finestra.ListaSelezionate, (QStringList{"x'y", "abc"}));
    msg->Rispondi(Risposta::Si);
    finestra.ButtonLiberaSemafori->click();
    EXPECT_EQ(msg->Testi(), QStringList{"Liberare i semafori selezionati?"});
    // Only the NULL-ID semaphore is still occupied; the quoted ID was freed like the plain one.
    EXPECT_EQ(ValoreArchivio("SELECT COUNT(*) FROM SEMAFORIF WHERE OCCUPATO=1 AND ID IS NULL"), "1");
    EXPECT_EQ(ValoreArchivio("SELECT COUNT(*) FROM SEMAFORIF WHERE OCCUPATO=1"), "1");
    // After the reload one row is left, the NULL one, whose ID reads as an empty string.
    EXPECT_EQ(Colonna(finestra, 0), QStringList{""});
}

TEST_F(Semafori, AFailureOnTheSecondOfThreeLeavesAllThreeOccupied) {
    // The trigger refuses ID 20, the second of the three marks, so ID 30 has already been freed
    // when it fails.
    Archivio({"CREATE EXCEPTION SEMAFORO_BLOCCATO 'bloccato'",
              "CREATE TRIGGER BLOCCA_20 FOR SEMAFORIF BEFORE UPDATE AS BEGIN "
              "IF (NEW.ID = 20) THEN EXCEPTION SEMAFORO_BLOCCATO; END"});
    TSemaforiForm finestra(nullptr, &Modulo());
    finestra.ListaSelezionate = QStringList{"30", "20", "10"};
    msg->Rispondi(Risposta::Si);
    finestra.ButtonLiberaSemafori->click();
    EXPECT_EQ(msg->Testi(), (QStringList{"Liberare i semafori selezionati?",
                                         "Errore interno di UPDATE: impossibile liberare il semaforo selezionato. "
                                         "Riprovare"}));
    // All three are occupied again, so the freeing of 30 was undone as well.
    EXPECT_EQ(Occupati(), "10,20,30");
    // The anomaly row is written even though the freeing failed and was undone.
    EXPECT_EQ(Anomalie(), "7|||Libera semafori");
    EXPECT_EQ(Colonna(finestra, 0), (QStringList{"30", "20", "10"}));
}

// Semaphores: the same headers and columns whether any is occupied or none.
TEST_F(Semafori, AnEmptyListShowsTheSameColumnsAsAFullOne) {
    // Semaphore 30 gets a holder and a function, so the case with rows fills the two added
    // columns.
    Utenti({"INSERT INTO KESTOLOG VALUES (5, '2026-12-05', '12:00:00', 8, NULL, NULL)",
            "INSERT INTO KESTOLOGFUNZ (CODICESESSIONE, FUNZIONECHIAMATA, IDFINESTRA) VALUES (5, 'ApriB', 30)"});
    const QStringList attesi = {"ID",       "DLL",      "FORM",        "UTENTE",
                                "OCCUPATO", "DATAORAOCCUPAZIONE", "Occupato da", "Funzione"};
    const struct {
        const char* caso;
        const char* occupati;
        int righe;
    } casi[] = {{"three occupied", "1", 3}, {"none occupied", "0", 0}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        // Each case gets a new module and a new window after its own update.
        modulo_.reset();
        Archivio({QStringLiteral("UPDATE SEMAFORIF SET OCCUPATO=%1 WHERE ID<>40").arg(caso.occupati)});
        TSemaforiForm finestra(nullptr, &Modulo());
        finestra.show();
        EXPECT_EQ(finestra.GridSemafori->model()->rowCount(), caso.righe);
        EXPECT_EQ(Titoli(finestra), attesi);
        const QHeaderView* intestazioni = finestra.GridSemafori->horizontalHeader();
        QStringList mostrati;
        for (int c = 0; c < intestazioni->count(); ++c) {
            // A column counts as shown only if it is not hidden and has a width above zero; an
            // empty grid must show the same eight as a full one.
            if (!intestazioni->isSectionHidden(c) && intestazioni->sectionSize(c) > 0)
                mostrati << intestazioni->model()->headerData(c, Qt::Horizontal).toString();
        }
        EXPECT_EQ(mostrati, attesi);
        EXPECT_TRUE(ColonneInOrdine(finestra));
        EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
    }
}

// At the opening size the sessions' code, date and time can be read: what the program adds
// comes after them.
TEST_F(Sessioni, TheTableColumnsAreInViewAtTheOpeningSize) {
    TSessioniForm finestra(nullptr, &Modulo());
    finestra.show();
    QApplication::processEvents();
    const QTableView* griglia = finestra.GridSessioni;
    const QHeaderView* intestazioni = griglia->horizontalHeader();
    // The check is against the viewport width, the area actually visible after the vertical header
    // and frame.
    const int larghezza = griglia->viewport()->width();
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(Titoli(finestra).value(c).toStdString());
        const QString testo = griglia->model()->index(0, c).data().toString();
        // Row 0 must have text in the column, or the fit check below would prove nothing.
        ASSERT_FALSE(testo.isEmpty());
        EXPECT_GE(intestazioni->sectionViewportPosition(c), 0);
        // Each cell must start inside the viewport and end within it: its x position, plus 2
        // pixels of margin, plus the width of the text in the grid's font.
        EXPECT_LE(intestazioni->sectionViewportPosition(c) + 2 + griglia->fontMetrics().horizontalAdvance(testo),
                  larghezza);
    }
}

// Both lists, each with three rows: sessions 1 to 3 of user 7, semaphores 10 to 30.
class Marcatura : public Liste {
protected:
    void SetUp() override {
        Liste::SetUp();
        // Three open sessions of user 7 and three occupied semaphores give both windows three rows
        // each.
        Utenti({"INSERT INTO KESTOLOG VALUES (1, '2026-12-01', '08:00:00', 7, NULL, NULL)",
                "INSERT INTO KESTOLOG VALUES (2, '2026-12-02', '09:00:00', 7, NULL, NULL)",
                "INSERT INTO KESTOLOG VALUES (3, '2026-12-03', '10:00:00', 7, NULL, NULL)"});
        Archivio({"INSERT INTO SEMAFORIF VALUES (10, 'a.dll', 'FormA', 7, 1, '2026-12-01 08:00:00')",
                  "INSERT INTO SEMAFORIF VALUES (20, 'b.dll', 'FormB', 8, 1, '2026-12-02 09:00:00')",
                  "INSERT INTO SEMAFORIF VALUES (30, 'c.dll', 'FormC', 8, 1, '2026-12-03 10:00:00')"});
    }

    struct Finestra {
        const char* nome;
        std::function<std::unique_ptr<TListaMarcabile>(TTabXForm&)> crea;
    };
    // Factories return both windows through TListaMarcabile, so each test below runs the same
    // steps on both.
    const std::vector<Finestra> finestre = {
        {"Sessioni", [](TTabXForm& m) { return std::make_unique<TSessioniForm>(nullptr, &m); }},
        {"Gestione semafori", [](TTabXForm& m) { return std::make_unique<TSemaforiForm>(nullptr, &m); }},
    };

    // F3 held down: the press, then as many repeated release and press pairs as the keyboard
    // repeats, then the real release.
    static void TieniPremutoF3(QWidget* griglia, int ripetizioni) {
        // sendEvent delivers each event directly and synchronously to the grid, without the event
        // loop.
        QKeyEvent premuto(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(griglia, &premuto);
        for (int i = 0; i < ripetizioni; ++i) {
            // The last argument marks these as autorepeat events, as the keyboard sends them while
            // F3 is held down.
            QKeyEvent rilascio(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(griglia, &rilascio);
            QKeyEvent ripetuto(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(griglia, &ripetuto);
        }
        QKeyEvent rilasciato(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(griglia, &rilasciato);
    }
};

// However long F3 is held, one press toggles the mark once.
TEST_F(Marcatura, HoldingF3TogglesOnce) {
    for (const Finestra& f : finestre) {
        // Zero repeats is a plain press and release; higher counts must still toggle the mark only
        // once.
        for (const int ripetizioni : {0, 1, 2, 3, 8}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 repeats").arg(f.nome).arg(ripetizioni).toStdString());
            const auto finestra = f.crea(Modulo());
            finestra->show();
            VaiARiga(*finestra, 1);
            const QString chiave = finestra->Righe().Chiave(1);
            // The first hold marks row 1 and the second unmarks it, whatever the number of
            // repeats.
            TieniPremutoF3(finestra->Griglia(), ripetizioni);
            EXPECT_EQ(finestra->ListaSelezionate, QStringList{chiave});
            TieniPremutoF3(finestra->Griglia(), ripetizioni);
            EXPECT_TRUE(finestra->ListaSelezionate.isEmpty());
        }
    }
}

// A double click marks the row under the pointer, whichever row was current before, and
// makes it current.
TEST_F(Marcatura, ADoubleClickMarksTheRowClicked) {
    for (const Finestra& f : finestre) {
        for (int prima = 0; prima < 3; ++prima) {
            for (int cliccata = 0; cliccata < 3; ++cliccata) {
                SCOPED_TRACE(QStringLiteral("%1, row %2 current, row %3 clicked")
                                 .arg(f.nome)
                                 .arg(prima)
                                 .arg(cliccata)
                                 .toStdString());
                const auto finestra = f.crea(Modulo());
                finestra->show();
                QTableView* griglia = finestra->Griglia();
                // The current cell is in column 2 and the click goes to column 1, so even on the
                // same row the clicked cell differs from the current one.
                griglia->setCurrentIndex(griglia->model()->index(prima, 2));
                QTest::mouseDClick(griglia->viewport(), Qt::LeftButton, {},
                                   griglia->visualRect(griglia->model()->index(cliccata, 1)).center());
                EXPECT_EQ(finestra->ListaSelezionate, QStringList{finestra->Righe().Chiave(cliccata)});
                // The clicked row becomes current, whichever row was current before.
                EXPECT_EQ(griglia->currentIndex().row(), cliccata);
            }
        }
    }
}

// ---- Many rows ----

// A loop in the database: rows numbered from da to a, each made by the statement with I in it.
QString Ciclo(int da, int a, const QString& istruzione) {
    return QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I <= %2) DO BEGIN "
                          "%3; I = I + 1; "
                          "END END")
        .arg(da)
        .arg(a)
        .arg(istruzione);
}

// More marks than one statement carries: semaphores 1000 to 9999 taken besides 10,
// 20 and 30; every one marked but the multiples of 7.
class MoltiSemafori : public Semafori {
protected:
    void SetUp() override {
        Semafori::SetUp();
        // Adds 9000 occupied semaphores of user 7, on top of 10, 20 and 30 from the base fixture.
        Archivio({Ciclo(1000, 9999,
                        "INSERT INTO SEMAFORIF VALUES (:I, 'm.dll', 'FormM', 7, 1, 'NOW')")});
    }
    // 1286 of the IDs from 1000 to 9999 are multiples of 7 (1428 up to 9999 minus 142 up to 999),
    // so 7714 IDs are marked.
    static QStringList Marche() {
        QStringList marche;
        for (int id = 1000; id <= 9999; ++id)
            if (id % 7 != 0)
                marche << QString::number(id);
        return marche;
    }
    static int MultipliDiSette() {
        int n = 0;
        for (int id = 1000; id <= 9999; ++id)
            n += id % 7 == 0;
        return n;
    }
};

TEST_F(MoltiSemafori, FreeingFreesExactlyTheMarkedOnes) {
    TSemaforiForm finestra(nullptr, &Modulo());
    finestra.ListaSelezionate = Marche();
    msg->Rispondi(Risposta::Si);
    finestra.ButtonLiberaSemafori->click();
    EXPECT_EQ(msg->Testi(), QStringList{"Liberare i semafori selezionati?"});
    // 1286 unmarked multiples plus 10, 20 and 30 give 1289 semaphores still occupied.
    EXPECT_EQ(ValoreArchivio("SELECT COUNT(*) FROM SEMAFORIF WHERE OCCUPATO=1"),
              QString::number(MultipliDiSette() + 3));
    EXPECT_EQ(
        ValoreArchivio(
            "SELECT COUNT(*) FROM SEMAFORIF WHERE OCCUPATO=1 AND ID >= 1000 AND MOD(ID, 7) = 0"),
        QString::number(MultipliDiSette()));
    EXPECT_EQ(
        ValoreArchivio("SELECT COUNT(*) FROM SEMAFORIF WHERE OCCUPATO=1 AND ID IN (10, 20, 30)"),
        "3");
    // One use of the button writes one anomaly, however many semaphores it frees.
    EXPECT_EQ(Anomalie(), "7|||Libera semafori");
    EXPECT_EQ(finestra.GridSemafori->model()->rowCount(), MultipliDiSette() + 3);
}

// One semaphore of the last statement refuses: those of the statements before it stay taken,
// and the error is shown once.
TEST_F(MoltiSemafori, AFailureInTheLastListLeavesEveryMarkTaken) {
    // 9900 is not a multiple of 7 (7 × 1414 is 9898), so it is among the marks.
    Archivio({"CREATE EXCEPTION SEMAFORO_BLOCCATO 'bloccato'",
              "CREATE TRIGGER BLOCCA_9900 FOR SEMAFORIF BEFORE UPDATE AS BEGIN "
              "IF (NEW.ID = 9900) THEN EXCEPTION SEMAFORO_BLOCCATO; END"});
    TSemaforiForm finestra(nullptr, &Modulo());
    finestra.ListaSelezionate = Marche();
    msg->Rispondi(Risposta::Si);
    finestra.ButtonLiberaSemafori->click();
    EXPECT_EQ(
        msg->Testi(),
        (QStringList{"Liberare i semafori selezionati?",
                     "Errore interno di UPDATE: impossibile liberare il semaforo selezionato. "
                     "Riprovare"}));
    // 9000 plus 3 means every marked semaphore is occupied again after the failure.
    EXPECT_EQ(ValoreArchivio("SELECT COUNT(*) FROM SEMAFORIF WHERE OCCUPATO=1"), "9003");
    EXPECT_EQ(finestra.GridSemafori->model()->rowCount(), 9003);
}

// "Occupato da" and "Funzione" for many semaphores read the same whether the call log has an
// index on the window identifier (looked up one by one) or not (one reading of the log).
// Window i of 1000..7999 is logged unless a multiple of 5, in session 4 + i % 4: D'ANGELO's
// closed one, VERDI's open one, a closed one of a user no longer there, one not in KESTOLOG.
TEST_F(MoltiSemafori, TheHolderReadsTheSameWithAndWithoutTheCallLogIndex) {
    Archivio({"UPDATE SEMAFORIF SET OCCUPATO=0 WHERE ID >= 8000"});
    // Window i is logged in session 4 + i % 4. For 1001: 1001 % 5 is 1 so it is logged, and 1001 %
    // 4 is 1 so it goes to session 5, user 8's open session, giving user 8's name and the function
    // "F1001".
    Utenti(
        {"INSERT INTO KESTOLOG VALUES (4, '2026-12-04', '11:00:00', 7, '2026-12-04', '12:00:00')",
         "INSERT INTO KESTOLOG VALUES (5, '2026-12-05', '12:00:00', 8, NULL, NULL)",
         "INSERT INTO KESTOLOG VALUES (6, '2026-12-05', '12:00:00', 55, '2026-12-06', NULL)",
         Ciclo(1000, 7999,
               "IF (MOD(I, 5) <> 0) THEN INSERT INTO KESTOLOGFUNZ (CODICESESSIONE, "
               "FUNZIONECHIAMATA, IDFINESTRA) "
               "VALUES (4 + MOD(:I, 4), 'F' || :I, :I)"),
         // Launches of windows that hold no semaphore.
         Ciclo(8000, 9999,
               "INSERT INTO KESTOLOGFUNZ (CODICESESSIONE, FUNZIONECHIAMATA, IDFINESTRA) VALUES (5, "
               "'G', :I)")});
    // Each call opens a new window and lists every row as key=holder|function, so two readings can
    // be compared as a whole.
    const auto detentori = [&] {
        TSemaforiForm finestra(nullptr, &Modulo());
        const QStringList utente = Colonna(finestra, 6), funzione = Colonna(finestra, 7);
        QStringList righe;
        for (int r = 0; r < finestra.GridSemafori->model()->rowCount(); ++r)
            righe << finestra.Righe().Chiave(r) + "=" + utente.value(r) + "|" + funzione.value(r);
        return righe;
    };
    const QStringList senzaIndice = detentori();
    ASSERT_EQ(senzaIndice.size(), 7003);
    // Indexed by id % 4: session 4 is user 7's closed one, 5 is user 8's open one, 6 is closed for
    // user 55, who has no name, and 7 is not in KESTOLOG at all.
    const QString nomi[] = {"D'ANGELO (sessione chiusa)", "VERDI", " (sessione chiusa)", ""};
    // Samples every 37th ID. Multiples of 5 were never logged, so their holder and function are
    // both empty, as for 1000, which reads "1000=|".
    for (int id = 1000; id <= 7999; id += 37) {
        const QString atteso =
            id % 5 == 0 ? QString("|") : nomi[id % 4] + "|F" + QString::number(id);
        EXPECT_TRUE(senzaIndice.contains(QString::number(id) + "=" + atteso)) << id;
    }
    EXPECT_TRUE(senzaIndice.contains("30=|"));

    fb::TDatabase utenti;
    prova::ImpostaParametriApertura(utenti, installazione.FileUtenti());
    // The module is dropped before the second connection opens, and the index is then added on
    // that connection.
    modulo_.reset();
    utenti.Open();
    // Exactly one index is missing and added; the test relies on it being the one the test comment
    // describes.
    ASSERT_EQ(AggiungiIndiciMancanti(utenti).size(), 1);
    utenti.Close();
    EXPECT_EQ(detentori(), senzaIndice);
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
}

// With the call log's index, a long list reads the holders of its first rows as it opens and
// those of other rows once they come into view; rows never shown are never looked up.
TEST_F(MoltiSemafori, WithTheIndexTheHoldersOfRowsFarDownAreReadAsTheyComeIntoView) {
    Utenti({"INSERT INTO KESTOLOG VALUES (5, '2026-12-05', '12:00:00', 8, NULL, NULL)",
            Ciclo(1000, 9999,
                  "INSERT INTO KESTOLOGFUNZ (CODICESESSIONE, FUNZIONECHIAMATA, IDFINESTRA) "
                  "VALUES (5, 'F' || :I, :I)")});
    {
        // The inner block ends the connection used to add the index before the window opens.
        fb::TDatabase utenti;
        prova::ImpostaParametriApertura(utenti, installazione.FileUtenti());
        utenti.Open();
        ASSERT_EQ(AggiungiIndiciMancanti(utenti).size(), 1);
    }
    // Sets the static threshold to 100 for this test only; the destructor restores the old value
    // even if an ASSERT leaves the test early.
    struct Soglia {
        int prima = TSemaforiForm::DetentoriAllApertura;
        Soglia() { TSemaforiForm::DetentoriAllApertura = 100; }
        ~Soglia() { TSemaforiForm::DetentoriAllApertura = prima; }
    } soglia;
    TSemaforiForm finestra(nullptr, &Modulo());
    finestra.show();
    QApplication::processEvents();
    const QAbstractItemModel* m = finestra.GridSemafori->model();
    // Newest first: window 9999 on row 0, window 1000 on row 8999.
    const auto detentore = [m](int riga) {
        return m->index(riga, 6).data().toString() + "|" + m->index(riga, 7).data().toString();
    };
    // Row 8999 holds window 1000, and the three fixture semaphores follow it on rows 9000 to 9002.
    ASSERT_EQ(m->index(8999, 0).data().toString(), "1000");
    // Row 0 is among the first 100 rows, so its holder is read as the window opens.
    EXPECT_EQ(detentore(0), "VERDI|F9999");
    // Row 8999 was not in view, so nothing was read for it yet.
    EXPECT_EQ(detentore(8999), "|");

    // Scrolling brings the last rows into view, and processing events lets their holders be read.
    finestra.GridSemafori->scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(detentore(8999), "VERDI|F1000");
    // Row 4500 was never in view, so its holder is still unread.
    EXPECT_EQ(detentore(4500), "|");
    EXPECT_TRUE(msg->Testi().isEmpty()) << msg->Testi().join('|').toStdString();
}

// Sessions 1000 to 9999 of user 7 open besides 1 to 3; all but the multiples of 7 marked.
class MolteSessioni : public Sessioni {
protected:
    void SetUp() override {
        Sessioni::SetUp();
        // Adds 9000 open sessions of user 7 to sessions 1 to 3, giving 9003 open sessions for that
        // user.
        Utenti(
            {Ciclo(1000, 9999,
                   "INSERT INTO KESTOLOG VALUES (:I, '2026-12-01', '08:00:00', 7, NULL, NULL)")});
    }
    QString Aperte7() {
        return ValoreUtenti(
            "SELECT COUNT(*) FROM KESTOLOG WHERE CODICEUTENTE=7 AND DATACHIUSURA IS NULL");
    }
};

TEST_F(MolteSessioni, ClosingManyClosesExactlyTheMarkedOnesAllOrNothing) {
    // 9900 is not a multiple of 7, so the trigger hits a marked session.
    Utenti({"CREATE EXCEPTION SESSIONE_BLOCCATA 'bloccata'",
            "CREATE TRIGGER BLOCCA_9900 FOR KESTOLOG BEFORE UPDATE AS BEGIN "
            "IF (NEW.CODICESESSIONE = 9900) THEN EXCEPTION SESSIONE_BLOCCATA; END"});
    TSessioniForm finestra(nullptr, &Modulo());
    QStringList marche;
    int multipli = 0;
    // 7714 codes end up marked and 1286 are counted as multiples of 7.
    for (int codice = 1000; codice <= 9999; ++codice) {
        if (codice % 7 != 0)
            marche << QString::number(codice);
        else
            ++multipli;
    }
    finestra.ListaSelezionate = marche;
    msg->Rispondi(Risposta::Si);
    finestra.ButtonChiudiSel->click();
    EXPECT_EQ(msg->Testi().value(1),
              "Errore interno di UPDATE: impossibile chiudere le sessioni selezionate. Riprovare");
    // 9000 plus sessions 1 to 3: nothing closed at all.
    EXPECT_EQ(Aperte7(), "9003") << "a failure in the last statement closes nothing";

    // Without the one that refuses, the others all close.
    finestra.ListaSelezionate.removeAll("9900");
    msg->Svuota();
    msg->Rispondi(Risposta::Si);
    finestra.ButtonChiudiSel->click();
    EXPECT_EQ(msg->Testi(), QStringList{"Effettuare la chiusura delle sessioni selezionate?"});
    // 1286 multiples, plus 9900, plus sessions 1 to 3 makes 1290 open sessions, which is multipli
    // + 4.
    EXPECT_EQ(Aperte7(), QString::number(multipli + 4));
    // Among codes from 1000 up, only the multiples of 7 and 9900 are still open: 1287.
    EXPECT_EQ(ValoreUtenti("SELECT COUNT(*) FROM KESTOLOG WHERE DATACHIUSURA IS NULL AND "
                           "CODICESESSIONE >= 1000 AND "
                           "(MOD(CODICESESSIONE, 7) = 0 OR CODICESESSIONE = 9900)"),
              QString::number(multipli + 1));
    // All 7713 closed sessions share one closing moment.
    EXPECT_EQ(
        ValoreUtenti(
            "SELECT COUNT(DISTINCT CAST(DATACHIUSURA AS VARCHAR(10)) || ORACHIUSURA) FROM KESTOLOG "
            "WHERE DATACHIUSURA IS NOT NULL AND CODICESESSIONE >= 1000"),
        "1");
    EXPECT_EQ(finestra.GridSessioni->model()->rowCount(), multipli + 4);
}

// Marks given to the list directly, not through the grid, are what the next painting shows.
TEST_F(Sessioni, MarksSetOnTheListArePaintedAtTheNextPainting) {
    TSessioniForm finestra(nullptr, &Modulo());
    finestra.show();
    QTableView* griglia = finestra.GridSessioni;
    // Each call grabs a new image and checks, for each of the three rows, whether its background
    // has the marking colour.
    const auto marcate = [&] {
        const QImage immagine = griglia->viewport()->grab().toImage();
        QList<bool> righe;
        for (int r = 0; r < 3; ++r) {
            const QRect cella = griglia->visualRect(griglia->model()->index(r, 0));
            righe << (immagine.pixelColor(cella.right() - 2, cella.bottom() - 1) ==
                      griglia->palette().color(QPalette::Highlight));
        }
        return righe;
    };
    // Primo and terzo keep the keys of rows 0 and 2 while the list is changed directly.
    const QString primo = finestra.Righe().Chiave(0), terzo = finestra.Righe().Chiave(2);
    EXPECT_EQ(marcate(), (QList<bool>{false, false, false}));
    // The list is assigned without going through the grid; the next grab must already show row 2
    // marked.
    finestra.ListaSelezionate = QStringList{terzo};
    EXPECT_EQ(marcate(), (QList<bool>{false, false, true}));
    finestra.ListaSelezionate << primo;
    EXPECT_EQ(marcate(), (QList<bool>{true, false, true}));
    finestra.ListaSelezionate.removeAll(terzo);
    EXPECT_EQ(marcate(), (QList<bool>{true, false, false}));
    finestra.ListaSelezionate.clear();
    EXPECT_EQ(marcate(), (QList<bool>{false, false, false}));
    // Mark all from the button paints all three rows, the same way the direct edits were painted.
    finestra.ButtonSel->click();
    EXPECT_EQ(marcate(), (QList<bool>{true, true, true}));
}

} // namespace
