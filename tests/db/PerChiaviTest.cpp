// Statements acting on many keys at once: every key reaches the body exactly as it is, in as
// many statements as the keys' length asks for.

#include "db/Lotto.h"

#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transazione.h"
#include "fixture/Installazione.h"

#include <gtest/gtest.h>

using prova::InstallazioneDiProva;

namespace {

// Each key's row marked through the statements; the keys marked, in key order.
QStringList Marcate(const QStringList& chiavi, std::size_t& istruzioni) {
    // Each call builds its own installation, so the two tests share no rows.
    InstallazioneDiProva inst;
    InstallazioneDiProva::Esegui(inst.FileArchivio(),
                                 {"CREATE TABLE CHIAVI (K VARCHAR(200), SEGNO INTEGER)"});
    QStringList righe;
    for (const QString& chiave : chiavi)
        righe << "INSERT INTO CHIAVI VALUES ('" + QString(chiave).replace("'", "''") + "', 0)";
    // This row matches no key. Its SEGNO stays 0 and it must not appear in the result, which shows
    // that each WHERE bound one key and did not reach every row.
    righe << "INSERT INTO CHIAVI VALUES ('non marcata', 0)";
    InstallazioneDiProva::Esegui(inst.FileArchivio(), righe);

    fb::TDatabase database;
    prova::ImpostaParametriApertura(database, inst.FileArchivio());
    database.Open();
    fb::TTransazione transazione(&database);
    transazione.StartTransaction();
    fb::TQuery query(&database, &transazione);
    // The result is a list of blocks, each block being the SQL lines of one statement.
    const std::vector<QStringList> blocchi = IstruzioniPerChiavi(
        chiavi, {}, {"UPDATE CHIAVI SET SEGNO = SEGNO + 1", "WHERE K=:CHIAVE;"});
    istruzioni = blocchi.size();
    for (const QStringList& blocco : blocchi) {
        // Closing and clearing before every block keeps the previous block's lines out of the next
        // statement.
        query.Close();
        query.SQL.Clear();
        for (const QString& riga : blocco)
            query.SQL.Add(riga);
        query.ExecSQL();
    }
    // The commit comes before the read because Valore reads through its own connection.
    transazione.Commit();
    // Each marked row gives "key=count", joined with '|'. A key matched twice would read "=2", and
    // the empty key reads "=1".
    QStringList marcate =
        InstallazioneDiProva::Valore(
            inst.FileArchivio(), "SELECT LIST(K || '=' || SEGNO, '|') FROM CHIAVI WHERE SEGNO <> 0")
            .split('|');
    // LIST gives no order, so both sides are sorted before comparing.
    marcate.sort();
    return marcate;
}

TEST(IstruzioniPerChiavi, EveryKeyReachesTheBodyOnceWhateverItHolds) {
    // Colons, quotes, the empty key and non-ASCII text test that no key is taken for a marker, cut
    // short or altered.
    const QStringList chiavi = {"12", "a:b", "1:x", "x'y", "", "ünïcödé", ":", "'", "fine"};
    std::size_t istruzioni = 0;
    const QStringList marcate = Marcate(chiavi, istruzioni);
    QStringList attese;
    for (const QString& chiave : chiavi)
        attese << chiave + "=1";
    attese.sort();
    EXPECT_EQ(marcate, attese);
    // Nine short keys fit one statement.
    EXPECT_EQ(istruzioni, 1u);
}

TEST(IstruzioniPerChiavi, ManyKeysGoInSeveralStatementsAndNoneIsLost) {
    QStringList chiavi;
    // Key lengths vary with i % 13: for example, i = 14 gives "chiave 14 x".
    for (int i = 0; i < 2500; ++i)
        chiavi << QString("chiave %1 ").arg(i) + QString(i % 13, QChar('x'));
    std::size_t istruzioni = 0;
    const QStringList marcate = Marcate(chiavi, istruzioni);
    EXPECT_EQ(marcate.size(), chiavi.size());
    EXPECT_GT(istruzioni, 1u);
    // Every key appears marked exactly once, none twice.
    EXPECT_EQ(marcate.filter("=1").size(), chiavi.size());
}

TEST(IstruzioniPerChiavi, NoKeysNoStatements) {
    // With no keys there are no blocks, so Marcate's loop would run nothing.
    EXPECT_TRUE(
        IstruzioniPerChiavi({}, {}, {"UPDATE CHIAVI SET SEGNO = 1 WHERE K=:CHIAVE;"}).empty());
}

} // namespace
