// Spanish account codes and IBAN check digits, against an independent
// checker: every expected answer below comes from python-stdnum (Debian
// python3-stdnum 1.18). The random accounts were completed with
// stdnum.es.ccc.calc_check_digits and then given one wrong control digit
// each; the IBAN check digits are stdnum.iban.calc_check_digits, and every
// IBAN they make passes stdnum.iban.is_valid.
#include "portfolio/kxCCC.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

using namespace portfolio;

namespace {

TEST(TkxCCC, AgreesWithAnIndependentChecker)
{
    struct Case {
        const char* account;
        bool valid;
    };
    const Case cases[] = {
        {"21000418450200051332", true},
        {"52601815169083016613", true},
        {"18609139420996030824", true},
        {"62819482701993518190", true},
        {"93786579227543231948", true},
        {"75749118456252760189", true},
        {"55597971211471049746", true},
        {"00000000000000000000", true},
        {"21000418450200051331", false},
        {"52601815269083016613", false}, // first control digit wrong
        {"18609139520996030824", false},
        {"62819482801993518190", false},
        {"93786579327543231948", false},
        {"75749118486252760189", false}, // second control digit wrong
        {"55597971241471049746", false},
        {"2100041845020005133", false},   // 19 digits
        {"210004184502000513320", false}, // 21 digits
        {"2100041845020005133A", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const QString account = QString::fromLatin1(c.account);
        EXPECT_EQ(IsValidCCC(account), c.valid) << c.account;
        TkxCCC holder;
        holder.SetCCC(account);
        EXPECT_EQ(holder.CCC(), account);
        EXPECT_EQ(holder.IsValidCCC(), c.valid) << c.account;
    }
}

TEST(TkxCCC, BlanksAroundTheCodeAreIgnored)
{
    EXPECT_TRUE(IsValidCCC(QStringLiteral("  21000418450200051332 ")));
}

TEST(CalcularDigitosIBAN, AgreesWithAnIndependentChecker)
{
    struct Case {
        const char* country;
        const char* account;
        const char* expected;
    };
    const Case cases[] = {
        {"ES", "21000418450200051332", "ES91"},
        {"ES", "52601815169083016613", "ES43"},
        {"ES", "18609139420996030824", "ES07"},
        {"DE", "370400440532013000", "DE89"},
        {"GB", "NWBK60161331926819", "GB29"},
        {"FR", "20041010050500013M02606", "FR14"},
        {"NL", "ABNA0417164300", "NL91"},
        {"PT", "000201231234567890154", "PT50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcularDigitosIBAN(QString::fromLatin1(c.country), QString::fromLatin1(c.account)),
                  QString::fromLatin1(c.expected))
            << c.country << c.account;
    // Lower case counts as upper case.
    EXPECT_EQ(CalcularDigitosIBAN(QStringLiteral("gb"), QStringLiteral("nwbk60161331926819")), QStringLiteral("GB29"));
}

TEST(CalcularDigitosIBAN, RaisesOnWhatItCannotConvert)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ES", ""}, {"ES", "2100-0418-45"}, {"ES", "2100 0418"}, {"ES", "2100ñ"}, {"E", "2100"}, {"E1", "2100"}, {"", "2100"},
    };
    for (const auto& [country, account] : cases)
        EXPECT_THROW(CalcularDigitosIBAN(QString::fromUtf8(country), QString::fromUtf8(account)), EkxException)
            << country << "|" << account;
}

TEST(StripToAlphanumeric, KeepsDigitsAndCapitals)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ES91 2100-0418.45/0200051332", "ES9121000418450200051332"},
        {"abc xyz", "ABCXYZ"},
        {"ñ-Ç_é!", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(StripToAlphanumeric(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace
