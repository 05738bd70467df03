// Spanish account codes, IBAN check digits, tax identifiers and EAN-13
// codes, against an independent checker: every expected answer below comes from python-stdnum (Debian
// python3-stdnum 1.18). The random accounts were completed with
// stdnum.es.ccc.calc_check_digits and then given one wrong control digit
// each; the IBAN check digits are stdnum.iban.calc_check_digits, and every
// IBAN they make passes stdnum.iban.is_valid.
#include "framework/data/kxCCC.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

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

// The expected answers are stdnum.iban.is_valid (Debian python3-stdnum 1.18)
// over accounts of the right format for their country, each valid one
// spoiled once by a changed character and once by two swapped neighbours;
// a text that begins with "IBAN" is answered as the text after it. The rows
// are printed by scripts/iban-cases.py.
TEST(IsValidIBAN, AgreesWithAnIndependentChecker)
{
    const std::pair<const char*, bool> cases[] = {
        {"ES9121000418450200051332", true},
        {"ES9121000418450200051330", false},
        {"ES9121000418450200053132", false},
        {"GB82WEST12345698765432", true},
        {"GB82WAST12345698765432", false},
        {"GB82WEST12345697865432", false},
        {"DE89370400440532013000", true},
        {"DE89370400440532010000", false},
        {"DE89370040440532013000", false},
        {"FR1420041010050500013M02606", true},
        {"FR1420041010050500013M02616", false},
        {"FR1420041010050500103M02606", false},
        {"NL91ABNA0417164300", true},
        {"NL91ABNA0417104300", false},
        {"NL91ABNA4017164300", false},
        {"BE71096123456769", true},
        {"BE71096123056769", false},
        {"BE71096123546769", false},
        {"IT60X0542811101000000123456", true},
        {"IT60X0542811101000100123456", false},
        {"IT60X0548211101000000123456", false},
        {"PT50000201231234567890154", true},
        {"PT50010201231234567890154", false},
        {"PT50002001231234567890154", false},
        {"CH9300762011623852957", true},
        {"CH9300762011623850957", false},
        {"CH9300672011623852957", false},
        {"es91 2100 0418 4502 0005 1332", true},
        {"IBAN ES91 2100 0418 4502 0005 1332", true},
        {"ES0021000418450200051332", false},
        {"ES91", false},
        {"ES91 2100 0418*4502 0005 1332", false},
        {"", false},
    };
    for (const auto& [iban, valid] : cases) EXPECT_EQ(IsValidIBAN(QString::fromLatin1(iban)), valid) << iban;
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

// Spanish tax identifiers against the same independent checker: every
// expected answer is stdnum.es.nif.is_valid (python3-stdnum 1.18), on DNIs,
// NIEs and company codes made at random, each once with its right control
// character and once with a wrong one. stdnum also accepts a company code
// whose control has the other form (a letter where ours wants a digit and
// the reverse) and reads K, L and M as DNI-like numbers; those cases, where
// the two checks differ on purpose, are in the next test, not here.
TEST(IsValidNIF, AgreesWithAnIndependentChecker)
{
    struct Case {
        const char* nif;
        bool valid;
    } cases[] = {
        {"38911953R", true}, // DNI
        {"38911953W", false}, // DNI, wrong letter
        {"11213982X", true}, // DNI
        {"11213982B", false}, // DNI, wrong letter
        {"02291982D", true}, // DNI
        {"02291982X", false}, // DNI, wrong letter
        {"79460549B", true}, // DNI
        {"79460549N", false}, // DNI, wrong letter
        {"41170471B", true}, // DNI
        {"41170471N", false}, // DNI, wrong letter
        {"56874414Z", true}, // DNI
        {"56874414S", false}, // DNI, wrong letter
        {"00000000T", true}, // DNI zero
        {"X6361668Y", true}, // NIE X
        {"X6361668B", false}, // NIE X, wrong letter
        {"Y8893401M", true}, // NIE Y
        {"Y8893401X", false}, // NIE Y, wrong letter
        {"Z6007582X", true}, // NIE Z
        {"Z6007582S", false}, // NIE Z, wrong letter
        {"A21861208", true}, // CIF A
        {"A21861201", false}, // CIF A, wrong digit
        {"B32211773", true}, // CIF B
        {"B32211776", false}, // CIF B, wrong digit
        {"E44859247", true}, // CIF E
        {"E44859240", false}, // CIF E, wrong digit
        {"H74587064", true}, // CIF H
        {"H74587067", false}, // CIF H, wrong digit
        {"P0236155H", true}, // CIF P
        {"P0236155B", false}, // CIF P, wrong letter
        {"Q3708421G", true}, // CIF Q
        {"Q3708421A", false}, // CIF Q, wrong letter
        {"S7634186F", true}, // CIF S
        {"S7634186J", false}, // CIF S, wrong letter
        {"W0415520F", true}, // CIF W
        {"W0415520J", false}, // CIF W, wrong letter
        {"C17767039", true}, // CIF C
        {"C17767036", false}, // CIF C, wrong digit
        {"D14390504", true}, // CIF D
        {"D14390501", false}, // CIF D, wrong digit
        {"F83590943", true}, // CIF F
        {"F83590940", false}, // CIF F, wrong digit
        {"G70673744", true}, // CIF G
        {"G70673741", false}, // CIF G, wrong digit
        {"J03284908", true}, // CIF J
        {"J03284905", false}, // CIF J, wrong digit
        {"N86005706", false}, // CIF N, wrong digit
        {"R72359083", false}, // CIF R, wrong digit
        {"U60229598", true}, // CIF U
        {"U60229595", false}, // CIF U, wrong digit
        {"V09656042", true}, // CIF V
        {"V09656049", false}, // CIF V, wrong digit
        {"A91000000", true}, // CIF A, sum a multiple of 10
        {"P9100000J", true}, // CIF P, sum a multiple of 10
        {"12345678", false}, // 8 characters
        {"1234567890", false}, // 10 characters
        {"I1234567A", false}, // first letter I
        {"O12345678", false}, // first letter O
        {"T1234567J", false}, // first letter T
        {"B1234A674", false}, // letter among the digits
        {"X12345A7L", false}, // NIE with a letter among the digits
        {"", false}, // empty
        {"12345678Z", true}, // DNI of the examples
        {"B12345674", true}, // CIF of the examples
        {"P1234567D", true}, // CIF of the examples, letter
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidNIF(QString::fromLatin1(c.nif)), c.valid) << c.nif;
}

TEST(IsValidNIF, ControlFormFollowsTheFirstLetter)
{
    // P, Q, S and W end in a letter, every other company code in a digit;
    // K, L and M are company codes checked like the others.
    struct Case {
        const char* nif;
        bool valid;
    } cases[] = {
        {"P1234567D", true},  {"P12345674", false}, // the same number, letter and digit control
        {"B12345674", true},  {"B1234567D", false},
        {"K12345674", true},  {"K1234567D", false},
        {" b12345674 ", true}, {"12345678z", true}, // trimmed and upper-cased
        {"1234567AT", false}, // the number must be digits
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidNIF(QString::fromLatin1(c.nif)), c.valid) << c.nif;
}

TEST(ValidarNIFPais, OnlySpanishTaxIdentifiersAreChecked)
{
    struct Case {
        int kind;
        const char* country;
        const char* nif;
        bool valid;
    } cases[] = {
        {1, "", "12.345.678-Z", true}, {1, "", "12345678A", false}, {1, "es", "12345678A", false},
        {1, " 724", "12345678A", false}, {1, "FR", "12345678A", true}, {2, "ES", "12345678A", true},
        {0, "", "12345678A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidarNIFPais(c.kind, QString::fromLatin1(c.country), QString::fromLatin1(c.nif)), c.valid)
            << c.kind << " " << c.country << " " << c.nif;
}

// The expected answers come from python-stdnum (Debian python3-stdnum 1.18),
// an independent checker: a code is valid when it is 13 characters "0" to
// "9" and stdnum.ean.is_valid accepts it; the random codes of the second
// half were completed with stdnum.ean.calc_check_digit and then given one
// wrong check digit each.
TEST(IsValidEAN13, AgreesWithAnIndependentChecker)
{
    struct Case {
        const char* code;
        bool valid;
    };
    const Case cases[] = {
        {"8412345678905", true},
        {"4006381333931", true},
        {"5901234123457", true},
        {"0000000000000", true},
        {"9780306406157", true},
        {"8480000123459", true},
        {"2012345000009", false},
        {"8412345678906", false},
        {"4006381333932", false},
        {"5901234123450", false},
        {"978030640615", false},
        {"97803064061570", false},
        {"841234567890", false},
        {"", false},
        {"8412345678 905", false},
        {"84123456789O5", false},
        {" 8412345678905", false},
        {"8412345678905 ", false},
        {"-412345678905", false},
        {"4006381333931\n", false},
        {"8645428410363", true},
        {"8645428410360", false},
        {"4856280232886", true},
        {"4856280232880", false},
        {"5811461879266", true},
        {"5811461879265", false},
        {"5065905075909", true},
        {"5065905075906", false},
        {"3183385041435", true},
        {"3183385041434", false},
        {"8824455251990", true},
        {"8824455251995", false},
        {"5005074703449", true},
        {"5005074703441", false},
        {"7099826796238", true},
        {"7099826796233", false},
        {"2130845502617", true},
        {"2130845502612", false},
        {"4671818338492", true},
        {"4671818338495", false},
        {"4079673868718", true},
        {"4079673868716", false},
        {"3375359099867", true},
        {"3375359099868", false},
        {"5928395523469", true},
        {"5928395523465", false},
        {"7918180398271", true},
        {"7918180398279", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidEAN13(QString::fromLatin1(c.code)), c.valid) << c.code;
    // A digit of another script is not numeric here.
    EXPECT_FALSE(IsValidEAN13(QStringLiteral("841234567890\u0665")));
}

// Every row was checked with Debian's python3-stdnum: a code is valid when
// stdnum.ean.is_valid accepts it (stdnum drops blanks as the trimming
// does), and each completed code is the digits followed by
// stdnum.ean.calc_check_digit of them. "1234565" ends in the right check
// digit of "123456" but is too short for any EAN.
TEST(IsValidEAN, EveryLengthOfEANAndGTIN)
{
    struct Case {
        const char* code;
        bool valid;
    };
    const Case cases[] = {
        {"96385074", true},        {"96385075", false},       // EAN-8
        {"036000291452", true},    {"036000291453", false},   // UPC-A
        {"4006381333931", true},   {"4006381333932", false},  // EAN-13
        {"10012345678902", true},  {"10012345678903", false}, // GTIN-14
        {" 96385074 ", true},      {"00000000", true},
        {"4006381A33931", false},  {"1234565", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidEAN(QString::fromLatin1(c.code)), c.valid) << c.code;
}

TEST(AppendEANCheckDigit, CompletesEveryLength)
{
    struct Case {
        const char* digits;
        const char* code;
    };
    const Case cases[] = {
        {"9638507", "96385074"},
        {"03600029145", "036000291452"},
        {"400638133393", "4006381333931"},
        {"1001234567890", "10012345678902"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppendEANCheckDigit(QString::fromLatin1(c.digits)), QString::fromLatin1(c.code)) << c.digits;
        EXPECT_TRUE(IsValidEAN(QString::fromLatin1(c.code))) << c.code;
    }
}

TEST(EAN13CheckDigit, OfTheFirstTwelveCharacters)
{
    struct Case {
        const char* code;
        const char* digit;
    };
    const Case cases[] = {
        {"400638133393", "1"},
        {"4006381333939", "1"}, // a thirteenth character is not read
        {"40063813339", ""},    // eleven characters
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EAN13CheckDigit(QString::fromLatin1(c.code)), QString::fromLatin1(c.digit)) << c.code;
}

} // namespace

namespace {

// The creditor identifiers below were built with
// stdnum.eu.at_02.calc_check_digits and each passes stdnum.eu.at_02.is_valid;
// the wrong ones fail it.
TEST(CalcularIdentificadorSEPA, AgreesWithAnIndependentChecker)
{
    const struct {
        const char* nif;
        const char* suffix;
        const char* id;
    } cases[] = {
        {"B12345678", "000", "ES97000B12345678"}, {"A58818501", "001", "ES30001A58818501"},
        {"12345678Z", "ABC", "ES58ABC12345678Z"}, {"X1234567L", "000", "ES59000X1234567L"},
        {"Q2826000H", "ZZZ", "ES37ZZZQ2826000H"}, {"b 1234 5678", "000", "ES97000B12345678"},
        {"ESB12345678", "000", "ES25000ESB12345678"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcularIdentificadorSEPA(QStringLiteral("ES"), QString::fromLatin1(c.suffix), QString::fromLatin1(c.nif)),
                  QString::fromLatin1(c.id))
            << c.nif;
    // The suffix takes no part in the check digits ("ES59ZZZX1234567L" is
    // valid, "ES58ZZZX1234567L" is not).
    EXPECT_EQ(CalcularIdentificadorSEPA(QStringLiteral("ES"), QStringLiteral("ZZZ"), QStringLiteral("X1234567L")),
              QStringLiteral("ES59ZZZX1234567L"));
    EXPECT_THROW(CalcularIdentificadorSEPA(QStringLiteral("ES"), QStringLiteral("000"), QString()), EkxException);
    EXPECT_THROW(CalcularIdentificadorSEPA(QStringLiteral("E"), QStringLiteral("000"), QStringLiteral("B12345678")), EkxException);
}

} // namespace
