/*
 * Holds Format to exact texts, with a comma for decimals and a point for thousands, and to
 * EConvertError for formats or arguments it cannot use. The last test covers EStop, raised with a
 * ready message or with one built from a format and its arguments.
 */
#include "framework/data/kxExceptions.h"
#include "framework/data/kxStop.h"

#include <gtest/gtest.h>

namespace {

TEST(KxFormat, Specifiers)
{
    struct Case {
        const char* format;
        VariantList args;
        const char* expected;
    };
    // Money::FromUnits counts ten-thousandths: 12345 is 1.2345 and prints 1,23, while -12355 is
    // -1.2355 and rounds to -1,24. A precision pads integers with zeros, the sign apart, but cuts
    // texts. In "%1:s %0:s %s" the plain %s goes on after the last index used, 0, so it takes
    // argument 1 again: "b a b". Arguments left over are ignored.
    const Case cases[] = {
        {"Sin argumentos", {}, "Sin argumentos"},
        {"Producto Bloqueado: %s", {QStringLiteral("Tornillo")}, "Producto Bloqueado: Tornillo"},
        {"%s y %s", {"uno", "dos"}, "uno y dos"},
        {"%S", {"mayúsculas"}, "mayúsculas"},
        {"100%%", {}, "100%"},
        {"%d líneas", {42}, "42 líneas"},
        {"%D", {-7}, "-7"},
        {"%.3d", {7}, "007"},
        {"%.3d", {-7}, "-007"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%d", {Variant(3.0)}, "3"},
        {"%d", {Money::FromInt(12)}, "12"},
        {"%d", {"15"}, "15"},
        {"%.2f", {1.5}, "1,50"},
        {"%f", {2}, "2,00"},
        {"%.0f", {2.6}, "3"},
        {"%.2f", {Money::FromUnits(12345)}, "1,23"},
        {"%.2f", {Money::FromUnits(-12355)}, "-1,24"},
        {"%n", {1234567.5}, "1.234.567,50"},
        {"%.0n", {-1234}, "-1.234"},
        {"%.3n", {Money::FromUnits(9876543210)}, "987.654,321"},
        {"%m", {Money::FromInt(1234)}, "1.234,00 €"},
        {"%s", {2.5}, "2,5"},
        {"%s", {Null()}, ""},
        {"%.3s", {"abcdef"}, "abc"},
        {"%6s|%-6s|", {"ab", "cd"}, "    ab|cd    |"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%s", {"a", "sobra"}, "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
}

TEST(KxFormat, InvalidFormatsRaiseConvertError)
{
    struct Case {
        const char* format;
        VariantList args;
    };
    // %d takes a floating value only if it is whole: 3.0 prints as 3 in the test above, 1.5 is
    // refused here.
    const Case cases[] = {
        {"%s", {}},            // missing argument
        {"%s %s", {"a"}},
        {"%d", {1.5}},         // not an integer
        {"%d", {"abc"}},
        {"%f", {"abc"}},
        {"%q", {1}},           // unknown type
        {"fin %", {1}},        // nothing after %
        {"%2:s", {"a", "b"}},  // index beyond the arguments
    };
    for (const Case& c : cases)
        EXPECT_THROW(Format(QString::fromUtf8(c.format), c.args), EConvertError) << c.format;
}

TEST(KxStop, RaiseStopCarriesTheMessage)
{
    try {
        RaiseStop(QStringLiteral("Operación no permitida"));
        // Reached only if nothing was thrown; without it, a call that returned normally would pass
        // unnoticed.
        FAIL() << "no exception";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Operación no permitida"));
        EXPECT_STREQ(e.ClassName(), "EStop");
    }
    try {
        RaiseStopFmt(QStringLiteral("No existe ningun Producto con el Código de Barras: %s"), {"8412345678905"});
        FAIL() << "no exception";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No existe ningun Producto con el Código de Barras: 8412345678905"));
    }
    const VariantList args{QStringLiteral("Cantidad"), 5};
    EXPECT_THROW(RaiseStopFmt(QStringLiteral("El valor mínimo permitido para el campo \"%s\" es %d"), args), EStop);
}

} // namespace
