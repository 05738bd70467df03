// A company made as a new user makes it, on both backends: seeded with the
// chart the program ships (the answer yes to the model chart), its VAT
// types, accounting groups and fiscal year; an invoice of it posts straight
// into the journal, checked, on sub-accounts of that chart (the customer's
// under 430, sales 700, output VAT and surcharge 477), with no line whose
// account is missing (CuentaError).
#include "salesDbTest.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProgramFolder.h"
#include "masters/pcNuevaEmpresa.h"
#include "portfolio/portfolioSchema.h"
#include "sales/qzAsientoVentas.h"

namespace {

// Exact amounts from SQL number text. It dereferences the parsed value without a check, so the
// text must be a valid number.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Prepares a company through the same seeding a new user goes through, then adds the customers and
// invoices by hand. Accounts, VAT types and groups that the test doesn't insert must therefore
// come from the seeding, which is what the expected journal lines prove.
class AsientoEmpresaNueva : public SalesDbTest {
protected:
    // Adds the portfolio and accounting tables to those of the sales tests; the base call stays so
    // that the sales tables are still made.
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, accounting::AccountingTables());
    }
    // Extends the base name just as MoreTables extends the base tables, so that this larger set
    // goes by a name of its own. Change the two together.
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" AsientoEmpresaNueva"); }
    // The order matters. The base creates conn, which then becomes the main connection; the data
    // folder and the message presenter must be in place before the seeding, which reads the
    // shipped chart and asks whether to copy it.
    void SetUp() override
    {
        SalesDbTest::SetUp();
        SetMainConnection(conn.get());
        masters::RegistroEmpresaActiva().Decimales = 2;
        SetProgramDataFolder(QStringLiteral(KX_DATA_FOLDER));
        // Answers yes to whatever is asked and keeps the text. The former presenter is saved so
        // that TearDown can restore it.
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrYes;
        });
        // Seeds company 1 for a date in 2026. The test's queries on Empresa = 1 and Ejercicio =
        // 2026, and the March dates of the documents, rely on these values.
        masters::SeedNewCompany(*conn, 1, QDate(2026, 3, 1));
    }
    // Undoes SetUp before the base takes its part down. The presenter captures this fixture and
    // the main connection points at its conn, so neither may stay registered once the fixture is
    // gone.
    void TearDown() override
    {
        SetMessagePresenter(m_presenter);
        SetProgramDataFolder(QString());
        SetMainConnection(nullptr);
        SalesDbTest::TearDown();
    }
    // Invoice `numero` of customer `cliente` (regime `regimen`) for 100 net
    // of the product group "General", VAT type "Normal".
    void Factura(const QString& numero, int cliente, int regimen, const char* porcRE, const char* cuotaRE)
    {
        // 100 net plus 21 VAT, plus the surcharge: 121 for the first invoice and 121 + 5.2 = 126.2
        // for the second.
        const Money total = M("121") + M(cuotaRE);
        // The account is built by appending the customer's code to seven digits, so customer 1
        // gets 43000001. Use codes of one digit, or the account and the NIF change length. The
        // fiscal name differs from the plain name on purpose: it is the one expected as the title
        // of the new sub-account.
        Insert(QStringLiteral("Clientes"), {{"Codigo", cliente},
                                            {"Nombre", QStringLiteral("Cliente %1").arg(cliente)},
                                            {"NombreFiscal", QStringLiteral("Cliente %1 SL").arg(cliente)},
                                            {"CuentaContable", QStringLiteral("4300000%1").arg(cliente)},
                                            {"RegimenIVA", regimen},
                                            {"NIF", QStringLiteral("B1234567%1").arg(cliente)}});
        const QString albaran = QStringLiteral("A") + numero;
        // The invoice has no lines of its own here; its net amount is broken down by the lines of
        // this delivery note, whose group "General" leads to the sales account 70000001.
        Insert(QStringLiteral("AlbaranesVentasCab"), {{"Numero", albaran},
                                                      {"Estado", 2},
                                                      {"GrupoContable", QStringLiteral("General")},
                                                      {"Fecha", QDateTime(QDate(2026, 3, 10), QTime())}});
        // The amount has to equal the invoice's ImporteNeto, or the sales line of the entry would
        // not balance with the rest.
        Insert(QStringLiteral("AlbaranesVentasLin"), {{"Numero", albaran},
                                                      {"Linea", 10000},
                                                      {"GrupoContable", QStringLiteral("General")},
                                                      {"Importe", M("100")},
                                                      {"Cantidad", M("1")}});
        // ImporteIVA holds VAT and surcharge together, 21 + 5.2 = 26.2 in the second case, so that
        // net plus tax gives the total.
        Insert(QStringLiteral("FacturasVentas"), {{"Numero", numero},
                                                  {"Serie", 1},
                                                  {"Fecha", QDateTime(QDate(2026, 3, 15), QTime())},
                                                  {"Estado", 1},
                                                  {"Cliente", cliente},
                                                  {"Nombre", QStringLiteral("Cliente %1").arg(cliente)},
                                                  {"NombreFiscal", QStringLiteral("Cliente %1 SL").arg(cliente)},
                                                  {"NIF", QStringLiteral("B1234567%1").arg(cliente)},
                                                  {"RegimenIVA", regimen},
                                                  {"ImporteNeto", M("100")},
                                                  {"ImporteIVA", M("21") + M(cuotaRE)},
                                                  {"TotalFactura", total}});
        // Ties the invoice to its delivery note, the path from the invoice to the amounts by
        // accounting group.
        Insert(QStringLiteral("FacturasVentasAlba"), {{"Numero", numero}, {"NumAlbaran", albaran}});
        // Here VAT and surcharge are kept apart, which lets the entry post them to two accounts,
        // 47700001 and 47700002. The type "Normal" must be one that the seeding created.
        Insert(QStringLiteral("FacturasVentasIVA"), {{"Numero", numero},
                                                     {"Tipo", QStringLiteral("Normal")},
                                                     {"Base", M("100")},
                                                     {"PorcIVA", M("21")},
                                                     {"CuotaIVA", M("21")},
                                                     {"PorcRE", M(porcRE)},
                                                     {"CuotaRE", M(cuotaRE)}});
    }

    // Texts shown since the last clear(): first those of the seeding, later those of each posting.
    QStringList messages;
    TkxMessagePresenter m_presenter;
};

TEST_F(AsientoEmpresaNueva, AnInvoicePostsIntoTheShippedChartWithoutAWarning)
{
    // The seeding must have asked exactly this one question. If not, the chart may not have been
    // copied and the rest would fail for a less obvious reason.
    ASSERT_EQ(messages, QStringList{"¿Desea Copiar el Plan Contable Modelo?"});
    struct TCaso {
        const char* Numero;
        int Cliente;
        int Regimen;
        const char* PorcRE;
        const char* CuotaRE;
        QStringList Lineas; // Cuenta|CuentaError|Signo|Debe|Haber
    };
    // The rows stay in the database between cases, so each needs its own invoice number and
    // customer. The lines must balance: in the second, 126.2 on the debit side equals 21 + 5.2 +
    // 100 on the credit side.
    const TCaso casos[] = {
        // 100 + 21 % VAT.
        {"F1", 1, 0, "0", "0", {"43000001|<null>|D|121|0", "47700001|<null>|H|0|21", "70000001|<null>|H|0|100"}},
        // A customer of the surcharge regime: 5.2 % more, to its own account.
        {"F2", 2, 1, "5.2", "5.2",
         {"43000002|<null>|D|126.2|0", "47700001|<null>|H|0|21", "47700002|<null>|H|0|5.2", "70000001|<null>|H|0|100"}},
    };
    sales::TpuAsiento pu(nullptr, conn.get());
    // As the invoicing posts: checked into the journal, refused on any error.
    pu.ConDiagnosis = true;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Numero);
        Factura(QString::fromLatin1(c.Numero), c.Cliente, c.Regimen, c.PorcRE, c.CuotaRE);
        // Drops the question of the seeding and whatever an earlier case left, so the check after
        // posting sees the messages of this invoice alone.
        messages.clear();
        // With ConDiagnosis set a refused entry is expected to surface here, and the ASSERT stops
        // the test because pu.Numero would not name a posted entry for the queries that follow.
        ASSERT_NO_THROW(pu.AsentarFactura(QString::fromLatin1(c.Numero)));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM ZEVAsientosCab WHERE Empresa = 1 AND Ejercicio = 2026 AND Numero = %1")
                           .arg(pu.Numero)),
                  QStringList{"1"});
        // Ordering by Linea makes the sequence part of the check: customer, VAT, surcharge if
        // there is one, then sales. A null CuentaError shows as <null> in the row text.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, CuentaError, Signo, Debe, Haber FROM ZEVAsientosLin WHERE Empresa = 1 "
                                      "AND Ejercicio = 2026 AND Numero = %1 ORDER BY Linea")
                           .arg(pu.Numero)),
                  c.Lineas);
    }
    // The customers' sub-accounts were made under 4300 of the chart.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Titulo FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta LIKE '4300%' ORDER BY Cuenta")),
              (QStringList{"4300|Clientes (euros)", "43000000|Clientes varios", "43000001|Cliente 1 SL", "43000002|Cliente 2 SL"}));
    // Counts over the whole table, with no filter by company or entry, so a line with an account
    // error outside the two entries compared above would be noticed too.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE CuentaError IS NOT NULL")), QStringList{"0"});
}

} // namespace
