// The conditions of the VAT totals, once per backend: a period text on a
// table's Fecha (blank: every date, "NULO": rows without date, a range from its first
// day to its last) and account prefixes that match as written, "%" and
// "_" included, with every value bound and none written into the SQL.
#include "tax/taxPeriodos.h"
#include "taxDatabase.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSQLParams.h"

namespace {

// Runs the generated conditions against real rows, so that what counts is which rows they select
// and not how their SQL is worded. Each case starts an empty parameter list, lets the function
// under test return a condition and fill that list, and hands both to Leer, which binds the values
// and returns the first column. The condition and its list belong together: one without the other
// cannot be run.
class Condiciones : public TaxDatabase {
protected:
    QStringList Leer(const QString& sql, const TkxSQLParamList& params)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL(QStringList{sql});
        params.ApplyTo(q.Params());
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) out << q.Fields()[0]->AsString();
        q.Close();
        return out;
    }
};

TEST_F(Condiciones, ThePeriodBoundsFechaOfTheTable)
{
    // The dates sit on the edges of the second quarter: the day before it, its first and last
    // days, the day after it, and a row with no date.
    Sql("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha) VALUES "
        "(1, 2024, 0, 1, '2024-03-31 00:00:00.000'), (1, 2024, 0, 2, '2024-04-01 00:00:00.000'), "
        "(1, 2024, 0, 3, '2024-06-30 00:00:00.000'), (1, 2024, 0, 4, '2024-07-01 00:00:00.000'), "
        "(1, 2024, 0, 5, NULL)");
    struct TCaso {
        const char* periodo;
        QStringList numeros;
    };
    // The open start in "..31-03-2024" still leaves out invoice 5: a row without date comes back
    // only for the blank period and for "NULO".
    const TCaso casos[] = {
        {"01-04-2024..30-06-2024", {"2", "3"}},
        {"  ", {"1", "2", "3", "4", "5"}},
        {"NULO", {"5"}},
        {"..31-03-2024", {"1"}},
    };
    for (const TCaso& c : casos) {
        TkxSQLParamList params;
        const QString condicion =
            tax::DateCondition(conn->Dialect(), QString::fromLatin1(c.periodo), QStringLiteral("ZEVFacturasCab"), params);
        EXPECT_FALSE(condicion.contains(QStringLiteral("2024"))) << condicion.toStdString();
        QString sql = QStringLiteral("SELECT Numero FROM ZEVFacturasCab WHERE Empresa = 1");
        // A period that sets no limit may give an empty condition, and an "AND" with nothing after
        // it would not be valid SQL.
        if (!condicion.isEmpty()) sql += QStringLiteral(" AND ") + condicion;
        EXPECT_EQ(Leer(sql + QStringLiteral(" ORDER BY Numero"), params), c.numeros) << c.periodo;
    }
    TkxSQLParamList params;
    EXPECT_FALSE(Refused([&] {
                     tax::DateCondition(conn->Dialect(), QStringLiteral("31-02-2024..x"), QStringLiteral("ZEVFacturasCab"),
                                        params);
                 }).isEmpty());
}

TEST_F(Condiciones, AccountPrefixesMatchAsWritten)
{
    // Were "_" and "%" wildcards, "47_" would also find 47200001, 4721 and 4751, and "4%" all six
    // accounts.
    Sql("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '47200001', 'IVA 21'), (1, '4721', 'IVA 10'), "
        "(1, '47_9', 'Raya'), (1, '4%x', 'Por ciento'), (1, '4\\1', 'Barra'), (1, '4751', 'IRPF')");
    struct TCaso {
        const char* grupos;
        QStringList cuentas;
    };
    // Groups are trimmed and empty ones skipped, so " 4751 ; ;472" is two prefixes. The last case
    // must find nothing: placed in the SQL as it stands, its OR 1=1 would return every account.
    const TCaso casos[] = {
        {"472", {"47200001", "4721"}},
        {" 4751 ; ;472", {"47200001", "4721", "4751"}},
        {"47_", {"47_9"}},
        {"4%", {"4%x"}},
        {"4\\", {"4\\1"}},
        {"x' OR 1=1 OR Cuenta LIKE '", {}},
    };
    for (const TCaso& c : casos) {
        TkxSQLParamList params;
        const QString condicion = tax::AccountGroupsCondition(QStringLiteral("ZEVCuentas.Cuenta"), QString::fromLatin1(c.grupos), params);
        EXPECT_FALSE(condicion.contains(QStringLiteral("47"))) << condicion.toStdString();
        EXPECT_EQ(Leer(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = 1 AND ") + condicion +
                           QStringLiteral(" ORDER BY Cuenta"),
                       params),
                  c.cuentas)
            << c.grupos;
    }
    TkxSQLParamList params;
    // Separators alone give no condition and no parameter, so a caller has to test for empty
    // before adding "AND".
    EXPECT_EQ(tax::AccountGroupsCondition(QStringLiteral("ZEVCuentas.Cuenta"), QStringLiteral(" ; "), params), QString());
    EXPECT_EQ(params.Count(), 0);
}

} // namespace
