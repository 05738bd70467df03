// The suppliers join the data-cleaning utilities of masters through the
// columns purchases registers: their tax identifiers are cleaned, and the
// accounts of active suppliers become IBAN only when their bank's BIC is
// known. The IBAN was made with python3-stdnum's stdnum.es.ccc.to_iban.
#include "masters/cleaningFixture.h"

#include "accounting/accountingSchema.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/purchasesSchema.h"

using namespace masters;

namespace {

class PurchasesCleaning : public CleaningFixture {
protected:
    // Purchases stands on products, portfolio and accounting: their tables
    // are there, as in the program.
    void SetUp() override
    {
        Prepare(products::ProductsTables() + portfolio::PortfolioTables() + accounting::AccountingTables() + purchases::PurchasesTables(),
                {&purchases::Library()});
    }
};

TEST_F(PurchasesCleaning, SuppliersColumnsAreCleanedAndConvertedWithTheirBIC)
{
    Sql(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs) VALUES ('BSCHESMMXXX', '0049')"));
    Sql(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago, Estatus, NIF) VALUES "
                       "(1, 7, 'Papeles', 'CON', 0, ' x1234567-l '), (1, 8, 'Sol', 'CON', 2, NULL)"));
    Sql(QStringLiteral("INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta) VALUES "
                       "(1, 7, 1, '00491500010511123456'), (1, 7, 2, '01822370460011223344'), "
                       "(1, 8, 1, '00491500010511123456')"));

    TpuLimpiarNIF nif(nullptr, process.get());
    ASSERT_TRUE(Run(nif)) << Notes(nif).join(u'\n').toStdString();
    EXPECT_EQ(Rows("SELECT Codigo, NIF FROM Proveedores ORDER BY Codigo"), (QStringList{"7|X1234567L", "8|<null>"}));

    TpuConversionSEPA sepa(nullptr, process.get());
    ASSERT_TRUE(Run(sepa)) << Notes(sepa).join(u'\n').toStdString();
    EXPECT_EQ(Rows("SELECT Proveedor, Codigo, NumeroCuenta, Swift FROM ProveedoresCtaPago ORDER BY Proveedor, Codigo"),
              (QStringList{"7|1|ES8200491500010511123456|BSCHESMMXXX", "7|2|01822370460011223344|<null>",
                           "8|1|00491500010511123456|<null>"}));
    EXPECT_EQ(Notes(sepa), QStringList{"Proveedor - 7 - Código Banco No Reconocido: 0182. No se ha convertido"});
}

} // namespace
