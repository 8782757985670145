/*
 * Tests TIBTable, TIBQuery with its update object, and an in-memory dataset against a real
 * database, running each case once embedded and once through the server. The fixture creates
 * CLIENTI with a primary key and an index on NOME, and commits three rows through tr, which is the
 * database's default transaction. Datasets built with only &db therefore work in tr. VistoDaAltri
 * opens a second connection, so it sees only what tr has committed. DataSetGrande brings CLIENTI
 * to 1300 rows so that tests can watch rows arrive page by page through moves, Locate, bookmarks
 * and the progress callback.
 */
#include "fb/DataSet.h"
#include "fb/Database.h"
#include "fb/Errore.h"
#include "fb/Transazione.h"
#include "fixture/DatabaseDiProva.h"
#include "piattaforma/Errori.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fb;

namespace {

// Every case runs embedded and, when the test command started it, through the loopback server.
class DataSet : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // A true parameter means the server run, which is skipped when no server is reachable.
        if (GetParam() && !prova::ServerDisponibile())
            GTEST_SKIP() << "no Firebird server: set QUENDRA_SERVER=localhost";
        nome = prova::NomeDatabase(dir.File("d.fdb"), GetParam());
        prova::CreaDatabaseVuoto(db, nome);
        tr.DefaultDatabase = &db;
        // Concurrency gives a snapshot, and nowait makes a lock conflict fail at once instead of
        // waiting.
        tr.Params = QStringList{QStringLiteral("isc_tpb_concurrency"), QStringLiteral("isc_tpb_nowait")};
        // Datasets given only &db run in tr through this default.
        db.SetDefaultTransaction(&tr);
        Esegui("CREATE TABLE CLIENTI (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
               "NATO DATE, FIDO NUMERIC(15,2), NOTE BLOB SUB_TYPE TEXT)");
        Esegui("CREATE INDEX IX_CLIENTI_NOME ON CLIENTI (NOME)");
        // The table and index are committed before the rows, and the rows in a second commit, so
        // every test starts with nothing pending in tr.
        tr.Commit();
        // Keys go in as 3, 1, 2, so reads in key order differ from insertion order. The NULLs in
        // NATO, FIDO and NOTE test null handling.
        Esegui("INSERT INTO CLIENTI VALUES (3, 'Bianchi', '1970-05-01', 100.5, NULL)");
        Esegui("INSERT INTO CLIENTI VALUES (1, 'Rossi', NULL, NULL, 'nota')");
        Esegui("INSERT INTO CLIENTI VALUES (2, 'D''Angelo', NULL, 0, NULL)");
        tr.Commit();
    }

    void Esegui(const QString& istruzione) {
        TQuery q(&db, &tr);
        q.SQL.Add(istruzione);
        q.ExecSQL();
    }

    // What another connection sees committed: the column of every row, in key order.
    QStringList VistoDaAltri(const QString& colonna) {
        // A separate connection with its own transaction cannot see tr's uncommitted changes.
        TDatabase altro;
        prova::ImpostaParametriApertura(altro, nome);
        altro.Open();
        TTransazione t(&altro);
        TQuery q(&altro, &t);
        q.SQL.Add(QStringLiteral("SELECT ") + colonna + QStringLiteral(" FROM CLIENTI ORDER BY CODICE"));
        q.Open();
        QStringList valori;
        for (q.First(); !q.Eof(); q.Next())
            valori.append(q.Fields(0).IsNull() ? QStringLiteral("<NULL>") : q.Fields(0).AsString());
        return valori;
    }

    QStringList Colonna(TDataSet& ds, const QString& campo) {
        QStringList valori;
        // The dataset is left at Eof afterwards.
        for (ds.First(); !ds.Eof(); ds.Next())
            valori.append(ds.FieldByName(campo).AsString());
        return valori;
    }

    prova::CartellaProva dir;
    QString nome;
    TDatabase db;
    TTransazione tr;
};

INSTANTIATE_TEST_SUITE_P(, DataSet, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

TEST_P(DataSet, ATableReadsInKeyOrderOrByItsIndexWithTypedValues) {
    TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("clienti"); // an unquoted name, as the engine keeps it
    tabella.Open();
    EXPECT_EQ(tabella.ClassName(), QStringLiteral("TIBTable"));
    // Key order 1, 2, 3 gives Rossi, D'Angelo, Bianchi.
    EXPECT_EQ(Colonna(tabella, QStringLiteral("NOME")), (QStringList{"Rossi", "D'Angelo", "Bianchi"}));
    tabella.Last();
    // Last is key 3, Bianchi, the only row with a date.
    EXPECT_EQ(tabella.FieldByName(QStringLiteral("NATO")).AsDate(), QDate(1970, 5, 1));
    // NUMERIC(15,2) 100.50 reads back as "100.5", without the trailing zero.
    EXPECT_EQ(tabella.FieldByName(QStringLiteral("FIDO")).AsString(), QStringLiteral("100.5"));
    EXPECT_EQ(tabella.Fields(0).Value(), QVariant::fromValue<qint64>(3));
    tabella.First();
    EXPECT_EQ(tabella.FieldByName(QStringLiteral("NOTE")).AsString(), QStringLiteral("nota"));
    EXPECT_TRUE(tabella.FieldByName(QStringLiteral("NATO")).IsNull());

    const auto indici = tabella.IndexDefs();
    // Two definitions: the primary key's and IX_CLIENTI_NOME.
    ASSERT_EQ(indici.size(), 2u);
    EXPECT_EQ(indici[0].Campi, QStringList{"CODICE"}); // the primary key's comes first
    EXPECT_EQ(indici[1].Nome, QStringLiteral("IX_CLIENTI_NOME"));
    tabella.Close();
    // IndexName is set while the table is closed and takes effect on the next Open, which reads in
    // NOME order.
    tabella.IndexName = QStringLiteral("IX_CLIENTI_NOME");
    tabella.Open();
    EXPECT_EQ(Colonna(tabella, QStringLiteral("NOME")), (QStringList{"Bianchi", "D'Angelo", "Rossi"}));
}

TEST_P(DataSet, ChangesStayInTheTransactionUntilItCommits) {
    TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIENTI");
    tabella.Open();
    // Key 2 is D'Angelo.
    ASSERT_TRUE(tabella.Locate(QStringLiteral("CODICE"), 2));
    tabella.Edit();
    tabella.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("D'Angelo & C."));
    // "12,5" is accepted with a comma and read back as 12.5.
    tabella.FieldByName(QStringLiteral("FIDO")).SetAsString(QStringLiteral("12,5"));
    // Day-first text, on the leap day of 1896.
    tabella.FieldByName(QStringLiteral("NATO")).SetAsString(QStringLiteral("29/02/1896"));
    tabella.Post();
    tabella.Append();
    // The appended row gets only a key and a date, so its NOME and FIDO stay NULL.
    tabella.FieldByName(QStringLiteral("CODICE")).SetAsInteger(9);
    tabella.FieldByName(QStringLiteral("NATO")).SetValue(QDate(2150, 12, 31));
    tabella.Post();
    tabella.First();
    // First is key 1, Rossi, which is deleted.
    tabella.Delete();
    // Until the commit the other connection still sees all three original names.
    EXPECT_EQ(VistoDaAltri(QStringLiteral("NOME")), (QStringList{"Rossi", "D'Angelo", "Bianchi"}));

    tr.Commit();
    // After the commit the keys are 2, 3 and 9: the edited name, Bianchi, and the appended row's
    // NULL.
    EXPECT_EQ(VistoDaAltri(QStringLiteral("NOME")), (QStringList{"D'Angelo & C.", "Bianchi", "<NULL>"}));
    EXPECT_EQ(VistoDaAltri(QStringLiteral("FIDO")), (QStringList{"12.5", "100.5", "<NULL>"}));
    EXPECT_EQ(VistoDaAltri(QStringLiteral("NATO")), (QStringList{"29/02/1896", "01/05/1970", "31/12/2150"}));
}

TEST_P(DataSet, AValueThatDoesNotConvertChangesNothing) {
    TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIENTI");
    tabella.Open();
    tabella.Edit();
    // Text that does not convert must throw for an integer, a date and a numeric field alike.
    for (const char* campo : {"CODICE", "NATO", "FIDO"}) {
        SCOPED_TRACE(campo);
        EXPECT_THROW(tabella.FieldByName(QLatin1String(campo)).SetAsString(QStringLiteral("x1")),
                     piattaforma::ErroreConversione);
    }
    // The failed sets leave the row unmodified and the first row's key still 1.
    EXPECT_FALSE(tabella.Modified());
    EXPECT_EQ(tabella.FieldByName(QStringLiteral("CODICE")).AsInteger(), 1);
}

TEST_P(DataSet, ATableWhoseNamesNeedQuotesIsReadAndWritten) {
    // The table name holds an apostrophe and a column name holds doubled double quotes, so the
    // dataset must quote every name it writes.
    Esegui("CREATE TABLE \"Clienti d'Italia\" (\"Codice cliente\" VARCHAR(10) NOT NULL PRIMARY KEY, "
           "\"Nome \"\"breve\"\"\" VARCHAR(20))");
    tr.Commit();
    Esegui("INSERT INTO \"Clienti d'Italia\" VALUES ('A''1', 'x')");
    tr.Commit();
    TIBTable tabella(&db);
    // The name is given as stored, without quotes.
    tabella.TableName = QStringLiteral("Clienti d'Italia");
    tabella.Open();
    tabella.Edit();
    tabella.Fields(1).SetAsString(QStringLiteral("y"));
    tabella.Post();
    tabella.Append();
    // The appended row sets only the key; its name is NULL and reads as "".
    tabella.Fields(0).SetAsString(QStringLiteral("B 2"));
    tabella.Post();
    tr.Commit();
    // Reopening reads the committed rows back, in key order "A'1", "B 2".
    tabella.Close();
    tabella.Open();
    EXPECT_EQ(Colonna(tabella, QStringLiteral("Nome \"breve\"")), (QStringList{"y", ""}));
    EXPECT_EQ(Colonna(tabella, QStringLiteral("Codice cliente")), (QStringList{"A'1", "B 2"}));
}

TEST_P(DataSet, ARowDeletedElsewhereIsNotWrittenAsIfItWereThere) {
    TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIENTI");
    tabella.Open();
    // The table keeps the rows it has read; the other connection then deletes key 1 and commits.
    tr.Commit();
    {
        TDatabase altro;
        prova::ImpostaParametriApertura(altro, nome);
        altro.Open();
        TTransazione t(&altro);
        TQuery q(&altro, &t);
        q.SQL.Add(QStringLiteral("DELETE FROM CLIENTI WHERE CODICE = 1"));
        q.ExecSQL();
        t.Commit();
    }
    // Row 1 is still shown here, though it is gone from the database.
    tabella.Edit();
    tabella.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("nuovo"));
    // Post finds no row to update and throws, but the dataset stays in Modifica, so the edit is
    // not dropped.
    EXPECT_THROW(tabella.Post(), EErroreDB);
    EXPECT_EQ(tabella.State(), TDataSet::Modifica);
    tabella.Cancel();
    // Deleting the vanished row throws too, and the three loaded rows stay.
    EXPECT_THROW(tabella.Delete(), EErroreDB);
    EXPECT_EQ(tabella.RecordCount(), 3);
}

TEST_P(DataSet, AQueryWritesThroughItsUpdateObjectAndIsReadOnlyWithout) {
    TIBQuery query(&db);
    query.SQL.Add(QStringLiteral("SELECT CODICE, NOME FROM CLIENTI"));
    query.SQL.Add(QStringLiteral("ORDER BY CODICE"));
    query.Open();
    EXPECT_EQ(query.ClassName(), QStringLiteral("TIBQuery"));
    // With no UpdateObject the query is read-only: Edit throws and the state stays Consultazione.
    EXPECT_THROW(query.Edit(), EErroreDB);
    EXPECT_EQ(query.State(), TDataSet::Consultazione);
    query.Close();

    TAggiornamento aggiornamento;
    aggiornamento.ModifySQL.Add(QStringLiteral("UPDATE CLIENTI SET CODICE = :CODICE, NOME = :NOME"));
    // :OLD_CODICE carries the key as it was before the edit, so the update finds row 1 after
    // CODICE becomes 10.
    aggiornamento.ModifySQL.Add(QStringLiteral("WHERE CODICE = :OLD_CODICE"));
    aggiornamento.InsertSQL.Add(QStringLiteral("INSERT INTO CLIENTI (CODICE, NOME) VALUES (:CODICE, :NOME)"));
    aggiornamento.DeleteSQL.Add(QStringLiteral("DELETE FROM CLIENTI WHERE CODICE = :OLD_CODICE"));
    query.UpdateObject = &aggiornamento;
    query.Open();
    query.Edit();
    query.Fields(0).SetAsInteger(10); // the key itself changes: the old one finds the row
    query.Fields(1).SetAsString(QStringLiteral("Rossi'"));
    query.Post();
    query.Append();
    // The appended row sets only CODICE 4; its NULL name shows as "-" through COALESCE.
    query.Fields(0).SetAsInteger(4);
    query.Post();
    ASSERT_TRUE(query.Locate(QStringLiteral("CODICE"), 2));
    // Key 2 goes through DeleteSQL.
    query.Delete();
    tr.Commit();
    // The keys left, in numeric order, are 3, 4, 10.
    EXPECT_EQ(VistoDaAltri(QStringLiteral("CODICE || '=' || COALESCE(NOME, '-')")),
              (QStringList{"3=Bianchi", "4=-", "10=Rossi'"}));
}

TEST_P(DataSet, ABookmarkFindsItsRowAfterAReReadOrSaysItIsGone) {
    TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIENTI");
    tabella.Open();
    ASSERT_TRUE(tabella.Locate(QStringLiteral("NOME"), QStringLiteral("Bianchi")));
    const TBookmark segno = tabella.GetBookmark();
    // This INSERT runs in tr, the table's own transaction, so the reopened table sees it.
    Esegui("INSERT INTO CLIENTI (CODICE) VALUES (0)"); // a row before it moves it down
    tabella.Close();
    tabella.Open();
    tabella.GotoBookmark(segno);
    // RecNo counts from 0: keys 0, 1, 2, 3 put Bianchi at 3, one further down than before. The
    // bookmark finds the row by its key, not by its position.
    EXPECT_EQ(tabella.RecNo(), 3);
    EXPECT_EQ(tabella.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Bianchi"));

    Esegui("DELETE FROM CLIENTI WHERE CODICE = 3");
    tabella.Close();
    tabella.Open();
    // With key 3 gone, GotoBookmark throws and leaves the dataset on row 0.
    EXPECT_THROW(tabella.GotoBookmark(segno), EErroreDB);
    EXPECT_EQ(tabella.RecNo(), 0);
}

TEST_P(DataSet, BeforeEditMayRefuseTheEditSilentlyOrLoudly) {
    TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIENTI");
    tabella.Open();
    int chiamate = 0;
    tabella.BeforeEdit = [&](TDataSet& ds) {
        ++chiamate;
        // Key 1 refuses silently with EAbort and key 2 refuses with a database error; after both
        // the state stays Consultazione.
        if (ds.FieldByName(QStringLiteral("CODICE")).AsInteger() == 1)
            throw piattaforma::EAbort();
        if (ds.FieldByName(QStringLiteral("CODICE")).AsInteger() == 2)
            throw EErroreDB(QStringLiteral("locked"));
    };
    EXPECT_THROW(tabella.Edit(), piattaforma::EAbort);
    EXPECT_EQ(tabella.State(), TDataSet::Consultazione);
    tabella.Next();
    EXPECT_THROW(tabella.Edit(), EErroreDB);
    EXPECT_EQ(tabella.State(), TDataSet::Consultazione);
    tabella.Next();
    tabella.Edit();
    // The handler runs once per row tried: keys 1, 2 and 3, so three calls.
    tabella.Edit(); // already editing: not asked again
    EXPECT_EQ(tabella.State(), TDataSet::Modifica);
    EXPECT_EQ(chiamate, 3);
}

TEST_P(DataSet, EmptyTableDeletesEveryRowInTheDataSetsTransaction) {
    TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIENTI");
    tabella.Open();
    // EmptyTable throws while the table is open.
    EXPECT_THROW(tabella.EmptyTable(), EErroreDB); // open
    tabella.Close();
    tabella.EmptyTable();
    // The delete is pending in tr, so the other connection still sees three rows until the commit.
    EXPECT_EQ(VistoDaAltri(QStringLiteral("CODICE")).size(), 3);
    tr.Commit();
    EXPECT_TRUE(VistoDaAltri(QStringLiteral("CODICE")).isEmpty());
}

// Big tables are read as they are wanted: a page when the dataset opens, more as it moves.
class DataSetGrande : public DataSet {
protected:
    static constexpr int Righe = 1300; // more than two pages

    void SetUp() override {
        DataSet::SetUp();
        // When the base skips there is no database, so no rows are added.
        if (IsSkipped())
            return;
        // Keys 10, 11, ... after the three of every case.
        Esegui(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 10; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO CLIENTI (CODICE, NOME) VALUES (:I, 'Cliente ' || :I); I = "
                           "I + 1; END END")
                .arg(Righe + 7));
        // Keys 10 to 1306 make 1297 rows, 1300 with the first three.
        tr.Commit();
        // Expected keys in key order: 1, 2, 3, then 10 to 1306.
        for (int chiave : {1, 2, 3})
            tutte.append(chiave);
        for (int chiave = 10; chiave < Righe + 7; ++chiave)
            tutte.append(chiave);
    }

    // Every key from the current row on, moving with Next as a library's loop does.
    static QList<int> Chiavi(TDataSet& ds) {
        QList<int> chiavi;
        for (ds.First(); !ds.Eof(); ds.Next())
            chiavi.append(ds.Fields(0).AsInteger());
        return chiavi;
    }

    QList<int> tutte;
};

INSTANTIATE_TEST_SUITE_P(, DataSetGrande, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

TEST_P(DataSetGrande, OpeningReadsAPageAndMovingReadsTheRestEachRowOnce) {
    TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIENTI");
    TIBQuery query(&db);
    query.SQL.Add(QStringLiteral("SELECT CODICE, NOME, NOTE FROM CLIENTI ORDER BY CODICE"));
    // A table and a query must fetch the same way.
    for (TDataSet* ds : std::initializer_list<TDataSet*>{&tabella, &query}) {
        ds->Open();
        // RecordCount counts only the rows fetched so far, which is fewer than 1300 after Open.
        EXPECT_LT(ds->RecordCount(), tutte.size()) << qPrintable(ds->ClassName());
        EXPECT_TRUE(ds->AltreRighe());
        // Walking to Eof fetches the rest, each row once, in key order.
        EXPECT_EQ(Chiavi(*ds), tutte) << qPrintable(ds->ClassName());
        EXPECT_EQ(ds->RecordCount(), tutte.size());
        EXPECT_FALSE(ds->AltreRighe());
        // At Eof the fields still hold the last row, "Cliente 1306".
        EXPECT_EQ(ds->FieldByName(QStringLiteral("NOME")).AsString(),
                  QStringLiteral("Cliente %1").arg(tutte.last()));
        ds->Close();
    }
}

TEST_P(DataSetGrande, LastLocateAndBookmarksReadAsFarAsTheyNeed) {
    TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIENTI");
    tabella.Open();
    // Locate fetches only as far as key 900.
    EXPECT_TRUE(tabella.Locate(QStringLiteral("NOME"), QStringLiteral("Cliente 900")));
    EXPECT_EQ(tabella.Fields(0).AsInteger(), 900);
    EXPECT_LT(tabella.RecordCount(), tutte.size()); // no further than the row
    const TBookmark segnalibro = tabella.GetBookmark();
    // A Locate that fails leaves the dataset on the row it was on.
    EXPECT_FALSE(tabella.Locate(QStringLiteral("NOME"), QStringLiteral("Nessuno")));
    EXPECT_EQ(tabella.Fields(0).AsInteger(), 900);
    tabella.Close();
    tabella.Open();
    // After the reopen, the bookmark fetches as far as its row.
    tabella.GotoBookmark(segnalibro);
    EXPECT_EQ(tabella.Fields(0).AsInteger(), 900);
    tabella.Last();
    EXPECT_EQ(tabella.Fields(0).AsInteger(), tutte.last());
    EXPECT_EQ(tabella.RecordCount(), tutte.size());
}

TEST_P(DataSetGrande, ALongReadTellsItsProgressAndStopsWhenAsked) {
    QList<int> avvisi;
    bool continua = true;
    // The callback receives the row count read so far and returns whether to continue. It is set
    // for every dataset until it is cleared at the end of the test.
    TDataSet::ImpostaAvanzamento([&](int righe) {
        avvisi.append(righe);
        return continua;
    });
    TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIENTI");
    tabella.Open();
    tabella.Last();
    // Reading 1300 rows gives at least three notices: rising counts ending at 1300, then -1 to
    // close.
    ASSERT_GE(avvisi.size(), 3);
    EXPECT_EQ(avvisi.last(), -1);
    EXPECT_TRUE(std::is_sorted(avvisi.begin(), avvisi.end() - 1));
    EXPECT_EQ(avvisi[avvisi.size() - 2], tutte.size());

    // Stopped after its first page: the dataset stays on the last row it read.
    tabella.Close();
    tabella.Open();
    avvisi.clear();
    // Refusing the first notice stops the read, with two notices in all.
    continua = false;
    tabella.Last();
    TDataSet::ImpostaAvanzamento(nullptr);
    EXPECT_EQ(avvisi.size(), 2);
    EXPECT_LT(tabella.RecordCount(), tutte.size());
    // The dataset is left on the last row read, with RecNo zero-based.
    EXPECT_EQ(tabella.RecNo(), tabella.RecordCount() - 1);
    EXPECT_TRUE(tabella.AltreRighe());
    EXPECT_EQ(tabella.Fields(0).AsInteger(), tutte[tabella.RecordCount() - 1]);
}

TEST_P(DataSetGrande, TheEndOfItsTransactionOrARowAddedHereLosesOrRepeatsNoRow) {
    TIBTable tabella(&db);
    tabella.TableName = QStringLiteral("CLIENTI");
    tabella.Open();
    // The rows fetched before the commit.
    const int lette = tabella.RecordCount();
    tr.Commit(); // takes the cursor: the rest is read by the statement run again
    EXPECT_TRUE(tabella.AltreRighe());
    // The current row survives the commit: still key 1.
    EXPECT_EQ(tabella.Fields(1).AsString(), QStringLiteral("Rossi"));
    // The statement run again gives exactly the next ten rows, with none repeated.
    tabella.LeggiAltreRighe(10);
    EXPECT_EQ(tabella.RecordCount(), lette + 10);
    tr.Rollback();

    // A row added and posted before the rest is read: the select may give it too.
    tabella.Append();
    tabella.Fields(0).SetAsInteger(5);
    tabella.Fields(1).SetAsString(QStringLiteral("Nuovo"));
    tabella.Post();
    tabella.First();
    QList<int> attese = tutte;
    attese.append(5); // added rows stay after the rows read
    // Key 5 appears once, after key 1306, and is not repeated when the select returns it too.
    EXPECT_EQ(Chiavi(tabella), attese);
    // At Eof the fields hold the last row, the one added.
    EXPECT_EQ(tabella.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Nuovo"));
}

TEST(DataSetMemoria, KeepsItsRowsAcrossAReReadAndWritesNowhere) {
    // Each field is given as a name, a kind and a size.
    TDataSetMemoria memoria({{QStringLiteral("NOME"), TGenere::Testo, 20}, {QStringLiteral("N"), TGenere::Intero, 0}});
    memoria.Open();
    memoria.Append();
    memoria.Fields(0).SetAsString(QStringLiteral("a"));
    // "7" is converted for the integer field.
    memoria.Fields(1).SetAsString(QStringLiteral("7"));
    memoria.Post();
    memoria.Close();
    // Close and Open keep the posted row.
    memoria.Open();
    ASSERT_EQ(memoria.RecordCount(), 1);
    EXPECT_EQ(memoria.Fields(1).AsInteger(), 7);
    // No transaction backs it, so it writes nowhere.
    EXPECT_EQ(memoria.TransazioneEffettiva(), nullptr);
}

} // namespace
