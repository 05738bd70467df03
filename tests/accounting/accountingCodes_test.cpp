// The customers' main account group and the digits of customer and
// supplier codes, from the open company's options and chart.
#include "accounting/accountingCodes.h"

#include "accounting/accountingOptions.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <gtest/gtest.h>

using namespace accounting;

namespace {

// The cases fix that blanks around a group are trimmed and that an empty first entry gives an
// empty group.
TEST(AccountingCodes, TheMainCustomerGroupIsTheFirstOfTheList)
{
    // The options are shared, so the former text is put back at the end; EXPECT, unlike ASSERT,
    // lets a failed case still reach that line.
    const QString saved = AccountingOptions().ContableGruposClientes;
    const std::pair<const char*, const char*> cases[] = {{"43;44", "43"}, {"430", "430"}, {" 44 ;43", "44"}, {";", ""}, {"", ""}};
    for (const auto& [groups, main] : cases) {
        AccountingOptions().ContableGruposClientes = QString::fromLatin1(groups);
        EXPECT_EQ(GetGrupoClientesPrincipal(), QString::fromLatin1(main)) << groups;
    }
    AccountingOptions().ContableGruposClientes = saved;
}

// The digits are the length less the levels, plus two: 8 - 5 + 2 = 5, 10 - 5 + 2 = 7 and 9 - 4 + 2
// = 7.
TEST(AccountingCodes, CodesHaveTheSubAccountLengthLessTheLevelsAndTwo)
{
    // A copy of the whole record, since the loop overwrites two of its fields.
    const masters::TqzRegistroEmpresaActiva saved = masters::RegistroEmpresaActiva();
    const struct {
        int length, levels, digits;
    } cases[] = {{8, 5, 5}, {10, 5, 7}, {9, 4, 7}};
    for (const auto& c : cases) {
        masters::RegistroEmpresaActiva().ContableSubcuentasLong = uint8_t(c.length);
        masters::RegistroEmpresaActiva().ContableNivelesPC = uint8_t(c.levels);
        EXPECT_EQ(GetLongitudCodigoAuxiliar(), c.digits) << c.length << "/" << c.levels;
    }
    masters::RegistroEmpresaActiva() = saved;
}

} // namespace
