// The conversions between record values and the agency's texts: the fixed
// forms whatever the locale, and the exact error texts.
#include "taxlib/records/siiConversions.h"

#include "framework/data/kxExceptions.h"
#include "taxlibTest.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace taxlib;

using namespace taxlib_test;

namespace {

// A locale with a comma and slashes must change nothing.
class SIIConversions : public ::testing::Test {
protected:
    // Code that formats or reads numbers through the default locale would now use a decimal comma,
    // so a conversion that depends on it fails these tests.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(SIIConversions, DatesInTheAgencysForm)
{
    EXPECT_EQ(ToSIIFecha(QDate(2019, 1, 5)), u"05-01-2019");
    // The year is filled up to four digits: 999 is written as 0999.
    EXPECT_EQ(ToSIIFecha(QDate(999, 3, 1)), u"01-03-0999");
    EXPECT_EQ(FromSIIFecha(QStringLiteral("31-12-2018")), QDate(2018, 12, 31));
    // A blank text is not an error: it gives an invalid date, and so does a null one for the date
    // with time below.
    EXPECT_FALSE(FromSIIFecha(QStringLiteral("  ")).isValid());
    EXPECT_EQ(FromSIIFechaHora(QStringLiteral("15-03-2019 10:20:30")), QDateTime(QDate(2019, 3, 15), QTime(10, 20, 30)));
    EXPECT_FALSE(FromSIIFechaHora(QString()).isValid());
    // The first character is enough to tell here: the error text starts with the quoted input,
    // while "<no error>" would start with an angle bracket.
    for (const char* bad : {"31/12/2018", "32-01-2019", "2019-01-05", "1-1"})
        EXPECT_EQ(ErrorOf([&] { FromSIIFecha(QString::fromLatin1(bad)); }).left(1), u"\"") << bad;
}

// The answers' dates and times: the agency's "dd-mm-yyyy hh:mm:ss", and
// the shorter forms (one-digit day, month or hour, no seconds, no time);
// anything else, or a day, month or time that does not exist, is refused
// with the text as given.
TEST_F(SIIConversions, AnswerDatesAndTimesInEveryForm)
{
    // The refused cases sit just outside the ranges, such as hour 24, minute 60, second 60 or 29
    // February in 2019 next to the accepted one in 2020. Digits of other scripts are refused as
    // well, though Unicode counts them as digits.
    struct Case {
        const char* text;
        QDateTime expected; // invalid: refused
    } const cases[] = {
        {"15-03-2019 10:20:30", QDateTime(QDate(2019, 3, 15), QTime(10, 20, 30))},
        {"01-01-0999 00:00:00", QDateTime(QDate(999, 1, 1), QTime(0, 0))},
        {"31-12-2018 23:59:59", QDateTime(QDate(2018, 12, 31), QTime(23, 59, 59))},
        {" 28-02-2019   09:05:07 ", QDateTime(QDate(2019, 2, 28), QTime(9, 5, 7))},
        {"5-3-2019 9:05:07", QDateTime(QDate(2019, 3, 5), QTime(9, 5, 7))},
        {"05-03-2019 9:05", QDateTime(QDate(2019, 3, 5), QTime(9, 5))},
        {"05-03-2019", QDateTime(QDate(2019, 3, 5), QTime(0, 0))},
        {"29-02-2020 12:00:00", QDateTime(QDate(2020, 2, 29), QTime(12, 0))},
        {"29-02-2019 12:00:00", {}},
        {"00-01-2019 12:00:00", {}},
        {"01-13-2019 12:00:00", {}},
        {"01-01-0000 12:00:00", {}},
        {"01-01-2019 24:00:00", {}},
        {"01-01-2019 23:60:00", {}},
        {"01-01-2019 23:59:60", {}},
        {"01-01-2019 9:5:07", {}},
        {"01-01-2019 09:05:07.5", {}},
        {"01/01/2019 09:05:07", {}},
        {"2019-01-01 09:05:07", {}},
        {"0a-01-2019 09:05:07", {}},
        {"01-01-2019 0a:05:07", {}},
        {"\u0660\u0661-01-2019 09:05:07", {}},
        {"01-01-2019 \uff10\uff19:05:07", {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        if (c.expected.isValid()) {
            EXPECT_EQ(FromSIIFechaHora(text), c.expected) << c.text;
            // The part before the first space has to be a valid date by itself. Trimming comes
            // first, because " 28-02-2019   09:05:07 " would otherwise give an empty first part.
            EXPECT_EQ(FromSIIFecha(text.trimmed().section(u' ', 0, 0)), c.expected.date()) << c.text;
        } else {
            EXPECT_EQ(ErrorOf([&] { FromSIIFechaHora(text); }), u'"' + text + QStringLiteral("\" no es una fecha y hora válidas")) << c.text;
        }
    }
    // The date without time has its own message, and it quotes the text as given.
    for (const char* bad : {"29-02-2019", "00-01-2019", "01-00-2019", "aa-bb-cccc", "\u0660\u0661-01-2019"})
        EXPECT_EQ(ErrorOf([&] { FromSIIFecha(QString::fromUtf8(bad)); }), u'"' + QString::fromUtf8(bad) + QStringLiteral("\" no es una fecha válida")) << bad;
}

// The answers' amounts: a sign, ASCII digits and at most one point, with a
// digit on one side of it at least.
TEST_F(SIIConversions, AnswerAmountsInEveryForm)
{
    struct Case {
        const char* text;
        const char* expected; // null: refused
    } const cases[] = {
        {"1210.00", "1210"}, {"-0.5", "-0.5"}, {"5.", "5"}, {".25", "0.25"}, {"-.25", "-0.25"}, {"007", "7"},
        {"12.3456", "12.3456"}, {" 3 ", "3"}, {".", nullptr}, {"-", nullptr}, {"-.", nullptr}, {"1.2.3", nullptr},
        {"+5", nullptr}, {"1e3", nullptr}, {"1,5", nullptr}, {"--1", nullptr}, {"1-", nullptr}, {"\u0663", nullptr},
        {"\uff13.5", nullptr},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Amounts are compared by value, so "1210.00" equals 1210 and "007" equals 7. A sign is
        // accepted only as a leading minus: "+5" and "1-" are refused.
        if (c.expected) EXPECT_EQ(FromSIIImporte(text), M(c.expected)) << c.text;
        else EXPECT_EQ(ErrorOf([&] { FromSIIImporte(text); }), u'"' + text + QStringLiteral("\" no es un importe válido")) << c.text;
    }
}

TEST_F(SIIConversions, AmountsWithAPoint)
{
    // With emptyZero a zero becomes an empty text, otherwise "0" without decimals. Other amounts
    // get at least two decimals and keep further ones: 1234.5 gives "1234.50" and 0.125 stays
    // "0.125".
    struct Case {
        bool emptyZero;
        const char* amount;
        const char* expected;
    } const cases[] = {
        {false, "1000000", "1000000.00"}, {false, "1234.5", "1234.50"}, {false, "0.125", "0.125"},
        {false, "-7", "-7.00"},           {false, "0", "0"},            {true, "0", ""},
        {true, "12.3456", "12.3456"},     {false, "-0.01", "-0.01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToSIIImporte(c.emptyZero, M(c.amount)), QString::fromLatin1(c.expected)) << c.amount;
    EXPECT_EQ(FromSIIImporte(QStringLiteral("12.3")), M("12.30"));
    EXPECT_EQ(FromSIIImporte(QStringLiteral(" -1500.25 ")), M("-1500.25"));
    // A blank amount reads as zero, unlike a lone point or minus, which are errors.
    EXPECT_EQ(FromSIIImporte(QStringLiteral(" ")), Money());
    // Commas are refused both as group and as decimal separator, even under the Spanish locale set
    // for these tests.
    for (const char* bad : {"1,000.00", "12,30", "1.2.3", "abc"})
        EXPECT_NE(ErrorOf([&] { FromSIIImporte(QString::fromLatin1(bad)); }), u"<no error>") << bad;
}

TEST_F(SIIConversions, CodesAndTheirErrors)
{
    EXPECT_EQ(ToSIIPeriodo(0), u"0A");
    EXPECT_EQ(ToSIIPeriodo(1), u"01");
    EXPECT_EQ(ToSIIPeriodo(12), u"12");
    EXPECT_EQ(ErrorOf([] { ToSIIPeriodo(13); }), u"Error Conversión ToSIIPeriodo: 13");
    EXPECT_EQ(ErrorOf([] { ToSIIPeriodo(-1); }), u"Error Conversión ToSIIPeriodo: -1");
    EXPECT_EQ(FromSIIPeriodo(QStringLiteral("07")), 7);
    // The two directions are not mirror images: 0A is read as 13, but written from 0, and writing
    // 13 is an error. A period that was read cannot be passed back unchecked.
    EXPECT_EQ(FromSIIPeriodo(QStringLiteral("0A")), 13);

    EXPECT_EQ(ToSIITipoRectificativa(QStringLiteral("s")), u"S");
    EXPECT_EQ(ToSIITipoRectificativa(QStringLiteral("I")), u"I");
    // An empty type becomes a single space and not an empty text, whereas an unknown letter raises
    // an error that quotes it as given.
    EXPECT_EQ(ToSIITipoRectificativa(QString()), u" ");
    EXPECT_EQ(ErrorOf([] { ToSIITipoRectificativa(QStringLiteral("x")); }), u"Clave Tipo Rectificativa desconocido : x");

    EXPECT_EQ(ToSIITipoID(QStringLiteral("02")), u"02");
    EXPECT_EQ(ToSIITipoID(QStringLiteral("07")), u"07");
    // 01 and 08 lie just outside the accepted codes 02 and 07, and " 02" shows that the text is
    // not trimmed first.
    for (const char* bad : {" 02", "01", "08", ""})
        EXPECT_EQ(ErrorOf([&] { ToSIITipoID(QString::fromLatin1(bad)); }), u"Tipo de Identificacion Incorrecto") << bad;

    EXPECT_EQ(ToSIIPais(QStringLiteral("es")), u"ES");
    EXPECT_EQ(ToSIIPais(QStringLiteral("XN")), u"XN");
    // The code is put in capitals before it is looked up, so the error shows ESP for "esp".
    EXPECT_EQ(ErrorOf([] { ToSIIPais(QStringLiteral("esp")); }), u"País Desconocido: ESP");
    EXPECT_EQ(ErrorOf([] { ToSIIPais(QString()); }), u"País Desconocido: ");
    EXPECT_EQ(ErrorOf([] { ToSIIPais(QStringLiteral("zz")); }), u"País Desconocido: ZZ");

    EXPECT_EQ(FromSIIEstadoCuadre(QStringLiteral("5")), ecContrastada);
    EXPECT_EQ(FromSIIEstadoCuadre(QStringLiteral("1")), ecNoContrastable);
    // The value 6 gives ecVacio and no error.
    EXPECT_EQ(FromSIIEstadoCuadre(QStringLiteral("6")), ecVacio);
    EXPECT_EQ(ToSIITipoComunicacion(ftcModificacionRegimenViajeros), u"A4");
}

// The list is the schema's CountryType2, in its order.
TEST_F(SIIConversions, CountriesAreTheSchemas)
{
    // The macro has to be a string literal, since it is joined to the file name at compile time.
    QFile xsd(QStringLiteral(KX_SII_SCHEMAS "/SuministroInformacion.xsd"));
    ASSERT_TRUE(xsd.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(xsd.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("<simpleType name=\"CountryType2\">"));
    // Without the type's opening tag the block cut out below would be meaningless, so the test
    // stops here.
    ASSERT_GE(start, 0);
    // Ends at the first closing tag after the start, which keeps the enumerations of other types
    // out of the list.
    const QString block = text.mid(start, text.indexOf(QStringLiteral("</simpleType>"), start) - start);
    QStringList codes;
    static const QRegularExpression value(QStringLiteral("<enumeration value=\"([A-Z]{2})\"/>"));
    for (const QRegularExpressionMatch& m : value.globalMatch(block)) codes.append(m.captured(1));
    // A fixed count, so that a schema whose layout no longer fits the pattern fails here with a
    // clear number before the lists are compared.
    EXPECT_EQ(codes.size(), 245);
    // Compares position by position, so the same codes in another order fail too.
    EXPECT_EQ(SIICountryCodes(), codes);
}

TEST_F(SIIConversions, SameAnsiText)
{
    // Two null texts count as equal, and an empty one differs from "S1" on whichever side it
    // stands.
    EXPECT_TRUE(SameAnsiText(QString(), QString()));
    EXPECT_TRUE(SameAnsiText(QStringLiteral("S1"), QStringLiteral("s1")));
    EXPECT_FALSE(SameAnsiText(QString(), QStringLiteral("S1")));
    EXPECT_FALSE(SameAnsiText(QStringLiteral("S1"), QString()));
    EXPECT_FALSE(SameAnsiText(QStringLiteral("S1"), QStringLiteral("S2")));
}

} // namespace
