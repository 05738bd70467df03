// A customer's portfolio state, once per backend: the open bills of his
// account summed by situation; the cancelled bills of remittances no longer
// in draft that the bank discounted fewer than DiasCirculante days ago, a
// B2B mandate never; and what invoicing reads of the customer.
#include "sales/qzOCartera.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "sales/salesSchema.h"
#include "support/kxTestConnection.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace sales;

namespace {

// Fixture for the tests below: each one starts on a freshly built connection with company 1 active
// and a limit of 58 days, and reaches the tables through Exec, Bill and Remittance.
class PortfolioState : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Session() and RegistroEmpresaActiva() are shared by the whole test program, so both are
        // copied before SetUp changes them and TearDown puts the copies back; otherwise company 1
        // and the day limits would leak into later tests.
        saved = Session();
        savedCompany = masters::RegistroEmpresaActiva();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, SalesTables());
        });
        Session().CurrentCompany = 1;
        masters::RegistroEmpresaActiva().DiasCirculante = 58;
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedCompany;
    }
    // Values are bound by position, not by name: values[i] goes to parameter i, so the list must
    // follow the order of the placeholders in the SQL. An empty list binds nothing and suits a
    // statement made of literals.
    void Exec(const QString& sql, const VariantList& values)
    {
        TkxDBCommand command;
        command.SetConnection(conn.get());
        command.SetCommandText(sql);
        for (int i = 0; i < values.size(); ++i) command.Parameters().Item(i).SetValue(values[i]);
        command.Execute();
    }
    // A bill of company 1 (or another) to collect or to pay.
    void Bill(int numero, const QString& cuenta, int situacion, const char* pendiente, int cancelado = 0,
              int remesa = 0, int mandato = 0, int cartera = 0, int empresa = 1)
    {
        // The values follow the placeholders, not the order of Bill's own arguments. A remesa of 0
        // is stored as NULL, meaning no remittance, and pendiente must be text that parses as
        // Money because the result is dereferenced unchecked.
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Cuenta, Situacion, ImportePdte, "
                            "Remesa, SEPA_TipoMandato) VALUES (:E, :N, :C, :X, :A, :S, :I, :R, :M)"),
             {empresa, numero, cartera, cancelado, cuenta, situacion, Variant(*Money::FromSqlText(QString::fromLatin1(pendiente))),
              remesa == 0 ? Variant() : Variant(remesa), mandato});
    }
    void Remittance(int numero, int estado, const QDateTime& descuento)
    {
        Exec(QStringLiteral("INSERT INTO RemesasCobros (Empresa, Numero, Estado, FechaDescuento) VALUES (1, :N, :S, :D)"),
             {numero, estado, descuento});
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedCompany;
    // Declared before conn, so it is destroyed after it.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QObject owner;
};

// Amounts are given as text so that decimals such as 12.3456 stay exact; the text must parse.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

TEST_F(PortfolioState, OpenBillsAreSummedBySituation)
{
    auto* estado = new TqzEstadoCarteraCliente(&owner, conn.get());
    // With no bills at all the call still succeeds and every sum is zero.
    ASSERT_TRUE(estado->Execute(QStringLiteral("430000007")));
    for (Money m : {estado->PdteCobrar(), estado->PdteImpagados(), estado->PdteAbonos(), estado->ACuenta(), estado->Circulante()})
        EXPECT_EQ(m, Money());

    // Situation 1 feeds PdteImpagados, 0 PdteCobrar (50.00 + 20.25 = 70.25), 2 PdteAbonos, which
    // keeps its negative sign, and 3 ACuenta, whose four decimals must come back unrounded.
    Bill(1, QStringLiteral("430000007"), 1, "100.00");
    Bill(2, QStringLiteral("430000007"), 0, "50.00");
    Bill(3, QStringLiteral("430000007"), 0, "20.25");
    Bill(4, QStringLiteral("430000007"), 2, "-30.10");
    Bill(5, QStringLiteral("430000007"), 3, "12.3456");
    // Not counted: settled, another account, another company, payables.
    Bill(6, QStringLiteral("430000007"), 0, "1000", 1);
    Bill(7, QStringLiteral("430000008"), 0, "1000");
    // The trailing arguments are cancelado, remesa, mandato, cartera and empresa. Each excluded
    // bill is of 1000, so counting one by mistake would turn 70.25 into 1070.25.
    Bill(8, QStringLiteral("430000007"), 0, "1000", 0, 0, 0, 0, 2);
    Bill(9, QStringLiteral("430000007"), 0, "1000", 0, 0, 0, 1);
    // The same object that gave zeros runs again, so Execute has to read the bills anew.
    ASSERT_TRUE(estado->Execute(QStringLiteral("430000007")));
    EXPECT_EQ(estado->PdteCobrar(), M("70.25"));
    EXPECT_EQ(estado->PdteImpagados(), M("100.00"));
    EXPECT_EQ(estado->PdteAbonos(), M("-30.10"));
    EXPECT_EQ(estado->ACuenta(), M("12.3456"));
    // Bill 6 is cancelled but belongs to no remittance, so it does not circulate either.
    EXPECT_EQ(estado->Circulante(), Money());
}

TEST_F(PortfolioState, DiscountedBillsCirculateForDiasCirculanteDays)
{
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    // Whole calendar days decide, not elapsed hours: with a limit of 58, a discount 57 days ago
    // counts at any hour, while one 58 days ago does not, even at 23:59. A date after today still
    // counts.
    struct Case {
        const char* what;
        int remittanceState;
        QDateTime discounted;
        int mandate;
        bool counts;
    } cases[] = {
        {"discounted 57 days ago", 1, today.addDays(-57).addSecs(23 * 3600), 0, true},
        {"discounted 58 days ago", 1, today.addDays(-58), 0, false},
        {"discounted 58 days ago, late in the day", 1, today.addDays(-58).addSecs(23 * 3600 + 59 * 60), 0, false},
        {"discounted today", 2, today.addSecs(10 * 3600), 0, true},
        {"dated after today", 1, today.addDays(3), 0, true},
        {"a draft remittance", 0, today.addDays(-1), 0, false},
        {"a B2B mandate", 1, today.addDays(-1), 1, false},
    };
    int numero = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn->ExecuteDirect(QStringLiteral("DELETE FROM Efectos"));
        conn->ExecuteDirect(QStringLiteral("DELETE FROM RemesasCobros"));
        // The number advances here and is shared by the remittance and its bill; adding 100 and
        // 200 below keeps the other bills' numbers distinct.
        Remittance(++numero, c.remittanceState, c.discounted);
        Bill(numero, QStringLiteral("430000007"), 0, "75.50", 1, numero, c.mandate);
        // A bill still open and one unpaid are no part of what circulates.
        Bill(numero + 100, QStringLiteral("430000007"), 0, "9.00", 0, numero);
        // Cancelled like the counted bill, but in situation 1. Including either 9.00 bill would
        // give 84.50 instead of 75.50, or 9.00 where zero is expected.
        Bill(numero + 200, QStringLiteral("430000007"), 1, "9.00", 1, numero);
        TqzEstadoCarteraCliente estado(&owner, conn.get());
        estado.Execute(QStringLiteral("430000007"));
        EXPECT_EQ(estado.Circulante(), c.counts ? M("75.50") : Money());
    }
    // The days are the company's when the state is read.
    masters::RegistroEmpresaActiva().DiasCirculante = 10;
    conn->ExecuteDirect(QStringLiteral("DELETE FROM Efectos"));
    conn->ExecuteDirect(QStringLiteral("DELETE FROM RemesasCobros"));
    Remittance(1, 1, today.addDays(-9));
    Remittance(2, 1, today.addDays(-10));
    // The amounts differ so that the sum tells which bill counted: 1.25 for nine days ago alone,
    // 3.75 if the one at exactly ten days were let in.
    Bill(1, QStringLiteral("430000007"), 0, "1.25", 1, 1);
    Bill(2, QStringLiteral("430000007"), 0, "2.50", 1, 2);
    TqzEstadoCarteraCliente estado(&owner, conn.get());
    estado.Execute(QStringLiteral("430000007"));
    EXPECT_EQ(estado.Circulante(), M("1.25"));
}

TEST_F(PortfolioState, InvoicingDataOfACustomer)
{
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, CuentaContable, LimiteCredito) VALUES (1, 7, :N, :C, :L)"),
         {QStringLiteral("Ferretería Sol"), QStringLiteral("430000007"), Variant(M("1500.50"))});
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, CuentaContable, LimiteCredito) VALUES (2, 8, 'Otra', '430000008', 10)"),
         {});
    TqzGetDatosClienteAFacturar datos(&owner, conn.get());
    // The outputs start with values no customer here has, so a match below proves that Execute
    // wrote them.
    QString cuenta = QStringLiteral("x"), nombre = QStringLiteral("x");
    Money limite = M("1");
    ASSERT_TRUE(datos.Execute(7, cuenta, limite, nombre));
    EXPECT_EQ(cuenta, QStringLiteral("430000007"));
    EXPECT_EQ(limite, M("1500.50"));
    EXPECT_EQ(nombre, QStringLiteral("Ferretería Sol"));
    // Another company's customer, and one that does not exist.
    for (int code : {8, 9}) {
        // On a miss the outputs are blanked, not left alone: code 8 arrives with customer 7's data
        // still in the variables.
        EXPECT_FALSE(datos.Execute(code, cuenta, limite, nombre));
        EXPECT_TRUE(cuenta.isEmpty());
        EXPECT_EQ(limite, Money());
        EXPECT_TRUE(nombre.isEmpty());
    }
}

} // namespace
