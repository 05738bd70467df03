// The customers join the data-cleaning utilities of masters through the
// columns sales registers, also customers kept from before their record
// was complete (no name, no payment method): their tax identifiers are
// cleaned, the accounts
// of active customers become IBAN with a new mandate, and a bill to collect
// from such an account takes that mandate. The IBAN was made with
// python3-stdnum's stdnum.es.ccc.to_iban.
#include "masters/cleaningFixture.h"

#include "accounting/accountingSchema.h"
#include "portfolio/portfolioLibrary.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "purchases/purchasesSchema.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"

using namespace masters;

namespace {

class SalesCleaning : public CleaningFixture {
protected:
    void SetUp() override
    {
        // Sales stands on accounting, whose accounts are cleaned too, and
        // on purchases, whose suppliers' columns are walked as well; the
        // purchase documents name the warehouses and products of products.
        Prepare(products::ProductsTables() + portfolio::PortfolioTables() + accounting::AccountingTables() + purchases::PurchasesTables() + sales::SalesTables(),
                {&portfolio::Library(), &sales::Library()});
    }
};

TEST_F(SalesCleaning, CustomersColumnsAreCleanedAndGiveTheirMandates)
{
    Sql(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs) VALUES ('CAIXESBBXXX', '2100')"));
    Sql(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Estatus, NIF) VALUES (1, 1, 0, 'b-12.345 678'), (1, 2, 1, 'A1')"));
    Sql(QStringLiteral("INSERT INTO ClientesCtaPago (Empresa, Cliente, Codigo, NumeroCuenta) VALUES "
                       "(1, 1, 1, '21000418450200051332'), (1, 2, 1, '21000418450200051332')"));
    Sql(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Documento, NumeroVto, CCC) VALUES "
                       "(1, 1, 0, 0, 'F1', 1, '21000418450200051332')"));

    TpuLimpiarNIF nif(nullptr, process.get());
    ASSERT_TRUE(Run(nif)) << Notes(nif).join(u'\n').toStdString();
    EXPECT_EQ(nif.Changes(), QStringList{"Clientes 1: b-12.345 678 -> B12345678"});

    phases.clear();
    TpuConversionSEPA sepa(nullptr, process.get());
    ASSERT_TRUE(Run(sepa)) << Notes(sepa).join(u'\n').toStdString();
    // The inactive customer's account stays.
    EXPECT_EQ(Rows("SELECT Cliente, NumeroCuenta, Swift, SEPA_ReferenciaMandato FROM ClientesCtaPago ORDER BY Cliente"),
              (QStringList{"1|ES9121000418450200051332|CAIXESBBXXX|00000001", "2|21000418450200051332|<null>|<null>"}));
    EXPECT_EQ(Rows("SELECT CCC, Swift, SEPA_ReferenciaMandato, SEPA_TipoAdeudo FROM Efectos"),
              QStringList{"ES9121000418450200051332|CAIXESBBXXX|00000001|RCUR"});
    // The bills, registered below sales, are converted after the accounts.
    // The ledger accounts of accounting and the suppliers' accounts of
    // purchases, which sales stands on, come between.
    EXPECT_EQ(phases, (QStringList{"Bancos/Leyendo...", "Bancos/Bancos...", "ZEVCuentas/Leyendo...", "ZEVCuentas/Cuentas Contables...",
                                   "Proveedores/Leyendo...", "Proveedores/Proveedores...", "Clientes/Leyendo...", "Clientes/Clientes...", "Efectos/Leyendo...", "Efectos/Efectos..."}));
    EXPECT_TRUE(Notes(sepa).isEmpty()) << Notes(sepa).join(u'\n').toStdString();
}

} // namespace
