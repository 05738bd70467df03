// What the account finders make of a typed text, and the level selector's
// ticks, on a chart of 5 levels and 8-digit sub-accounts; every expected
// value worked out by hand.
#include "accounting/zevBuscarCuentas.h"

#include "framework/data/kxDialect.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <gtest/gtest.h>

using namespace accounting;

namespace {

// Compares the text and list helpers' results with literal tables and opens no database
// connection. The fixture copies the global company record, sets the two chart settings for each
// case and puts the whole record back, so no case changes what later tests see. Pattern and
// condition are tested apart but belong together: the backslashes expected in the patterns work
// through the ESCAPE clause expected in the condition.
class BuscarCuentas : public ::testing::Test {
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

TEST_F(BuscarCuentas, NameSearchPatterns)
{
    // Without anywhere, spaces stay as typed and * becomes %; with it, the ends are trimmed and
    // inner spaces become % too. The literal "50\\%%" holds 50\%%, an escaped percent sign
    // followed by the closing wildcard.
    const struct {
        const char* text;
        bool anywhere;
        const char* pattern;
    } cases[] = {
        {"garcia", false, "garcia%"},
        {"gar*lopez", false, "gar%lopez%"},
        {"garcia lopez", false, "garcia lopez%"},
        {" garcia", false, " garcia%"},
        {"50%", false, "50\\%%"},
        {"a_b", false, "a\\_b%"},
        {"c:\\x", false, "c:\\\\x%"},
        {"  garcia lopez ", true, "%garcia%lopez%"},
        {"gar*cia", true, "%gar%cia%"},
        {"50% dto", true, "%50\\%%dto%"},
        {"z_L", true, "%z\\_L%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PatronBuscarCuenta(QString::fromUtf8(c.text), c.anywhere), QString::fromUtf8(c.pattern)) << c.text;
}

TEST_F(BuscarCuentas, TheNameConditionNamesTheFiveColumnsAndTheBoundParameter)
{
    const QString condicion = CondicionBuscarCuenta(SQLiteDialect(), QStringLiteral("C"), QStringLiteral("P"));
    QStringList partes;
    // The whole string is compared, so the order of the columns counts as well as their names.
    for (const char* c : {"Titulo", "NIF", "NombreComercial", "LibreTexto1", "LibreTexto2"})
        partes << QStringLiteral("LOWER(C.%1) LIKE LOWER(:P) ESCAPE '\\'").arg(QLatin1String(c));
    EXPECT_EQ(condicion, u'(' + partes.join(QStringLiteral(" OR ")) + u')');
}

TEST_F(BuscarCuentas, TypedNumbersBecomeCodePrefixes)
{
    // A dot is filled with zeros up to 8 digits: 43.25 gives 43, 0000, 25. Without a dot nothing
    // is padded.
    const struct {
        const char* text;
        const char* prefix; // nullptr: not a number
    } cases[] = {
        {"43", "43"}, {" 4300002 ", "4300002"}, {"43.1", "43000001"}, {"43.25", "43000025"}, {"572.3", "57200003"},
        {"garcia", nullptr}, {"43a", nullptr}, {"", nullptr}, {"4*", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> prefix = PrefijoBuscarCuenta(QString::fromLatin1(c.text));
        if (!c.prefix) EXPECT_FALSE(prefix.has_value()) << c.text;
        else EXPECT_EQ(prefix.value_or(QStringLiteral("<none>")), QString::fromLatin1(c.prefix)) << c.text;
    }
}

TEST_F(BuscarCuentas, LevelTicksAndTheListTheyGive)
{
    // Index i holds the tick of level i + 1.
    const QList<bool> t135{true, false, true, false, true};
    EXPECT_EQ(ListaNiveles(t135), QStringLiteral("1;3;5"));
    // All ticked gives an empty list, which MarcasNiveles reads back as all ticked.
    EXPECT_EQ(ListaNiveles({true, true, true, true, true}), QString());
    EXPECT_EQ(ListaNiveles({false, false, false, false, true}), QStringLiteral("5"));
    EXPECT_EQ(MarcasNiveles(QStringLiteral("1;3;5"), 5), t135);
    EXPECT_EQ(MarcasNiveles(QString(), 5), (QList<bool>{true, true, true, true, true}));
    // Items outside 1..L and words are skipped.
    EXPECT_EQ(MarcasNiveles(QStringLiteral("0;2;6;x; 4 "), 5), (QList<bool>{false, true, false, true, false}));
}

} // namespace
