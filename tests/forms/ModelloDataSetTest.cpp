/*
 * Tests TModelloDataSet, the Qt item model that puts a dataset's rows in a QTableView, by driving
 * real views as a user would. Griglia, Anagrafica and GrigliaClifor build a grid over an in-memory
 * dataset, a typed in-memory dataset whose posts can be made to fail, or a database table, and
 * ScriviNellaCella types into a cell through its editor. The tests check that typing goes through
 * the dataset's edit cycle and that numbers and dates are read and shown the Italian way. They
 * check that values a column cannot hold are refused with a warning, captured by
 * MessaggiInstallati, without disturbing any edit. They also cover rows kept in step between view
 * and dataset, rows read as the grid scrolls, and re-reads that keep the view's state and signal
 * only the rows that changed.
 */
#include "fb/Database.h"
#include "fb/Errore.h"
#include "fb/Transazione.h"
#include "fixture/DatabaseDiProva.h"
#include "fixture/MessaggiRegistrati.h"
#include "forms/ModelloDataSet.h"
#include "piattaforma/Errori.h"

#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Types into a cell as a user does: F2 opens the editor, Enter ends it. Gives the text the
// editor started with.
QString ScriviNellaCella(QTableView& vista, const QModelIndex& cella, const QString& testo) {
    // F2 edits the view's current index, so the cell is made current first.
    vista.setFocus();
    vista.setCurrentIndex(cella);
    QTest::keyClick(&vista, Qt::Key_F2);
    // The editor of an earlier cell may still wait for its deletion, hidden.
    QLineEdit* editore = nullptr;
    // The last visible QLineEdit found is the one taken.
    for (QLineEdit* aperto : vista.viewport()->findChildren<QLineEdit*>())
        if (aperto->isVisible())
            editore = aperto;
    if (editore == nullptr) {
        ADD_FAILURE() << "no editor opened";
        return {};
    }
    // Read before the select-all, so the caller sees what the editor showed on opening, such as
    // "7500,50" for a FIDO of 7500.5.
    const QString iniziale = editore->text();
    // Selecting all makes the typed text replace the old value rather than join it.
    QTest::keyClick(editore, Qt::Key_A, Qt::ControlModifier);
    // The text survives the Latin-1 round trip only if every character is Latin-1: "nuovo" goes by
    // key clicks, while "Müller €" or "北京" comes back changed and goes by the input method.
    if (QString::fromLatin1(testo.toLatin1()) == testo) {
        QTest::keyClicks(editore, testo);
    } else {
        // Key clicks carry Latin-1 only: other scripts come, as they do for users, from an
        // input method committing the text.
        QInputMethodEvent composto;
        composto.setCommitString(testo);
        QCoreApplication::sendEvent(editore, &composto);
    }
    // Return commits the editor's text to the model and closes it.
    QTest::keyClick(editore, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits a queued call later
    return iniziale;
}

// Three rows "uno", "due", "tre" in NOME, with N left empty, in a view given the model by plain
// setModel rather than CollegaVista.
struct Griglia {
    Griglia() {
        dataset.Open();
        for (const char* nome : {"uno", "due", "tre"}) {
            dataset.Append();
            // Field 0 is NOME; N stays unset, which later reads back as an empty string.
            dataset.Fields(0).SetAsString(QString::fromLatin1(nome));
            dataset.Post();
        }
        vista.setModel(&modello);
        vista.resize(400, 300);
        // Shown so the view lays out its cells and can open editors on them.
        vista.show();
    }
    void Scrivi(int riga, const QString& testo) { ScriviNellaCella(vista, modello.index(riga, 0), testo); }
    QString Cella(int riga) { return modello.data(modello.index(riga, 0)).toString(); }

    // NOME holds at most 20 characters.
    fb::TDataSetMemoria dataset{{{"NOME", fb::TGenere::Testo, 20}, {"N", fb::TGenere::Intero, 0}}};
    // Declared after the dataset, so it is built after it and destroyed before it; the view, last,
    // goes first of all.
    TModelloDataSet modello{dataset};
    QTableView vista;
};

TEST(ModelloDataSet, TypingInACellEditsThatRowThroughTheDataSet) {
    Griglia g;
    EXPECT_EQ(g.modello.headerData(0, Qt::Horizontal).toString(), "NOME");
    g.Scrivi(1, "nuovo");
    // Typing moved the dataset to the edited row and left the change unposted.
    EXPECT_EQ(g.dataset.RecNo(), 1);
    EXPECT_EQ(g.dataset.State(), fb::TDataSet::Modifica);
    EXPECT_EQ(g.Cella(1), "nuovo");
    // Post, close and reopen prove the value reached the dataset and is not held by the model
    // alone.
    g.dataset.Post();
    g.dataset.Close();
    g.dataset.Open();
    EXPECT_EQ(g.modello.rowCount(), 3);
    EXPECT_EQ(g.Cella(1), "nuovo");
}

TEST(ModelloDataSet, ARefusedEditLeavesTheCellAndAWrongValueIsReported) {
    MessaggiInstallati msg;
    Griglia g;
    // Throwing EAbort from BeforeEdit vetoes the edit of row 0 only.
    g.dataset.BeforeEdit = [](fb::TDataSet& ds) {
        if (ds.RecNo() == 0)
            throw piattaforma::EAbort();
    };
    g.Scrivi(0, "rifiutato");
    EXPECT_EQ(g.Cella(0), "uno");
    EXPECT_EQ(g.dataset.State(), fb::TDataSet::Consultazione);
    EXPECT_TRUE(msg->Testi().isEmpty()) << "the silent abort says nothing";

    // Column 1 is the integer N, so "dodici" cannot be read as a number: setData refuses it and
    // one warning is shown.
    g.vista.setCurrentIndex(g.modello.index(2, 1));
    EXPECT_FALSE(g.modello.setData(g.modello.index(2, 1), "dodici"));
    EXPECT_EQ(msg->Testi().size(), 1);
    EXPECT_EQ(g.modello.data(g.modello.index(2, 1)).toString(), "");
}

TEST(ModelloDataSet, RowsAddedAndTakenAwayReachTheGrid) {
    Griglia g;
    // An appended row shows at once as a fourth row; Cancel takes it away again.
    g.dataset.Append();
    EXPECT_EQ(g.modello.rowCount(), 4);
    g.dataset.Cancel();
    EXPECT_EQ(g.modello.rowCount(), 3);
    g.dataset.First();
    // Deleting the first row moves "due" up to row 0.
    g.dataset.Delete();
    EXPECT_EQ(g.modello.rowCount(), 2);
    EXPECT_EQ(g.Cella(0), "due");
    g.dataset.Close();
    // A closed dataset gives the grid no rows.
    EXPECT_EQ(g.modello.rowCount(), 0);
}

// A dataset whose posts can be refused, as a lost lock or a row another user changed is.
class DataSetRifiutabile : public fb::TDataSetMemoria {
public:
    using TDataSetMemoria::TDataSetMemoria;
    // While true, every row write throws, so Post fails and the dataset stays in its edit.
    bool RifiutaScrittura = false;

protected:
    // Called with the state and the old and new row; throwing here stops the write before the
    // memory dataset stores it.
    void ScriviRiga(Stato stato, const Riga& vecchia, const Riga& nuova) override {
        if (RifiutaScrittura)
            throw fb::EErroreDB(QStringLiteral("lock conflict on no wait transaction"));
        TDataSetMemoria::ScriviRiga(stato, vecchia, nuova);
    }
};

// Column numbers in the order of Anagrafica's field definitions.
enum Colonna { CODICE, CITTA, N, FIDO, DAL };

// Customers in a grid bound to their dataset, as a library's editing window has them.
struct Anagrafica {
    explicit Anagrafica(int righe = 3) {
        // Counts each edit the dataset starts; reset to zero once setup is done, so only the
        // tests' own edits count.
        dataset.BeforeEdit = [this](fb::TDataSet&) { ++modificheIniziate; };
        dataset.Open();
        for (int i = 0; i < righe; ++i) {
            dataset.Append();
            dataset.Fields(CODICE).SetAsInteger(i + 1);
            dataset.Fields(CITTA).SetAsString(QStringLiteral("Città %1").arg(i + 1));
            dataset.Fields(N).SetAsInteger(10);
            dataset.Fields(FIDO).SetAsString(QStringLiteral("7500.5"));
            dataset.Fields(DAL).SetValue(QDate(2026, 2, 1));
            dataset.Post();
        }
        modificheIniziate = 0;
        // Gives the view this model, as the bound-view test checks, and keeps the view's current
        // row and the dataset's record together.
        modello.CollegaVista(vista);
        vista.resize(600, 300);
        vista.show();
    }
    QModelIndex Cella(int riga, Colonna colonna) const { return modello.index(riga, colonna); }
    QString Testo(int riga, Colonna colonna) const { return Cella(riga, colonna).data().toString(); }
    QString Scrivi(int riga, Colonna colonna, const QString& testo) {
        return ScriviNellaCella(vista, Cella(riga, colonna), testo);
    }

    // The numbers after each kind fix the limits the tests expect: 2 bytes give N its -32.768 to
    // 32.767, FIDO's 2 and 15 give 2 decimals and 13 digits before the comma, CITTA holds 30
    // characters.
    DataSetRifiutabile dataset{{{"CODICE", fb::TGenere::Intero, 0, 4},
                                {"CITTA", fb::TGenere::Testo, 30},
                                {"N", fb::TGenere::Intero, 0, 2},
                                {"FIDO", fb::TGenere::Decimale, 0, 8, 2, 15},
                                {"DAL", fb::TGenere::Data}}};
    TModelloDataSet modello{dataset};
    QTableView vista;
    // Counted by the BeforeEdit set in the constructor.
    int modificheIniziate = 0;
};

TEST(ModelloDataSet, NumbersAndDatesAreShownAndTypedTheItalianWay) {
    Anagrafica a;
    // 7500.5 is shown with dots for thousands, a comma for decimals, and the two decimals of the
    // column.
    EXPECT_EQ(a.Testo(0, FIDO), "7.500,50");
    EXPECT_EQ(a.Testo(0, DAL), "01/02/2026");
    // Numbers sit on the right of their cell.
    EXPECT_EQ(a.Cella(0, FIDO).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);

    // The editor starts without the thousands dots; what is typed is read the Italian way.
    EXPECT_EQ(a.Scrivi(1, FIDO, "12.345,6"), "7500,50");
    // The dataset keeps the decimal as text with a dot: "12.345,6" becomes "12345.6".
    EXPECT_EQ(a.dataset.Valore(1, FIDO), QVariant("12345.6"));
    EXPECT_EQ(a.Testo(1, FIDO), "12.345,60");
    // A dot followed by two digits is read here as the decimal point, giving 7500.25.
    a.Scrivi(1, FIDO, "7500.25");
    EXPECT_EQ(a.dataset.Valore(1, FIDO), QVariant("7500.25"));

    // A two-digit year typed day-first is expected to come back as the current year in full.
    const int anno = QDate::currentDate().year();
    a.Scrivi(1, DAL, QStringLiteral("3/4/%1").arg(anno % 100, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(a.dataset.Valore(1, DAL), QVariant(QDate(anno, 4, 3)));
    EXPECT_EQ(a.Testo(1, DAL), QStringLiteral("03/04/%1").arg(anno));
    // Both cells of row 1 were typed while the dataset stayed in its edit, so BeforeEdit ran once.
    EXPECT_EQ(a.modificheIniziate, 1) << "one edit of row 1 for all its cells";
}

TEST(ModelloDataSet, AValueTheColumnCannotHoldIsRefusedWithoutStartingAnEdit) {
    // Each case breaks one limit: 31 characters in a 30-character CITTA, 40000 in 2 bytes, a
    // decimal in an integer, three decimals where two are allowed, 14 digits before the comma
    // where 13 are, and a day the month lacks.
    struct Caso {
        Colonna colonna;
        const char* testo;
        const char* avviso;
    } const casi[] = {
        {CITTA, "Sant'Ambrogio di Valpolicella 1",
         "Il testo supera la lunghezza massima del campo CITTA (30 caratteri)"},
        {N, "40000", "Valore fuori dai limiti del campo N: 40000 (ammessi da -32.768 a 32.767)"},
        {N, "1,5", "Il campo N non ammette decimali: 1,5"},
        {FIDO, "abc", "Valore non valido per il campo FIDO: abc (è atteso un numero, come 7.500,50)"},
        {FIDO, "1,234", "Il campo FIDO ammette al massimo 2 decimali: 1,234"},
        {FIDO, "10.000.000.000.000",
         "Valore fuori dai limiti del campo FIDO: 10.000.000.000.000 (al massimo 13 cifre prima della virgola)"},
        {DAL, "31/02/2026", "Valore non valido per il campo DAL: 31/02/2026 (è attesa una data, come 31/12/2026)"},
    };
    // A fresh message capture and grid per case, so counts and values start the same each time.
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.testo);
        const QString testo = QString::fromUtf8(caso.testo);
        MessaggiInstallati msg;
        Anagrafica a;
        // Saved to prove the refused text leaves both rows as they were.
        const QVariant prima1 = a.dataset.Valore(1, caso.colonna);
        const QVariant prima2 = a.dataset.Valore(2, caso.colonna);

        // Nothing being edited: no edit starts, so no lock is taken either.
        a.Scrivi(2, caso.colonna, testo);
        // Exactly one warning, with the exact wording, of the Avviso kind.
        EXPECT_EQ(msg->Testi(), QStringList{QString::fromUtf8(caso.avviso)});
        EXPECT_EQ(msg->Mostrati.at(0).tipo, piattaforma::TipoMessaggio::Avviso);
        EXPECT_EQ(a.dataset.Valore(2, caso.colonna), prima2);
        EXPECT_EQ(a.dataset.State(), fb::TDataSet::Consultazione);
        EXPECT_EQ(a.modificheIniziate, 0);

        // An edit under way stays as it was, on its row and not posted, whichever row the
        // refused value was meant for.
        msg->Svuota();
        // A valid change to CODICE puts row 1 in edit.
        a.Scrivi(1, CODICE, "33");
        // Called on the model directly, as the editor's commit would be, once for the edited row
        // and once for another.
        EXPECT_FALSE(a.modello.setData(a.Cella(1, caso.colonna), testo));
        EXPECT_FALSE(a.modello.setData(a.Cella(2, caso.colonna), testo));
        // One warning per refused call.
        EXPECT_EQ(msg->Testi().size(), 2);
        EXPECT_EQ(a.dataset.RecNo(), 1);
        EXPECT_EQ(a.dataset.State(), fb::TDataSet::Modifica);
        EXPECT_EQ(a.dataset.Valore(1, CODICE), QVariant(qint64(33)));
        EXPECT_EQ(a.dataset.Valore(1, caso.colonna), prima1);
        EXPECT_EQ(a.dataset.Valore(2, caso.colonna), prima2);
    }
}

TEST(ModelloDataSet, TheSameValueTypedAgainStartsNoEdit) {
    MessaggiInstallati msg;
    Anagrafica a;
    // "7.500,5" and "1/2/2026" read as the values already stored, so the comparison is by value,
    // not by text, and no edit begins.
    a.Scrivi(0, FIDO, "7.500,5");
    a.Scrivi(0, DAL, "1/2/2026");
    EXPECT_EQ(a.dataset.State(), fb::TDataSet::Consultazione);
    EXPECT_EQ(a.modificheIniziate, 0);
    EXPECT_TRUE(msg->Testi().isEmpty());
}

TEST(ModelloDataSet, TheBoundViewAndTheDataSetStayOnOneRow) {
    MessaggiInstallati msg;
    Anagrafica a;
    EXPECT_EQ(a.vista.model(), &a.modello);
    // Setup ended on the last row appended, row 2, and the bound view starts there.
    EXPECT_EQ(a.vista.currentIndex(), a.Cella(2, CODICE)) << "the view starts on the dataset's row";

    // Moving the dataset moves the view.
    a.dataset.First();
    EXPECT_EQ(a.vista.currentIndex(), a.Cella(0, CODICE));
    // Moving the view moves the dataset.
    a.vista.setCurrentIndex(a.Cella(1, FIDO));
    EXPECT_EQ(a.dataset.RecNo(), 1);
    a.dataset.Next();
    EXPECT_EQ(a.vista.currentIndex(), a.Cella(2, FIDO)) << "the user's column is kept";

    // A move the dataset refuses puts the view back on the dataset's row.
    a.Scrivi(2, CITTA, "Parma");
    a.dataset.RifiutaScrittura = true;
    // Clicking row 0 makes the dataset try to leave row 2; the failed post keeps it there, still
    // editing, and the error's text is shown.
    QTest::mouseClick(a.vista.viewport(), Qt::LeftButton, {}, a.vista.visualRect(a.Cella(0, FIDO)).center());
    EXPECT_EQ(a.dataset.RecNo(), 2);
    EXPECT_EQ(a.dataset.State(), fb::TDataSet::Modifica);
    EXPECT_EQ(msg->Testi(), QStringList{"lock conflict on no wait transaction"});
    // The view goes back to the dataset's row only once pending events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(a.vista.currentIndex().row(), 2);
}

TEST(ModelloDataSet, ARereadKeepsTheColumnWidthsTheCurrentCellAndTheScroll) {
    // Enough rows that row 150 lies well below the first screen.
    Anagrafica a(200);
    a.vista.setColumnWidth(CITTA, 321);
    a.vista.setCurrentIndex(a.Cella(150, FIDO));
    a.vista.scrollTo(a.Cella(150, FIDO), QAbstractItemView::PositionAtCenter);
    const int scorrimento = a.vista.verticalScrollBar()->value();
    // Guards the premise: the view did scroll and the dataset followed the current cell.
    ASSERT_GT(scorrimento, 0);
    ASSERT_EQ(a.dataset.RecNo(), 150);

    // As the record services save, cancel and refresh: close, open, back to the bookmark.
    const fb::TBookmark segnalibro = a.dataset.GetBookmark();
    // Close leaves the model with no rows, yet widths, current cell and scroll must come back
    // after the reopen.
    a.dataset.Close();
    a.dataset.Open();
    a.dataset.GotoBookmark(segnalibro);
    // Lets any queued restoring of the view run before the checks.
    QCoreApplication::processEvents();

    EXPECT_EQ(a.modello.rowCount(), 200);
    EXPECT_EQ(a.vista.columnWidth(CITTA), 321);
    EXPECT_EQ(a.vista.currentIndex(), a.Cella(150, FIDO));
    EXPECT_EQ(a.vista.verticalScrollBar()->value(), scorrimento);
}

// The limits as a real table gives them: the bytes of its integers, the characters of its
// texts, the declared precision of its decimals.
TEST(ModelloDataSet, TheLimitsOfADatabaseTableAreTheColumnsOwn) {
    prova::CartellaProva cartella;
    fb::TDatabase db;
    prova::CreaDatabaseVuoto(db, cartella.File("limiti.fdb"));
    fb::TTransazione tr(&db);
    db.SetDefaultTransaction(&tr);
    // Each statement is committed at once, so the table exists and holds its row before it is
    // opened.
    const auto esegui = [&](const QString& istruzione) {
        fb::TQuery q(&db, &tr);
        q.SQL.Add(istruzione);
        q.ExecSQL();
        tr.Commit();
    };
    esegui("CREATE TABLE CLIFOR (CODICE INTEGER NOT NULL PRIMARY KEY, CITTA VARCHAR(30), N SMALLINT, "
           "FIDO NUMERIC(15,2), SCONTO NUMERIC(4,1), DAL DATE)");
    esegui("INSERT INTO CLIFOR VALUES (1, 'Roma', 1, 7500.5, 12.5, '2026-02-01')");

    fb::TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIFOR");
    tabella.Open();
    struct Attesa {
        int byte, scala, precisione;
    };
    // Byte, Scala and Precisione for CODICE, CITTA, N, FIDO, SCONTO, DAL in order; FIDO's 18 is
    // what 8 bytes can hold, not the declared 15.
    const Attesa attese[] = {{4, 0, 0}, {0, 0, 0}, {2, 0, 0}, {8, 2, 18}, {2, 1, 4}, {0, 0, 0}};
    for (int i = 0; i < tabella.FieldCount(); ++i) {
        const fb::TDefinizioneCampo& campo = tabella.FieldDefs()[static_cast<size_t>(i)];
        EXPECT_EQ(campo.Byte, attese[i].byte) << qPrintable(campo.Nome);
        EXPECT_EQ(campo.Scala, attese[i].scala) << qPrintable(campo.Nome);
        EXPECT_EQ(campo.Precisione, attese[i].precisione) << qPrintable(campo.Nome);
        // Each field knows the table and column it comes from.
        EXPECT_EQ(campo.Tabella, "CLIFOR");
        EXPECT_EQ(campo.Colonna, campo.Nome);
    }
    // CITTA's length comes from VARCHAR(30).
    EXPECT_EQ(tabella.FieldDefs()[1].Dimensione, 30);

    MessaggiInstallati msg;
    // A model with no view: setData and data are called on it directly.
    TModelloDataSet modello(tabella);
    EXPECT_EQ(modello.data(modello.index(0, 3)).toString(), "7.500,50");
    // SCONTO has one decimal, so 12.5 shows as "12,5".
    EXPECT_EQ(modello.data(modello.index(0, 4)).toString(), "12,5");
    // 32768 is one past N's maximum; SCONTO's NUMERIC(4,1) leaves 3 digits before the comma, so
    // 1000 is too big.
    struct Rifiutato {
        int colonna;
        const char* testo;
        const char* avviso;
    } const rifiutati[] = {
        {1, "Sant'Ambrogio di Valpolicella 1", "Il testo supera la lunghezza massima del campo CITTA (30 caratteri)"},
        {2, "32768", "Valore fuori dai limiti del campo N: 32768 (ammessi da -32.768 a 32.767)"},
        // The storage would take it: the declared precision does not.
        {3, "10.000.000.000.000",
         "Valore fuori dai limiti del campo FIDO: 10.000.000.000.000 (al massimo 13 cifre prima della virgola)"},
        {4, "1.000", "Valore fuori dai limiti del campo SCONTO: 1.000 (al massimo 3 cifre prima della virgola)"},
    };
    for (const Rifiutato& caso : rifiutati) {
        msg->Svuota();
        EXPECT_FALSE(modello.setData(modello.index(0, caso.colonna), QString::fromUtf8(caso.testo)));
        EXPECT_EQ(msg->Testi(), QStringList{QString::fromUtf8(caso.avviso)});
    }
    // No refused value started an edit.
    EXPECT_EQ(tabella.State(), fb::TDataSet::Consultazione);

    msg->Svuota();
    // The largest value FIDO's declared 15 digits allow: 13 before the comma and 2 after.
    EXPECT_TRUE(modello.setData(modello.index(0, 3), "9.999.999.999.999,99"));
    EXPECT_TRUE(modello.setData(modello.index(0, 5), "3/4/2025"));
    // Post, commit and reopen, so the checks below read the values back from the database.
    tabella.Post();
    tr.Commit();
    tabella.Close();
    tabella.Open();
    EXPECT_EQ(modello.data(modello.index(0, 3)).toString(), "9.999.999.999.999,99");
    EXPECT_EQ(modello.data(modello.index(0, 5)).toString(), "03/04/2025");
    EXPECT_TRUE(msg->Testi().isEmpty());
}

// A grid over a big table reads its rows as it scrolls to them, each once.
// The table CLIFOR of that database in a grid bound to it, shown.
struct GrigliaClifor {
    // Opens the table and binds the view; processEvents lets the view lay out and read its first
    // rows.
    explicit GrigliaClifor(fb::TDatabase& db) : tabella(&db) {
        tabella.TableName = QStringLiteral("CLIFOR");
        tabella.Open();
        modello.CollegaVista(vista);
        vista.resize(400, 300);
        vista.show();
        QCoreApplication::processEvents();
    }
    // Declared before the model that uses it, and so built before it and destroyed after it.
    fb::TIBTable tabella;
    TModelloDataSet modello{tabella};
    QTableView vista;
};

TEST(ModelloDataSet, AGridReadsTheRowsOfABigTableAsItScrolls) {
    prova::CartellaProva cartella;
    fb::TDatabase db;
    prova::CreaDatabaseVuoto(db, cartella.File("grande.fdb"));
    fb::TTransazione tr(&db);
    db.SetDefaultTransaction(&tr);
    // The second statement inserts 2000 customers, code i named "Cliente i", in one server-side
    // block.
    for (const char* istruzione :
         {"CREATE TABLE CLIFOR (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30))",
          "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
          "INSERT INTO CLIFOR VALUES (:I, 'Cliente ' || :I); I = I + 1; END END"}) {
        fb::TQuery q(&db, &tr);
        q.SQL.Add(QString::fromLatin1(istruzione));
        q.ExecSQL();
        tr.Commit();
    }
    GrigliaClifor g(db);
    fb::TIBTable& tabella = g.tabella;
    TModelloDataSet& modello = g.modello;
    QTableView& vista = g.vista;
    // Only part of the table is read at first.
    const int prime = modello.rowCount();
    EXPECT_GT(prime, 0);
    EXPECT_LT(prime, 2000);
    EXPECT_TRUE(modello.canFetchMore({}));

    // Each scroll to the bottom lets the view ask the model for more rows; 20 rounds bound the
    // loop if reading stalls.
    for (int giro = 0; giro < 20 && modello.canFetchMore({}); ++giro) {
        vista.scrollToBottom();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(modello.rowCount(), 2000);
    EXPECT_FALSE(modello.canFetchMore({}));
    // Rows on both sides of the first batch's edge, and the last: row r holds "Cliente r+1".
    for (int riga : {0, prime - 1, prime, 1999})
        EXPECT_EQ(modello.data(modello.index(riga, 1)).toString(),
                  QStringLiteral("Cliente %1").arg(riga + 1));
    // Chosen in the grid, a row read late is the dataset's current one.
    vista.setCurrentIndex(modello.index(1500, 1));
    // Row 1500 is code 1501.
    EXPECT_EQ(tabella.Fields(0).AsInteger(), 1501);

    // Ctrl+End reads what is left and goes to the table's last row.
    tabella.Close();
    tabella.Open();
    QCoreApplication::processEvents();
    ASSERT_LT(modello.rowCount(), 2000);
    vista.setFocus();
    // Ctrl+End must read all remaining rows to reach the last one.
    QTest::keyClick(&vista, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(modello.rowCount(), 2000);
    EXPECT_EQ(vista.currentIndex().row(), 1999);
    EXPECT_EQ(tabella.Fields(0).AsInteger(), 2000);
}

// A save or refresh reads the rows again in place: the grid hears only of the rows whose
// values differ (another user's change, rows moved up by a deletion), keeps the others, and
// ends up showing what a full re-read shows.
TEST(ModelloDataSet, AReadInPlaceTellsTheGridOnlyOfTheRowsThatChanged) {
    prova::CartellaProva cartella;
    const QString nome = cartella.File("rilettura.fdb");
    fb::TDatabase db;
    prova::CreaDatabaseVuoto(db, nome);
    fb::TTransazione tr(&db);
    db.SetDefaultTransaction(&tr);
    // A second connection with its own transaction plays the other user.
    fb::TDatabase altro;
    prova::ImpostaParametriApertura(altro, nome);
    altro.Open();
    fb::TTransazione trAltro(&altro);
    const auto esegui = [](fb::TDatabase& su, fb::TTransazione& t, const char* istruzione) {
        fb::TQuery q(&su, &t);
        q.SQL.Add(QString::fromLatin1(istruzione));
        q.ExecSQL();
        t.Commit();
    };
    esegui(db, tr,
           "CREATE TABLE CLIFOR (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), NOTE BLOB "
           "SUB_TYPE TEXT)");
    // Odd codes get the note "Nota", even codes none.
    esegui(db, tr,
           "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
           "INSERT INTO CLIFOR VALUES (:I, 'Cliente ' || :I, IIF(MOD(:I, 2) = 0, NULL, 'Nota')); "
           "I = I + 1; END END");
    GrigliaClifor g(db);
    fb::TIBTable& tabella = g.tabella;
    TModelloDataSet& modello = g.modello;
    QTableView& vista = g.vista;
    const int lette = modello.rowCount();
    // At least 60 rows read, so codes 6, 12 and 50 are all among them.
    ASSERT_GT(lette, 60);
    ASSERT_LT(lette, 2000);
    // A current cell that must survive every re-read.
    vista.setCurrentIndex(modello.index(3, 1));

    QSignalSpy azzerato(&modello, &QAbstractItemModel::modelReset);
    QSignalSpy tolte(&modello, &QAbstractItemModel::rowsRemoved);
    QSignalSpy aggiunte(&modello, &QAbstractItemModel::rowsInserted);
    QSignalSpy cambiate(&modello, &QAbstractItemModel::dataChanged);
    // The TRilettura lives across commit, restart, Open and GotoBookmark; the signals show whether
    // that sequence became a read in place.
    const auto rileggi = [&] {
        azzerato.clear();
        tolte.clear();
        aggiunte.clear();
        cambiate.clear();
        const fb::TBookmark qui = tabella.GetBookmark();
        {
            const fb::TRilettura rilettura(tabella);
            // The re-read runs in a new transaction.
            tr.Commit();
            tr.StartTransaction();
            tabella.Open();
            tabella.GotoBookmark(qui);
        }
        QCoreApplication::processEvents();
    };
    // Each dataChanged carries its first and last index; only their rows are kept.
    const auto righeCambiate = [&] {
        std::vector<std::pair<int, int>> righe;
        for (const QList<QVariant>& segnale : cambiate)
            righe.emplace_back(segnale.at(0).toModelIndex().row(),
                               segnale.at(1).toModelIndex().row());
        return righe;
    };

    // A re-read with nothing changed must emit no signal at all.
    rileggi();
    EXPECT_EQ(azzerato.count() + tolte.count() + aggiunte.count() + cambiate.count(), 0)
        << "nothing changed, nothing told";

    // Another user renames customer 6, writes a note on 9 and 12 (the same text again on 9,
    // a first one on 12) and deletes customer 50: rows from there move up one.
    esegui(altro, trAltro, "UPDATE CLIFOR SET NOME = 'Rinominato' WHERE CODICE = 6");
    // Code 9 is odd and already had "Nota", so only code 12's note differs.
    esegui(altro, trAltro, "UPDATE CLIFOR SET NOTE = 'Nota' WHERE CODICE IN (9, 12)");
    esegui(altro, trAltro, "DELETE FROM CLIFOR WHERE CODICE = 50");
    rileggi();
    EXPECT_EQ(azzerato.count() + tolte.count() + aggiunte.count(), 0);
    // Row 5 is code 6, row 11 is code 12; from row 49, where code 50 was, each loaded row moves up
    // one and the next unread row fills the end, so one range covers them and no row is inserted
    // or removed.
    EXPECT_EQ(righeCambiate(),
              (std::vector<std::pair<int, int>>{{5, 5}, {11, 11}, {49, lette - 1}}));
    EXPECT_EQ(vista.currentIndex(), modello.index(3, 1));
    ASSERT_EQ(modello.rowCount(), lette);
    for (int riga = 0; riga < lette; ++riga) {
        // Past row 48 codes skip 50, so row r holds code r+2.
        const int codice = riga < 49 ? riga + 1 : riga + 2;
        const QString atteso =
            codice == 6 ? QStringLiteral("Rinominato") : QStringLiteral("Cliente %1").arg(codice);
        ASSERT_EQ(modello.data(modello.index(riga, 0)).toInt(), codice) << riga;
        ASSERT_EQ(modello.data(modello.index(riga, 1)).toString(), atteso) << riga;
    }

    // On a row the grid read as it scrolled, the dataset reads up to it again: no reset.
    vista.scrollToBottom();
    QCoreApplication::processEvents();
    ASSERT_GT(modello.rowCount(), lette);
    vista.setCurrentIndex(modello.index(lette + 10, 1));
    rileggi();
    EXPECT_EQ(azzerato.count(), 0);
    // Row lette+10 lies past the deleted code 50, so it holds code lette+12.
    EXPECT_EQ(tabella.Fields(0).AsInteger(), lette + 12);
    EXPECT_EQ(vista.currentIndex(), modello.index(lette + 10, 1));
}

// A text the archive's code page cannot hold is refused in the cell, as a text too long is;
// a grid over rows kept in memory only takes it.
TEST(ModelloDataSet, ATextTheArchiveCannotHoldIsRefusedInTheCell) {
    prova::CartellaProva cartella;
    const QString nome = cartella.File("testi.fdb");
    fb::TDatabase db;
    prova::CreaDatabaseVuoto(db, nome);
    fb::TTransazione tr(&db);
    db.SetDefaultTransaction(&tr);
    // NOTE is a text blob, so the limit is checked on blobs as well as on VARCHAR.
    for (const char* istruzione : {"CREATE TABLE CLIFOR (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
                                   "CITTA VARCHAR(30), NOTE BLOB SUB_TYPE TEXT)",
                                   "INSERT INTO CLIFOR VALUES (1, 'Rossi', 'Roma', 'nota')"}) {
        fb::TQuery q(&db, &tr);
        q.SQL.Add(QString::fromLatin1(istruzione));
        q.ExecSQL();
        tr.Commit();
    }
    // Read through its own connection, so it sees only what was committed, joined as
    // "NOME|CITTA|NOTE".
    const auto salvato = [&] {
        fb::TDatabase altro;
        prova::ImpostaParametriApertura(altro, nome);
        altro.Open();
        fb::TTransazione t(&altro);
        fb::TQuery q(&altro, &t);
        q.SQL.Add("SELECT NOME || '|' || CITTA || '|' || NOTE FROM CLIFOR");
        q.Open();
        return q.Fields(0).AsString();
    };

    fb::TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIFOR");
    tabella.Open();
    MessaggiInstallati msg;
    TModelloDataSet modello(tabella);
    QTableView vista;
    modello.CollegaVista(vista);
    vista.resize(600, 300);
    vista.show();

    // Each character the archive cannot hold is named once, in order of first appearance: "Саша"
    // repeats "а" but lists it once.
    struct Caso {
        int colonna;
        const char* testo;
        const char* avviso;
    } const casi[] = {
        {2, "Łódź 北京", "Il campo CITTA contiene caratteri che l'archivio non può memorizzare: «Ł», «ź», «北», «京»"},
        {3, "Саша", "Il campo NOTE contiene caratteri che l'archivio non può memorizzare: «С», «а», «ш»"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.testo);
        const QString testo = QString::fromUtf8(caso.testo);
        // Typed with nothing being edited: no edit starts.
        msg->Svuota();
        ScriviNellaCella(vista, modello.index(0, caso.colonna), testo);
        EXPECT_EQ(msg->Testi(), QStringList{QString::fromUtf8(caso.avviso)});
        EXPECT_EQ(msg->Mostrati.at(0).tipo, piattaforma::TipoMessaggio::Avviso);
        EXPECT_EQ(tabella.State(), fb::TDataSet::Consultazione);

        // Beside a good value of the same row: that one is saved, the refused one is not.
        msg->Svuota();
        // "Müller €" fits NOME, so row 0 goes into edit.
        ScriviNellaCella(vista, modello.index(0, 1), QString::fromUtf8("Müller €"));
        // The refused value leaves that edit going, with NOME's change in it.
        EXPECT_FALSE(modello.setData(modello.index(0, caso.colonna), testo));
        EXPECT_EQ(msg->Testi(), QStringList{QString::fromUtf8(caso.avviso)});
        EXPECT_EQ(tabella.State(), fb::TDataSet::Modifica);
        tabella.Post();
        tr.Commit();
        // Only NOME changed; CITTA and NOTE keep their old values.
        EXPECT_EQ(salvato(), QString::fromUtf8("Müller €|Roma|nota"));

        // NOME is put back and the table reopened, so the next case starts from the same row.
        fb::TQuery ripristino(&db, &tr);
        ripristino.SQL.Add("UPDATE CLIFOR SET NOME = 'Rossi'");
        ripristino.ExecSQL();
        tr.Commit();
        tabella.Close();
        tabella.Open();
    }

    // The same text in a grid of rows kept in memory: nothing to refuse.
    Griglia g;
    msg->Svuota();
    // Not Latin-1, so it reaches the editor through the input method.
    g.Scrivi(0, QString::fromUtf8("北京"));
    EXPECT_EQ(g.Cella(0), QString::fromUtf8("北京"));
    EXPECT_TRUE(msg->Testi().isEmpty());
}

} // namespace
