// The exchange rate of a currency on a date, once per backend: the rate of
// that day, else the latest one before it, else none (0); the wrapper
// starts every call from 0, and the procedure is reached by its name.
#include "masters/spAuxiliares.h"
#include "masters/mastersSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

// Asks for rates in three ways over the same three seeded rows: a wrapper object whose members
// carry the input and the result, a free function returning an optional, and a stored procedure
// run by name. SetUp makes the tables and fills them before each test. The wrapper reports a
// missing rate as 0 and the free function as an empty optional; the first test holds the two
// together.
class Cotizaciones : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, MastersTables());
        });
        // The rates' currencies.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Monedas (Codigo) VALUES ('USD'), ('GBP')"));
        const struct {
            const char* moneda;
            QDate fecha;
            double rate;
        } rows[] = {{"USD", QDate(2024, 1, 10), 1.10}, {"USD", QDate(2024, 1, 15), 1.20}, {"GBP", QDate(2024, 1, 12), 0.85}};
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("INSERT INTO MonedasCotizaciones (Moneda, Fecha, Cotizacion) VALUES (:PARAM_M, :PARAM_F, :PARAM_C)"));
        // One query object serves the three rows: each pass overwrites all three parameters before
        // running it again.
        for (const auto& r : rows) {
            q.ParamByName(QStringLiteral("PARAM_M")).SetValue(QString::fromLatin1(r.moneda));
            q.ParamByName(QStringLiteral("PARAM_F")).SetValue(QDateTime(r.fecha, QTime(0, 0)));
            q.ParamByName(QStringLiteral("PARAM_C")).SetValue(r.rate);
            q.ExecSQL();
        }
    }
    // Declared before `conn` and so destroyed after it, as members go in reverse order.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(Cotizaciones, RateOfTheDayOrTheLatestBefore)
{
    const struct {
        const char* moneda;
        QDate fecha;
        double expected;
    } cases[] = {
        {"USD", QDate(2024, 1, 10), 1.10}, // its own day
        {"USD", QDate(2024, 1, 12), 1.10}, // the latest before
        {"USD", QDate(2024, 1, 15), 1.20},
        {"USD", QDate(2024, 3, 1), 1.20},
        {"USD", QDate(2024, 1, 9), 0},     // nothing before
        {"GBP", QDate(2024, 1, 12), 0.85},
        {"GBP", QDate(2024, 1, 11), 0},
        {"JPY", QDate(2024, 1, 15), 0},    // no rate at all
        {"usd", QDate(2024, 1, 15), 0},    // codes are exact
        {"USD", QDate(), 0},               // no date
    };
    // One wrapper serves all the cases, so the 0 for 9 January, right after the 1.20 of 1 March,
    // also shows that no old result is left over.
    TspGetCotizacionMoneda sp(nullptr, conn.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.moneda), c.fecha.toString(Qt::ISODate)).toStdString());
        sp.Moneda = QString::fromLatin1(c.moneda);
        sp.Fecha = c.fecha;
        EXPECT_TRUE(sp.Execute());
        EXPECT_DOUBLE_EQ(sp.Cotizacion, c.expected);
        const std::optional<double> direct = GetCotizacionMoneda(*conn, sp.Moneda, c.fecha);
        // Holds because no seeded rate is 0, so an expected 0 can only stand for no rate.
        EXPECT_EQ(direct.has_value(), c.expected != 0);
    }
}

TEST_F(Cotizaciones, EveryCallStartsFromZero)
{
    TspGetCotizacionMoneda sp(nullptr, conn.get());
    sp.Moneda = QStringLiteral("USD");
    sp.Fecha = QDate(2024, 2, 1);
    sp.Execute();
    // The zero below proves something only if this call left a rate behind, hence the ASSERT.
    ASSERT_DOUBLE_EQ(sp.Cotizacion, 1.20);
    sp.Moneda = QStringLiteral("JPY");
    sp.Execute();
    EXPECT_DOUBLE_EQ(sp.Cotizacion, 0);
}

TEST_F(Cotizaciones, ProcedureAnswersByItsName)
{
    RegisterCotizacionProcedures();
    TkxDBStoredProc proc;
    proc.SetConnection(conn.get());
    proc.SetProcedureName(QStringLiteral("GetCotizacionMoneda"));
    proc.AddParameter(QStringLiteral("@Moneda"), QStringLiteral("GBP"));
    // GBP has no rate on 30 June, so that of 12 January, 0.85, answers.
    proc.AddParameter(QStringLiteral("@Fecha"), QDateTime(QDate(2024, 6, 30), QTime(17, 45)));
    // Added without a value: the procedure puts the rate here, and it is read back after the run.
    proc.AddParameter(QStringLiteral("@Cotizacion"));
    proc.ExecProc();
    EXPECT_DOUBLE_EQ(proc.Parameters().ParamByName(QStringLiteral("@Cotizacion")).Value().ToDouble(), 0.85);
}

} // namespace
