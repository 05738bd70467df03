// The banks and bills join the data-cleaning utilities of masters through
// the columns portfolio registers: the company's banks and the open bills
// become IBAN with their BIC; a cancelled bill stays; a bill to collect
// looks for the mandate of its account and, with no account that gives one,
// says so. The IBANs were made with python3-stdnum's stdnum.es.ccc.to_iban.
#include "masters/cleaningFixture.h"

#include "portfolio/portfolioLibrary.h"
#include "portfolio/portfolioSchema.h"

using namespace masters;

namespace {

class PortfolioCleaning : public CleaningFixture {
protected:
    void SetUp() override { Prepare(portfolio::PortfolioTables(), {&portfolio::Library()}); }
};

TEST_F(PortfolioCleaning, BanksAndOpenBillsBecomeIBAN)
{
    Sql(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs) VALUES ('CAIXESBBXXX', '2100'), "
                       "('BSCHESMMXXX', '0049'), ('CAGLESMMXXX', '2080')"));
    Sql(QStringLiteral("INSERT INTO Bancos (Empresa, Codigo, CCC) VALUES (1, 'B1', '20800001150000000001')"));
    Sql(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Documento, NumeroVto, CCC) VALUES "
                       "(1, 1, 0, 0, 'F1', 1, '21000418450200051332'), (1, 2, 1, 0, 'C9', 2, '00491500010511123456'), "
                       "(1, 3, 0, 1, 'F3', 1, '21000418450200051332')"));

    TpuConversionSEPA sepa(nullptr, process.get());
    ASSERT_TRUE(Run(sepa)) << Notes(sepa).join(u'\n').toStdString();
    EXPECT_EQ(Rows("SELECT Codigo, CCC, Swift FROM Bancos"), QStringList{"B1|ES9520800001150000000001|CAGLESMMXXX"});
    EXPECT_EQ(Rows("SELECT Numero, CCC, Swift, SEPA_TipoAdeudo FROM Efectos ORDER BY Numero"),
              (QStringList{"1|ES9121000418450200051332|CAIXESBBXXX|<null>", "2|ES8200491500010511123456|BSCHESMMXXX|<null>",
                           "3|21000418450200051332|<null>|<null>"}));
    EXPECT_EQ(Notes(sepa), QStringList{"Efecto - F1/1 - No se ha encontrado en clientes la cuenta IBAN: ES9121000418450200051332 "
                                       "para buscar la referencia del mandato."});
}

} // namespace
