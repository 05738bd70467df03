// The company options of accounting as their loader reads them from a
// company's parameters: the account groups and accounts, and the usual
// percentages, which are whole numbers.
#include "accounting/accountingOptions.h"

#include <gtest/gtest.h>

using namespace accounting;

namespace {

TAccountingOptions Read(const char* text)
{
    return AccountingOptionList().Leer(masters::TListaParametros(QString::fromUtf8(text)));
}

TEST(AccountingOptions, WithoutParametersEveryOptionHasItsDefault)
{
    const TAccountingOptions o = Read("");
    EXPECT_EQ(o.ContableGruposClientes, QStringLiteral("43;44"));
    EXPECT_EQ(o.ContableGruposProveedores, QStringLiteral("40;41;173;523"));
    EXPECT_EQ(o.ContableRepercutidoPorcIVA, Money::FromInt(21));
    EXPECT_EQ(o.ContableSoportadoPorcIVA, Money::FromInt(21));
    EXPECT_EQ(o.ContableRepercutidoPorcRE, Money());
    EXPECT_EQ(o.ContableCuentaIVASoportadoPagoCriterioCaja, QStringLiteral("47200001"));
}

TEST(AccountingOptions, StoredTextsConvertOrFallBack)
{
    const TAccountingOptions a = Read("ContableRepercutidoPorcIVA=10\nContableSoportadoPorcIVA=10,5\nContableRepercutidoPorcRE=x");
    EXPECT_EQ(a.ContableRepercutidoPorcIVA, Money::FromInt(10));
    EXPECT_EQ(a.ContableSoportadoPorcIVA, Money::FromInt(21));
    EXPECT_EQ(a.ContableRepercutidoPorcRE, Money());
    const TAccountingOptions b = Read("ContableGruposClientes= 43 \nContableGruposIRPF= ");
    EXPECT_EQ(b.ContableGruposClientes, QStringLiteral(" 43 "));
    EXPECT_EQ(b.ContableGruposIRPF, QStringLiteral("4751"));
}

} // namespace
