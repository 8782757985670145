/*
 * Tests how named parameters are found in SQL text, bound and converted, using a table T, once
 * embedded and once through the server. The fixture creates T and commits it. Esegui and Leggi
 * each run one statement in tr; Leggi returns the first column of the first row as text, or "<no
 * row>" or "<NULL>". The cases cover conversion to the column's type, markers inside literals,
 * comments and identifiers, names repeated in any case, statements run again, PSQL bodies whose
 * variables are not parameters, and the errors raised for mistakes.
 */
#include "fb/Database.h"
#include "fb/Errore.h"
#include "fb/Query.h"
#include "fb/Transazione.h"
#include "fixture/DatabaseDiProva.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fb;

namespace {

// Every case runs embedded and, when the test command started it, through the loopback server.
class Parametri : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !prova::ServerDisponibile())
            GTEST_SKIP() << "no Firebird server: set QUENDRA_SERVER=localhost";
        prova::CreaDatabaseVuoto(db, prova::NomeDatabase(dir.File("p.fdb"), GetParam()));
        tr.DefaultDatabase = &db;
        Esegui("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), GIORNO DATE, "
               "IMPORTO NUMERIC(15,2), NOTE BLOB SUB_TYPE TEXT)");
        tr.Commit();
    }

    void Esegui(const QString& istruzione) {
        TQuery q(&db, &tr);
        q.SQL.Add(istruzione);
        q.ExecSQL();
    }

    // The first column of the first row, as text; "<NULL>" for NULL.
    QString Leggi(const QString& istruzione) {
        TQuery q(&db, &tr);
        q.SQL.Add(istruzione);
        q.Open();
        if (q.Eof())
            return QStringLiteral("<no row>");
        return q.Fields(0).IsNull() ? QStringLiteral("<NULL>") : q.Fields(0).AsString();
    }

    prova::CartellaProva dir;
    TDatabase db;
    TTransazione tr;
};

INSTANTIATE_TEST_SUITE_P(, Parametri, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

// One case: its name, the column written, a setter for :VALORE, and the text expected back.
struct ValoreScritto {
    const char* caso;
    const char* colonna;
    std::function<void(TParametro&)> imposta;
    QString letto;
};

TEST_P(Parametri, ValuesReachTheColumnConvertedToItsType) {
    // Six accented characters repeated six times make 36, plus "1234", for exactly 40.
    const QString quaranta = QString::fromUtf8("àèìòù€").repeated(6) + QStringLiteral("1234");
    // The setters cover text, integers, NULL and a parameter never set. The expected text shows
    // conversions such as month-first "12/31/2024" read back day-first as "31/12/2024".
    const ValoreScritto casi[] = {
        {"quotes and accented letters", "NOME",
         [](TParametro& p) { p.AsString(QString::fromUtf8("D'Angelo à € 'x'")); },
         QString::fromUtf8("D'Angelo à € 'x'")},
        // One byte each in the code page: forty of them fit VARCHAR(40).
        {"forty characters with à and €", "NOME", [&](TParametro& p) { p.AsString(quaranta); }, quaranta},
        {"empty text is not NULL", "NOME", [](TParametro& p) { p.AsString(QString()); }, ""},
        {"NULL", "NOME", [](TParametro& p) { p.Clear(); }, "<NULL>"},
        {"never set is NULL", "NOME", [](TParametro&) {}, "<NULL>"},
        {"NULL after a value", "NOME", [](TParametro& p) { p.AsString("x"); p.Clear(); }, "<NULL>"},
        {"integer into text", "NOME", [](TParametro& p) { p.AsInteger(-42); }, "-42"},
        {"text into a date", "GIORNO", [](TParametro& p) { p.AsString("12/31/2024"); }, "31/12/2024"},
        {"text into a numeric", "IMPORTO", [](TParametro& p) { p.AsString("12.50"); }, "12.5"},
        {"integer into a numeric", "IMPORTO", [](TParametro& p) { p.AsInteger(7); }, "7"},
        {"text into a text blob", "NOTE", [](TParametro& p) { p.AsString(QString::fromUtf8("riga è €\nseconda")); },
         QString::fromUtf8("riga è €\nseconda")},
    };
    for (const ValoreScritto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        // Each case starts from an empty T, so ID 1 is free.
        Esegui("DELETE FROM T");
        TQuery q(&db, &tr);
        q.SQL.Add(QStringLiteral("INSERT INTO T (ID, %1)").arg(caso.colonna));
        q.SQL.Add("VALUES (:ID, :VALORE)");
        q.ParamByName("ID").AsInteger(1);
        // A setter may leave the parameter untouched, as in the case where it is never set.
        caso.imposta(q.ParamByName("VALORE"));
        q.ExecSQL();
        EXPECT_EQ(Leggi(QStringLiteral("SELECT %1 FROM T WHERE ID=1").arg(caso.colonna)), caso.letto);
    }
}

TEST_P(Parametri, TextParameterFindsTheRowWrittenAsALiteral) {
    Esegui(QString::fromUtf8("INSERT INTO T (ID, NOME) VALUES (1, 'Perù €')"));
    // "Peru" must not match, so the accented text reaches the engine unchanged.
    Esegui("INSERT INTO T (ID, NOME) VALUES (2, 'Peru')");
    TQuery q(&db, &tr);
    q.SQL.Add("SELECT ID FROM T WHERE NOME = :NOME");
    q.ParamByName("NOME").AsString(QString::fromUtf8("Perù €"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    q.Next();
    // Only row 1 matches.
    EXPECT_TRUE(q.Eof());
}

TEST_P(Parametri, MarkersInQuotesIdentifiersAndCommentsAreText) {
    TQuery q(&db, &tr);
    // A plain literal, one with a doubled quote, and a q'{...}' literal each hold text that looks
    // like a marker.
    q.SQL.Add("SELECT ':A' AS LETTERALE, 'it''s :B' AS RADDOPPIATO, q'{:C}' AS QUOTATO,");
    q.SQL.Add("1 AS \":D\", /* :E */ CAST(:F AS VARCHAR(10)) AS VALORE");
    q.SQL.Add("FROM RDB$DATABASE -- :G");
    // The quoted identifier, block comment and line comment hide :D, :E and :G, leaving only :F as
    // a parameter.
    ASSERT_EQ(q.ParamCount(), 1);
    EXPECT_EQ(q.Params(0).Name(), "F");
    q.ParamByName("F").AsString("valore");
    q.Open();
    EXPECT_EQ(q.FieldByName("LETTERALE").AsString(), ":A");
    EXPECT_EQ(q.FieldByName("RADDOPPIATO").AsString(), "it's :B");
    EXPECT_EQ(q.FieldByName("QUOTATO").AsString(), ":C");
    EXPECT_NE(q.FindField(":D"), nullptr);
    EXPECT_EQ(q.FieldByName("VALORE").AsString(), "valore");
}

TEST_P(Parametri, ANameUsedTwiceIsOneParameterFoundInAnyCase) {
    for (int id = 1; id <= 4; ++id)
        Esegui(QStringLiteral("INSERT INTO T (ID) VALUES (%1)").arg(id));
    TQuery q(&db, &tr);
    // :Da and :DA are one parameter, found with "da". With 2 the range is 2 to 3, so the count is
    // 2.
    q.SQL.Add("SELECT COUNT(*) FROM T WHERE ID >= :Da AND ID <= :DA + 1");
    ASSERT_EQ(q.ParamCount(), 1);
    q.ParamByName("da").AsInteger(2);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
}

TEST_P(Parametri, OneStatementRunsAgainWithNewValues) {
    TQuery q(&db, &tr);
    q.SQL.Add("INSERT INTO T (ID, NOME) VALUES (:ID, :NOME)");
    for (int id = 1; id <= 3; ++id) {
        q.ParamByName("ID").AsInteger(id);
        q.ParamByName("NOME").AsString(QStringLiteral("riga %1").arg(id));
        // The same statement runs again with the values set on each pass.
        q.ExecSQL();
    }
    // LIST over an ordered subquery joins the names in ID order.
    EXPECT_EQ(Leggi("SELECT LIST(NOME, '|') FROM (SELECT NOME FROM T ORDER BY ID)"),
              "riga 1|riga 2|riga 3");

    // A value set before the statement grows stays with its name.
    TQuery s(&db, &tr);
    s.SQL.Add("SELECT NOME FROM T WHERE ID = :ID");
    s.ParamByName("ID").AsInteger(2);
    // The line added later brings :ESCLUSO, and the value already set for :ID is kept.
    s.SQL.Add("AND NOME <> :ESCLUSO");
    s.ParamByName("ESCLUSO").AsString("nessuno");
    s.Open();
    EXPECT_EQ(s.Fields(0).AsString(), "riga 2");
}

TEST_P(Parametri, PsqlBodiesKeepTheirVariables) {
    // :N is the block's own variable and no parameter, so the block runs with nothing bound.
    Esegui("EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN\n"
           "WHILE (:N <= 3) DO BEGIN INSERT INTO T (ID, NOME) VALUES (:N, 'n:' || :N); N = N + 1; END\n"
           "END");
    EXPECT_EQ(Leggi("SELECT COUNT(*) FROM T"), "3");
    Esegui("CREATE PROCEDURE DOPPIO (X INTEGER) RETURNS (Y INTEGER) AS BEGIN Y = :X * 2; SUSPEND; END");
    tr.Commit();

    TQuery q(&db, &tr);
    q.SQL.Add("EXECUTE PROCEDURE DOPPIO :X");
    q.ParamByName("X").AsInteger(21);
    // Open reads the procedure's output row: 21 times 2 gives 42.
    q.Open();
    EXPECT_EQ(q.FieldByName("Y").AsInteger(), 42);

    // A block's input list takes the statement's parameters; its body keeps its variables,
    // and a ":" in a comment of the list is no marker.
    TQuery blocco(&db, &tr);
    blocco.SQL.Add("EXECUTE BLOCK (A INTEGER = :A /* :C */, B VARCHAR(10) = :B)");
    blocco.SQL.Add("RETURNS (R VARCHAR(40)) AS DECLARE D INTEGER; BEGIN D = :A * 2;");
    blocco.SQL.Add("R = :B || ':' || :D; SUSPEND; END");
    blocco.ParamByName("A").AsInteger(21);
    blocco.ParamByName("B").AsString("b");
    // :C sits in a comment and :D is a body variable, so neither is a parameter.
    for (const char* variabile : {"C", "D"})
        EXPECT_THROW(blocco.ParamByName(variabile), EErroreDB) << variabile;
    blocco.Open();
    // "b", ":" and 42 joined.
    EXPECT_EQ(blocco.Fields(0).AsString(), "b:42");
}

TEST_P(Parametri, MistakesRaiseTheLayersError) {
    TQuery q(&db, &tr);
    q.SQL.Add("SELECT ID FROM T WHERE ID = :ID");
    try {
        q.ParamByName("CODICE");
        FAIL() << "no error for a name not in the statement";
    } catch (const EErroreDB& e) {
        // The error names the missing parameter.
        EXPECT_EQ(e.Messaggio(), "Parameter 'CODICE' not found");
    }
    // The only parameter is at index 0.
    EXPECT_THROW(q.Params(1), EErroreDB);

    // A bare "?" beside a named marker would leave one value unbound.
    TQuery misto(&db, &tr);
    misto.SQL.Add("SELECT ID FROM T WHERE ID = ? OR ID = :ID");
    // The mix is refused when the statement opens.
    EXPECT_THROW(misto.Open(), EErroreDB);
}

TEST_P(Parametri, ValuesTheColumnRefusesFailInTheEngine) {
    struct Rifiuto {
        const char* caso;
        std::function<void(TQuery&)> imposta;
    };
    // Each case sets one value the column refuses: 41 characters in VARCHAR(40), a NULL key, 2^40
    // in a 32-bit INTEGER, and text that is no date.
    const Rifiuto casi[] = {
        {"text longer than the column",
         [](TQuery& q) { q.ParamByName("NOME").AsString(QString(41, QLatin1Char('x'))); }},
        {"NULL key", [](TQuery& q) { q.ParamByName("ID").Clear(); }},
        {"integer beyond INTEGER", [](TQuery& q) { q.ParamByName("ID").AsInteger(Q_INT64_C(1) << 40); }},
        {"text that is no date", [](TQuery& q) { q.ParamByName("GIORNO").AsString("domani"); }},
    };
    for (const Rifiuto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        TQuery q(&db, &tr);
        q.SQL.Add("INSERT INTO T (ID, NOME, GIORNO) VALUES (:ID, :NOME, :GIORNO)");
        q.ParamByName("ID").AsInteger(1);
        caso.imposta(q);
        EXPECT_THROW(q.ExecSQL(), EErroreDB);
        // The failed insert leaves T empty.
        EXPECT_EQ(Leggi("SELECT COUNT(*) FROM T"), "0");
    }
}

} // namespace
