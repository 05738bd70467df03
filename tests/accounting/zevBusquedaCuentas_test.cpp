// What a typed search over the chart becomes, on a chart of 5 levels and
// 8-digit sub-accounts; the patterns written out by hand from the rules.
#include "accounting/zevBusquedaCuentas.h"

#include "framework/data/kxDialect.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <gtest/gtest.h>

using namespace accounting;

namespace {

// Checks the three steps from typed text to search: a code filter for numbers, a LIKE pattern for
// words and the SQL condition that takes the pattern as a bound parameter. The results depend on
// the global company record, so the fixture sets its sub-account length and levels before each
// case and restores the saved copy afterwards.
class BusquedaCuentas : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
        masters::RegistroEmpresaActiva().ContableNivelesPC = 5;
    }
    void TearDown() override { masters::RegistroEmpresaActiva() = saved; }
    masters::TqzRegistroEmpresaActiva saved;
};

TEST_F(BusquedaCuentas, ANumberIsACodePrefixExpandedWhenTypedWithADot)
{
    // Each number ends in *, not the SQL %. The dot stands for the missing zeros: 572.25 becomes
    // 572, 000, 25 to reach 8 digits.
    const std::pair<const char*, const char*> cases[] = {
        {"43", "43*"},
        {" 430 ", "430*"},
        {"43.1", "43000001*"},
        {"572.25", "57200025*"},
        {"garcia", ""},
        {"43a", ""},
        {"", ""},
    };
    for (const auto& [text, filtro] : cases)
        EXPECT_EQ(FiltroCodigoCuenta(QString::fromUtf8(text)), QString::fromUtf8(filtro)) << text;
}

TEST_F(BusquedaCuentas, TextBecomesALikePatternWithTheUsersWildcardsEscaped)
{
    const auto E = TModoBusquedaCuentas::EmpiezaPor;
    const auto C = TModoBusquedaCuentas::CualquierPosicion;
    // In CualquierPosicion the ends are trimmed and each inner space gives its own %, so two
    // spaces leave %%, which matches the same as one. EmpiezaPor keeps spaces and adds no leading
    // %.
    const std::tuple<const char*, TModoBusquedaCuentas, const char*> cases[] = {
        {"garcia lopez", C, "%garcia%lopez%"},
        {"  garcia  lopez ", C, "%garcia%%lopez%"},
        {"garcia lopez", E, "garcia lopez%"},
        {"gar*cia", E, "gar%cia%"},
        {"gar*cia", C, "%gar%cia%"},
        {"50%", C, "%50\\%%"},
        {"a_b", E, "a\\_b%"},
        {"c:\\x", C, "%c:\\\\x%"},
    };
    for (const auto& [text, modo, patron] : cases)
        EXPECT_EQ(PatronBusquedaCuentas(QString::fromUtf8(text), modo), QString::fromUtf8(patron)) << text;
}

TEST_F(BusquedaCuentas, TheConditionNamesTheFiveColumnsAndTheBoundParameter)
{
    const TkxDialect& dialect = SQLiteDialect();
    const QString condicion = CondicionBusquedaCuentas(dialect, QStringLiteral("P"));
    QStringList partes;
    // The columns are qualified with ZEVCuentas itself, so a query using this condition must
    // expose the table under that name.
    for (const char* c : {"Titulo", "NIF", "NombreComercial", "LibreTexto1", "LibreTexto2"})
        partes << QStringLiteral("LOWER(ZEVCuentas.%1) LIKE LOWER(:P) ESCAPE '\\'").arg(QLatin1String(c));
    EXPECT_EQ(condicion, u'(' + partes.join(QStringLiteral(" OR ")) + u')');
}

} // namespace
