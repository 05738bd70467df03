/*
 * Checks company parameters kept as Name=value lines, from reading the text to converting each
 * value. TListaParametros holds the lines in order, and its typed readers, such as Bool and
 * Integer, give the caller's default when a value does not convert. The free conversion functions
 * are also tested alone, since they report a failure in different ways: no value, zero or an
 * invalid date. Currency rates and customer visibility follow; the visibility test changes the
 * shared session and puts it back.
 */
#include "masters/qzParametrosEmpresa.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

// The result is dereferenced without a check, so pass only amounts that FromSqlText reads, with a
// point as in 10.5.
Money M(const char* text)
{
    return *Money::FromSqlText(QString::fromLatin1(text));
}

} // namespace

// ------------------------------------------------------------ the parameter text

TEST(ListaParametros, ReadsEveryLineEndAndWritesCRLF)
{
    const TListaParametros p(QStringLiteral("A=1\r\nB=2\nC=3\rD=4"));
    EXPECT_EQ(p.Lines(), QStringList({"A=1", "B=2", "C=3", "D=4"}));
    EXPECT_EQ(p.Text(), QStringLiteral("A=1\r\nB=2\r\nC=3\r\nD=4\r\n"));
    // A text written back reads the same.
    EXPECT_EQ(TListaParametros(p.Text()).Lines(), p.Lines());
    // An empty text holds no lines, not one empty line, so writing it back adds no CRLF.
    EXPECT_TRUE(TListaParametros(QString()).IsEmpty());
    EXPECT_EQ(TListaParametros(QString()).Text(), QString());
}

TEST(ListaParametros, NamesIgnoreCaseFirstLineWinsValueKeepsEquals)
{
    // Only the first equals sign splits a line, so Formula keeps x=y+1 as its value.
    const TListaParametros p(QStringLiteral("EMail=a@b.es\r\nemail=otro@b.es\r\nFormula=x=y+1\r\nSinIgual\r\nVacio="));
    EXPECT_EQ(p.Value(QStringLiteral("email")), QStringLiteral("a@b.es"));
    EXPECT_EQ(p.Value(QStringLiteral("EMAIL")), QStringLiteral("a@b.es"));
    EXPECT_EQ(p.Value(QStringLiteral("Formula")), QStringLiteral("x=y+1"));
    EXPECT_EQ(p.Value(QStringLiteral("SinIgual")), QString());
    // SinIgual has no equals sign, so it is not found as a name, yet it still takes index 3 and
    // leaves Vacio at 4.
    EXPECT_EQ(p.IndexOfName(QStringLiteral("SinIgual")), -1);
    EXPECT_EQ(p.IndexOfName(QStringLiteral("Vacio")), 4);
    EXPECT_EQ(p.Value(QStringLiteral("Falta")), QString());
}

TEST(ListaParametros, SetReplacesInPlaceAppendsAndKeepsUnknownLines)
{
    TListaParametros p(QStringLiteral("Desconocida=1\r\nEMail=a@b.es\r\nSuelta\r\nWeb=w"));
    p.SetValue(QStringLiteral("email"), QStringLiteral("c@d.es"));
    p.SetValue(QStringLiteral("Telefono"), QStringLiteral("912"));
    // The stored name keeps its spelling; the new key goes last.
    EXPECT_EQ(p.Lines(), QStringList({"Desconocida=1", "EMail=c@d.es", "Suelta", "Web=w", "Telefono=912"}));
}

TEST(ListaParametros, EmptyValueRemovesTheKeyEvenWhenRepeated)
{
    // Removing only the first of two lines would bring the older value back.
    TListaParametros p(QStringLiteral("SEPA_Sufijo=001\r\nOtra=1\r\nsepa_sufijo=002"));
    p.SetValue(QStringLiteral("SEPA_Sufijo"), QString());
    EXPECT_EQ(p.Lines(), QStringList({"Otra=1"}));
    EXPECT_EQ(p.IndexOfName(QStringLiteral("SEPA_Sufijo")), -1);
}

TEST(ListaParametros, RefusesWhatWouldCorruptTheText)
{
    TListaParametros p(QStringLiteral("A=1"));
    // A line break in a value would add a line of its own: a key the user never set.
    EXPECT_THROW(p.SetValue(QStringLiteral("PersonaContacto"), QStringLiteral("Ana\r\nCertificadoDigital=/tmp/x")), EStop);
    EXPECT_THROW(p.SetValue(QStringLiteral("B"), QStringLiteral("x\ny")), EStop);
    EXPECT_THROW(p.SetValue(QStringLiteral("Nom=bre"), QStringLiteral("x")), EStop);
    EXPECT_THROW(p.SetValue(QString(), QStringLiteral("x")), EStop);
    // The four refused calls leave the list as it was.
    EXPECT_EQ(p.Text(), QStringLiteral("A=1\r\n"));
}

// ------------------------------------------------------------ conversions

TEST(ParametroConversions, YesNo)
{
    // Numbers other than zero are true, and a comma is read as the decimal sign, so 0,0 is false.
    // Trailing letters, as in 1a, give no value.
    const struct {
        const char* text;
        std::optional<bool> expected;
    } cases[] = {
        {"True", true}, {"false", false}, {"TRUE", true}, {"fAlSe", false}, {"1", true}, {"0", false},
        {"-1", true},   {"2", true},      {"0,0", false}, {" True ", true}, {"", std::nullopt},
        {"x", std::nullopt}, {"Si", std::nullopt}, {"-", std::nullopt}, {"1a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParametroToBool(QString::fromLatin1(c.text)), c.expected) << c.text;

    // A value that does not convert gives the parameter's default.
    const TListaParametros p(QStringLiteral("A=x\r\nB=\r\nC=0"));
    EXPECT_TRUE(p.Bool(QStringLiteral("A"), true));
    EXPECT_TRUE(p.Bool(QStringLiteral("B"), true));
    EXPECT_TRUE(p.Bool(QStringLiteral("Falta"), true));
    // C converts to false, which must win over the default of true.
    EXPECT_FALSE(p.Bool(QStringLiteral("C"), true));
}

TEST(ParametroConversions, WholeNumbers)
{
    // Decimals are refused even when the fraction is zero, and twenty nines do not fit in 64 bits,
    // so both give no value.
    const struct {
        const char* text;
        std::optional<int64_t> expected;
    } cases[] = {
        {"10", 10}, {"-3", -3}, {"+4", 4}, {" 7 ", 7}, {"007", 7}, {"10,5", std::nullopt}, {"10.0", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParametroToInteger(QString::fromLatin1(c.text)), c.expected) << c.text;

    // Out of the range of the record's field: the default.
    const TListaParametros p(QStringLiteral("Corto=70000\r\nByte=256\r\nNeg=-1\r\nBien=200"));
    // 70000 is above 32767, the int16_t limit, but fits int32_t. For uint8_t, 256 and -1 must fall
    // back to 5 and not wrap.
    EXPECT_EQ(p.Integer<int16_t>(QStringLiteral("Corto"), 4), 4);
    EXPECT_EQ(p.Integer<int32_t>(QStringLiteral("Corto"), 4), 70000);
    EXPECT_EQ(p.Integer<uint8_t>(QStringLiteral("Byte"), 5), 5);
    EXPECT_EQ(p.Integer<uint8_t>(QStringLiteral("Neg"), 5), 5);
    EXPECT_EQ(p.Integer<uint8_t>(QStringLiteral("Bien"), 5), 200);
}

TEST(ParametroConversions, DecimalTextRoundsHalvesToEven)
{
    // 2,00005 lies halfway between 2.0000 and 2.0001 and goes to the even 2.0000; 2,00015 goes up
    // to 2.0002. A trailing minus negates, and unreadable or too large text gives zero.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"10,5", "10.5"},      {"2,00005", "2"},  {"2,00015", "2.0002"}, {"-2,00025", "-2.0002"},
        {"5-", "-5"},          {"abc", "0"},      {"", "0"},             {"1,23456", "1.2346"},
        {"99999999999999999999", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParametroToMoney(QString::fromLatin1(c.text)), M(c.expected)) << c.text;
}

TEST(ParametroConversions, Dates)
{
    EXPECT_EQ(ParametroToDate(QStringLiteral("15-03-2024")), QDate(2024, 3, 15));
    EXPECT_FALSE(ParametroToDate(QString()).isValid());
    EXPECT_FALSE(ParametroToDate(QStringLiteral("no es fecha")).isValid());
    // A day the month lacks is invalid; it does not roll over into March.
    EXPECT_FALSE(ParametroToDate(QStringLiteral("31-02-2024")).isValid());
}

// ------------------------------------------------------------ small operations

TEST(ApplyCurrencyRate, ProductWithoutSign)
{
    // A rate of zero or less counts as 1, so -2 and -10 give 10. Halves go to even: 0.5 x 0.0001
    // is 0.00005 and becomes 0, while 0.5 x 0.0003 is 0.00015 and becomes 0.0002.
    const struct {
        const char *rate, *amount, *expected;
    } cases[] = {
        {"1.5", "-10", "15"},       {"0", "-10", "10"},        {"-2", "-10", "10"},       {"1.5", "10", "15"},
        {"0.5", "0.0001", "0"},     {"0.5", "0.0003", "0.0002"}, {"0.5", "-0.0003", "0.0002"},
        {"1.1", "0.0005", "0.0006"}, {"166.386", "12.34", "2053.2032"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyCurrencyRate(M(c.rate), M(c.amount)), M(c.expected)) << c.rate << " x " << c.amount;
    EXPECT_THROW(ApplyCurrencyRate(M("100000000000"), M("100000000000")), EVariantError);
    // INT64_MIN has no positive counterpart in 64 bits, so dropping its sign must raise the error.
    EXPECT_THROW(ApplyCurrencyRate(Money(), Money::FromUnits(INT64_MIN)), EVariantError);
}

TEST(CheckCustomerVisibility, OnlyOwnCustomersWhenLimited)
{
    const TkxSession saved = Session();
    Session().UserSalesAgent = QStringLiteral("AG1");

    Session().CRMOwnCustomersOnly = false;
    EXPECT_NO_THROW(CheckCustomerVisibility(QStringLiteral("OTRO")));

    Session().CRMOwnCustomersOnly = true;
    EXPECT_NO_THROW(CheckCustomerVisibility(QStringLiteral("ag1")));
    // Caught by hand because the message text is checked too, which EXPECT_THROW alone cannot do.
    try {
        CheckCustomerVisibility(QStringLiteral("AG2"));
        ADD_FAILURE() << "no EStop";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No Tiene Permiso para Ver este Cliente o Prospecto"));
    }
    // A customer with no agent is not the user's own, so the limit refuses it.
    EXPECT_THROW(CheckCustomerVisibility(QString()), EStop);
    Session() = saved;
}
