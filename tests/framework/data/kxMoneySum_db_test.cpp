// Sums of money in SQL (the dialect's SumMoney and AddMoney), exact to the
// fourth decimal on both backends whatever the number of rows: SQLite keeps
// a decimal column's amounts as binary doubles and its own SUM adds them as
// doubles. The expected totals were worked out apart from the program, in
// Python, over the same generated amounts (the generator and the script
// are in the cases' comments).
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMoney.h"
#include "support/kxTestAmounts.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

Money M(const char* text) { return Money::FromSqlText(QString::fromLatin1(text)).value(); }

class MoneySum : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE Importes (Id INTEGER NOT NULL, Importe %1)")
                                .arg(conn->Dialect().ColumnType(TFieldType::BCD)));
    }
    // The one value of a SELECT, read as the program reads an amount; the
    // type of its column declared (the layer's way for an expression) or
    // not.
    Variant Valor(const QString& sql, bool declarado = true, const VariantList& params = {})
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        for (int i = 0; i < params.size(); ++i) q.Params().Item(i).SetValue(params[i]);
        if (declarado) q.SetColumnTypes({TFieldType::BCD});
        q.Open();
        return q.Fields()[0]->Value();
    }
    QString Suma(const QString& expr) const { return conn->Dialect().SumMoney(expr); }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// One million amounts of 0.01 to 999,999.99, two decimals each: cents =
// 1 + splitmix64() % 99999999, state seeded with 74. Worked out with
// Python's decimal: sum(Decimal(c) / 100 for c in cents) =
// 500388268834.68; SQLite's SUM over the same doubles gives
// 500388268834.692, one cent off once rounded.
TEST_F(MoneySum, AMillionAmountsAddToTheCent)
{
    TkxTestAmounts importes(74);
    RunInTransaction(*conn, [&] {
        TkxBulkInserter rows(*conn, QStringLiteral("Importes"), {QStringLiteral("Id"), QStringLiteral("Importe")});
        for (int i = 0; i < 1000000; ++i) rows.Add({Variant(i), Variant(importes.Next(99999999))});
        rows.Flush();
    });
    const QString esperado = QStringLiteral("500388268834.68");
    const QString suma = QStringLiteral("SELECT %1 FROM Importes").arg(Suma(QStringLiteral("Importe")));
    EXPECT_EQ(Valor(suma).ToMoney().ToSqlText(), esperado);
    EXPECT_EQ(Valor(suma, false).ToMoney().ToSqlText(), esperado);
    // Grouped: the two halves (ids below and from 500,000) add up to the same.
    TkxQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(QStringLiteral("SELECT %1 FROM Importes GROUP BY Id / 500000").arg(Suma(QStringLiteral("Importe"))));
    q.SetColumnTypes({TFieldType::BCD});
    q.Open();
    Money total;
    int grupos = 0;
    for (q.First(); !q.Eof(); q.Next(), ++grupos) total += q.Fields()[0]->AsCurrency();
    EXPECT_EQ(grupos, 2);
    EXPECT_EQ(total.ToSqlText(), esperado);
}

// The edges: no rows and only nulls give null, as SUM; whole totals,
// negative ones and totals beyond what a double carries to four decimals
// (from 2^39, about 549,755 million) come back exact; AddMoney adds a kept total's
// amounts alike and gives null for a null.
TEST_F(MoneySum, NullsWholeAndVeryLargeTotals)
{
    struct Caso {
        const char* nombre;
        QList<const char*> importes; // nullptr: a null
        const char* suma;            // nullptr: null
    };
    const Caso casos[] = {
        {"sin filas", {}, nullptr},
        {"solo nulos", {nullptr, nullptr}, nullptr},
        {"enteros", {"10", "-3", "1000000"}, "1000007"},
        {"negativos", {"-0.01", "-999999.99", nullptr}, "-1000000"},
        {"cuatro decimales", {"0.0001", "0.0002", "-0.0004"}, "-0.0001"},
        {"más de 549.755 millones", {"500000000000.0001", "500000000000.0001", "500000000000.0001", "0.0003"}, "1500000000000.0006"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        conn->ExecuteDirect(QStringLiteral("DELETE FROM Importes"));
        int id = 0;
        for (const char* importe : c.importes) {
            TkxQuery ins;
            ins.SetConnection(conn.get());
            ins.SetSQLText(QStringLiteral("INSERT INTO Importes (Id, Importe) VALUES (:ID, :IMPORTE)"));
            ins.ParamByName(QStringLiteral("ID")).SetAsInteger(++id);
            ins.ParamByName(QStringLiteral("IMPORTE")).SetValue(importe ? Variant(M(importe)) : Variant::Null());
            ins.ExecSQL();
        }
        const Variant v = Valor(QStringLiteral("SELECT %1 FROM Importes").arg(Suma(QStringLiteral("Importe"))));
        if (!c.suma) {
            EXPECT_TRUE(v.IsNull());
            continue;
        }
        EXPECT_EQ(v.ToMoney().ToSqlText(), QString::fromLatin1(c.suma));
    }
    const QString add = conn->Dialect().AddMoney(QStringLiteral(":A"), QStringLiteral(":B"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ") + add, true, {Variant(M("500000000000.0001")), Variant(M("500000000000.0002"))})
                  .ToMoney()
                  .ToSqlText(),
              QStringLiteral("1000000000000.0003"));
    EXPECT_TRUE(Valor(QStringLiteral("SELECT ") + add, true, {Variant(M("1.5")), Variant::Null()}).IsNull());
}

} // namespace
