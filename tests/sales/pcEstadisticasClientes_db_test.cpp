// A customer's statistics on both backends, the expected figures worked out
// by hand from the test's own rows: the pending amounts, bills and credit
// are those of the customer it is invoiced to, the monthly sales its own
// (line amount x the note's rate, whatever the note's state), this year and
// the last; a customer without limit has a negative credit.
#include "salesDbTest.h"

#include "framework/data/kxDB.h"
#include "portfolio/portfolioSchema.h"
#include "sales/pcEstadisticasClientes.h"
#include "sales/pcVistasVentas.h"

using namespace sales;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

class EstadisticasCliente : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateViews(c, SalesViews());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" EstadisticasCliente"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
        masters::RegistroEmpresaActiva().DiasCirculante = 0;
        // 20 is invoiced to 10; 10 has a limit of 1000.
        Insert(QStringLiteral("Clientes"), {{"Codigo", Variant(10)}, {"Nombre", Variant(QStringLiteral("Central"))},
                                            {"FacturarA", Variant(10)}, {"CuentaContable", Variant(QStringLiteral("43000010"))},
                                            {"LimiteCredito", Variant(M("1000"))}});
        Insert(QStringLiteral("Clientes"), {{"Codigo", Variant(20)}, {"Nombre", Variant(QStringLiteral("Sucursal"))},
                                            {"FacturarA", Variant(10)}, {"CuentaContable", Variant(QStringLiteral("43000020"))}});
    }
    // A delivery note of the customer on the date, in the state, at the rate,
    // with one line per amount.
    void Note(const char* numero, int cliente, QDate fecha, int estado, double rate, std::initializer_list<const char*> amounts)
    {
        Insert(QStringLiteral("AlbaranesVentasCab"), {{"Numero", Variant(QString::fromLatin1(numero))},
                                                      {"VenCliente", Variant(cliente)},
                                                      {"Fecha", Variant(QDateTime(fecha, QTime(0, 0)))},
                                                      {"Estado", Variant(estado)},
                                                      {"Cotizacion", Variant(rate)}});
        int linea = 0;
        for (const char* a : amounts)
            Insert(QStringLiteral("AlbaranesVentasLin"), {{"Numero", Variant(QString::fromLatin1(numero))},
                                                          {"Linea", Variant(++linea)},
                                                          {"Importe", Variant(M(a))},
                                                          {"ImporteConIVA", Variant(M(a) * 2)},
                                                          {"ImporteSuplidos", Variant(Money())},
                                                          {"ImporteCoste", Variant(Money())}});
    }
    void Bill(int numero, const char* cuenta, int situacion, const char* amount)
    {
        Insert(QStringLiteral("Efectos"), {{"Numero", Variant(numero)}, {"Cartera", Variant(0)}, {"Cancelado", Variant(0)},
                                           {"Cuenta", Variant(QString::fromLatin1(cuenta))}, {"Situacion", Variant(situacion)},
                                           {"ImportePdte", Variant(M(amount))}});
    }
};

TEST_F(EstadisticasCliente, TheInvoiceToCustomersStateAndItsOwnSalesByMonth)
{
    // Central's: a note not invoiced (with VAT 2 x 150), bills to collect
    // (200) and unpaid (50).
    Note("A1", 10, QDate(2026, 3, 4), 0, 1.0, {"100", "50"});
    Bill(1, "43000010", 0, "200");
    Bill(2, "43000010", 1, "50");
    Bill(6, "43000010", 2, "20"); // credit notes pending
    Bill(7, "43000010", 3, "30"); // paid on account
    // Sucursal's own sales: March 2026 two notes (one invoiced, state 2, one
    // at rate 1.5), May 2026 one; December 2025 one; 2024 is out.
    Note("B1", 20, QDate(2026, 3, 10), 2, 1.0, {"10.25", "4.75"});
    Note("B2", 20, QDate(2026, 3, 31), 0, 1.5, {"20"});
    Note("B3", 20, QDate(2026, 5, 1), 1, 1.0, {"7.5"});
    Note("B4", 20, QDate(2025, 12, 31), 2, 1.0, {"40"});
    Note("B5", 20, QDate(2024, 6, 1), 2, 1.0, {"99"});
    Bill(3, "43000020", 0, "999"); // Sucursal's own account: not read

    TpcEstadisticasCliente e(nullptr, conn.get());
    e.Calcular(20, 10, QDate(2026, 1, 5));
    const TEstadoVentasCliente& s = e.Estado;
    EXPECT_EQ(s.PdteFacturar, M("300"));
    EXPECT_EQ(s.PdteServir, Money());
    EXPECT_EQ(s.PdteCobrar, M("200"));
    EXPECT_EQ(s.PdteImpagados, M("50"));
    EXPECT_EQ(s.PdteAbonos, M("20"));
    EXPECT_EQ(s.ACuenta, M("30"));
    // 1000 - 300 - 200 - 50 - 20 + 30
    EXPECT_EQ(s.CreditoDisponible, M("460"));

    EXPECT_EQ(e.Actuales.Periodo, 2026);
    EXPECT_EQ(e.Anteriores.Periodo, 2025);
    std::array<Money, 12> actuales{};
    actuales[2] = M("45");  // 10.25 + 4.75 + 20 x 1.5
    actuales[4] = M("7.5");
    EXPECT_EQ(e.Actuales.Meses, actuales);
    EXPECT_EQ(e.Actuales.Total, M("52.5"));
    std::array<Money, 12> anteriores{};
    anteriores[11] = M("40");
    EXPECT_EQ(e.Anteriores.Meses, anteriores);
    EXPECT_EQ(e.Anteriores.Total, M("40"));

    // Central itself: its own sales, the same state; without a limit the
    // credit is negative.
    Exec(QStringLiteral("UPDATE Clientes SET LimiteCredito = 0"));
    e.Calcular(10, 10, QDate(2026, 12, 31));
    EXPECT_EQ(e.Estado.CreditoDisponible, M("-540"));
    EXPECT_EQ(e.Actuales.Meses[2], M("150"));
    EXPECT_EQ(e.Actuales.Total, M("150"));
    EXPECT_EQ(e.Anteriores.Total, Money());
}

} // namespace
