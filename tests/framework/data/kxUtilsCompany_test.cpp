/*
 * Checks the helpers that depend on company data or formats: series letters and their document
 * formats, the blocked period, weight barcodes, e-mail addresses and two-digit parts of a text.
 * The series formats, the protected date and the barcode prefix are values of the whole process,
 * stored by Set functions and read by the helpers, so the fixture clears them around each test.
 * Within a test the order of steps counts, because a lookup is first tried with nothing set and
 * then again after each change. The remaining helpers run over tables of input and expected
 * result.
 */
#include "framework/data/kxUtilsCompany.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Every test starts and ends without company values.
class CompanyUtils : public ::testing::Test {
protected:
    void SetUp() override { ClearCompanyUtilSettings(); }
    void TearDown() override { ClearCompanyUtilSettings(); }
};

TEST_F(CompanyUtils, SeriesLettersRunFromAToZ)
{
    struct Case {
        const char* letter;
        int number;
    };
    // Only a single capital from A to Z has a number, its place from 1, so M is 13; blanks around
    // it, a small letter or a second letter give 0. "@" and "[" are the ASCII neighbours of A and
    // Z and test both ends of the range.
    const std::vector<Case> toNumber = {
        {"A", 1}, {"B", 2}, {"M", 13}, {"Z", 26}, {"a", 0}, {" A", 0}, {"A ", 0}, {"AB", 0},
        {"", 0},  {" ", 0}, {"1", 0},  {"Ñ", 0},  {"[", 0}, {"@", 0},
    };
    for (const Case& c : toNumber) EXPECT_EQ(SeriesLetterToNumber(QString::fromUtf8(c.letter)), c.number) << c.letter;

    // Numbers outside 1 to 26 give an empty text, not an error.
    const std::vector<Case> toLetter = {{"A", 1}, {"Z", 26}, {"J", 10}, {"", 0}, {"", 27}, {"", -1}};
    for (const Case& c : toLetter) EXPECT_EQ(SeriesNumberToLetter(c.number), QString::fromUtf8(c.letter)) << c.number;
}

TEST_F(CompanyUtils, SeriesListsStartWithABlankEntry)
{
    QStringList letters{u"previa"_s};
    FillSeriesLetters(&letters);
    // The list is added to, not replaced: one earlier entry, one blank and 26 letters make 28.
    ASSERT_EQ(letters.size(), 28);
    EXPECT_EQ(letters[0], u"previa"_s);
    EXPECT_EQ(letters[1], QString());
    EXPECT_EQ(letters[2], u"A"_s);
    EXPECT_EQ(letters[27], u"Z"_s);
    FillSeriesLetters(nullptr); // nothing to fill, no crash

    // Here the blank entry is one space between two bars, whereas FillSeriesLetters adds an empty
    // text.
    EXPECT_EQ(GetSeriesLetterPickList(), u"| |A|B|C|D|E|F|G|H|I|J|K|L|M|N|O|P|Q|R|S|T|U|V|W|X|Y|Z"_s);
}

TEST_F(CompanyUtils, SeriesFormatFallsBackToSeriesAThenToTheStandardOne)
{
    // The search goes from the format of the series itself to that of series 1 and then to the
    // fixed name.
    EXPECT_EQ(GetSeriesDocumentFormat(3), u"Estandard"_s);
    SetSeriesDocumentFormatSetting(1, u"FormatoA"_s);
    EXPECT_EQ(GetSeriesDocumentFormat(3), u"FormatoA"_s);
    SetSeriesDocumentFormatSetting(3, u"FormatoC"_s);
    EXPECT_EQ(GetSeriesDocumentFormat(3), u"FormatoC"_s);
    EXPECT_EQ(GetSeriesDocumentFormat(1), u"FormatoA"_s);
    // Numbers outside 1..26 take series A's format.
    EXPECT_EQ(GetSeriesDocumentFormat(0), u"FormatoA"_s);
    EXPECT_EQ(GetSeriesDocumentFormat(27), u"FormatoA"_s);
    // An empty format counts as none, so series 26, which has none of its own, now ends at the
    // standard name.
    SetSeriesDocumentFormatSetting(1, QString());
    EXPECT_EQ(GetSeriesDocumentFormat(26), u"Estandard"_s);
}

TEST_F(CompanyUtils, BlockedPeriodRefusesDatesUpToTheProtectedOne)
{
    const QDate protectedDate(2024, 3, 31);
    CheckBlockedPeriod(protectedDate); // no protected period: never raises
    CheckBlockedPeriod(QDate(1990, 1, 1));

    SetProtectedPeriodDate(protectedDate);
    try {
        CheckBlockedPeriod(protectedDate);
        FAIL() << "the protected day itself must be refused";
    } catch (const EkxException& e) {
        // The date opens the message, written as day, month and year.
        EXPECT_EQ(e.Message(), u"31-03-2024: Periodo Bloqueado"_s);
    }
    EXPECT_THROW(CheckBlockedPeriod(QDate(2023, 12, 1)), EkxException);
    // The limit belongs to the blocked period, so 1 April 2024 is the first day accepted.
    EXPECT_NO_THROW(CheckBlockedPeriod(protectedDate.addDays(1)));
}

TEST_F(CompanyUtils, WeightBarcodesNeedThePrefixAndAValidCheckDigit)
{
    // Check digits computed with python-stdnum (stdnum.ean.calc_check_digit).
    const QString weight21 = u"2101234005002"_s, weight22 = u"2201234005009"_s;
    EXPECT_FALSE(IsCompanyEan13(weight21)); // no prefix set
    SetWeightBarcodePrefix(u"21"_s);
    EXPECT_TRUE(IsCompanyEan13(weight21));
    EXPECT_FALSE(IsCompanyEan13(weight22));          // another prefix
    // For 210123400500 the odd places add up to 8 and the even ones to 10, which counts three
    // times: 8 + 30 = 38, and 2 more reach 40. The last digit must therefore be 2.
    EXPECT_FALSE(IsCompanyEan13(u"2101234005003"_s)); // wrong check digit
    EXPECT_FALSE(IsCompanyEan13(u"21012340050"_s));   // too short
}

TEST_F(CompanyUtils, EmailMustBeTheWholeText)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Nothing is trimmed for the caller: one blank before or after a good address is enough to
    // refuse it.
    const std::vector<Case> cases = {
        {"ventas@empresa.es", true},
        {"juan.perez-gil_2@correo.empresa.com", true},
        {"a@b.c", true},
        {"x@sub-dominio.co.uk", true},
        // An address among other words is no address.
        {"escriba a ventas@empresa.es hoy", false},
        {"ventas@empresa.es;otro@empresa.es", false},
        {" ventas@empresa.es", false},
        {"ventas@empresa.es ", false},
        {"<ventas@empresa.es>", false},
        // No dot after the at sign.
        {"ventas@empresa", false},
        {"ventas@", false},
        {"@empresa.es", false},
        {"ventas@empresa.", false},
        {"ventas@@empresa.es", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST_F(CompanyUtils, TwoDigitNumbersAreReadByPart)
{
    struct Case {
        const char* text;
        int part;
        int value;
    };
    // Part n covers characters 2n-1 and 2n, so part 3 of "051525" is 25. A part cut short is read
    // from what is left ("05152" gives 2), a blank before a digit is accepted, and a part without
    // digits or outside the text gives 0.
    const std::vector<Case> cases = {
        {"051525", 1, 5},  {"051525", 2, 15}, {"051525", 3, 25}, {"051525", 0, 0},  {"051525", 4, 0},
        {" 51525", 1, 5},  {"05  25", 2, 0},  {"05xx25", 2, 0},  {"0515", 3, 0},    {"05152", 3, 2},
        {"", 1, 0},        {"3", 1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTwoDigitNumber(QString::fromLatin1(c.text), c.part), c.value) << c.text << " part " << c.part;
}

} // namespace
