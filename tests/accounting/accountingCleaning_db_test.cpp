// The accounts join the data-cleaning utilities of masters through the
// columns accounting registers: the holder's tax identifier is cleaned and
// the bank account becomes IBAN with its BIC. The IBAN was made with
// python3-stdnum's stdnum.es.ccc.to_iban.
#include "masters/cleaningFixture.h"
#include "portfolio/portfolioSchema.h"

#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"

using namespace masters;

namespace {

class AccountingCleaning : public CleaningFixture {
protected:
    void SetUp() override { Prepare(portfolio::PortfolioTables() + accounting::AccountingTables(), {&accounting::Library()}); }
};

TEST_F(AccountingCleaning, AccountsColumnsAreCleanedAndConverted)
{
    Sql(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs) VALUES ('ESPCESMMXXX', '0030')"));
    Sql(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, NIF, CuentaBanco) VALUES "
                       "(1, '43000001', 'es b12345678', '00301001361234567890'), (1, '57200002', '12345678Z', NULL)"));

    TpuLimpiarNIF nif(nullptr, process.get());
    ASSERT_TRUE(Run(nif)) << Notes(nif).join(u'\n').toStdString();
    TpuConversionSEPA sepa(nullptr, process.get());
    ASSERT_TRUE(Run(sepa)) << Notes(sepa).join(u'\n').toStdString();
    EXPECT_EQ(Rows("SELECT Cuenta, NIF, CuentaBanco, Swift FROM ZEVCuentas ORDER BY Cuenta"),
              (QStringList{"43000001|ESB12345678|ES1000301001361234567890|ESPCESMMXXX", "57200002|12345678Z|<null>|<null>"}));
    EXPECT_EQ(sepa.Changes(), QStringList{"ZEVCuentas 43000001: 00301001361234567890 -> ES1000301001361234567890 ESPCESMMXXX"});
}

} // namespace
