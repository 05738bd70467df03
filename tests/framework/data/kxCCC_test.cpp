// Spanish account codes, IBAN check digits, creditor identifiers, tax
// identifiers and EAN codes. The expected answers come from an independent
// checker, python-stdnum (Debian python3-stdnum 1.18), or are counted by
// hand from the rules (the control digits, the remainders, the refusals).
// The random accounts of the first table were completed with
// stdnum.es.ccc.calc_check_digits and then given one wrong control digit
// each; the IBAN check digits are stdnum.iban.calc_check_digits, and every
// IBAN they make passes stdnum.iban.is_valid. The last test asks stdnum
// itself at test time.
#include "framework/data/kxCCC.h"

#include "framework/data/kxExceptions.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <map>
#include <vector>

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
        EXPECT_EQ(holder.GetCCC(), account);
        EXPECT_EQ(holder.IsValid(), c.valid) << c.account;
    }
}

// The code is read by position: blanks in front shift its parts and blanks
// after it lengthen the account number, so neither passes (callers trim).
TEST(TkxCCC, TheCodeIsReadByPosition)
{
    EXPECT_FALSE(IsValidCCC(QStringLiteral("  21000418450200051332")));
    EXPECT_FALSE(IsValidCCC(QStringLiteral("21000418450200051332 ")));
    EXPECT_FALSE(IsValidCCC(QStringLiteral("2100 0418 45 0200051332")));
}

TEST(TkxCCC, PartsAndControlDigits)
{
    TkxCCC ccc;
    ccc.SetCCC(QStringLiteral("12345678061234567890"));
    EXPECT_EQ(ccc.Entidad, QStringLiteral("1234"));
    EXPECT_EQ(ccc.Oficina, QStringLiteral("5678"));
    EXPECT_EQ(ccc.DC, QStringLiteral("06"));
    EXPECT_EQ(ccc.Cuenta, QStringLiteral("1234567890"));
    EXPECT_EQ(ccc.GetCCC(), QStringLiteral("12345678061234567890"));
    EXPECT_EQ(ccc.DigitoEntidadOficina(), QStringLiteral("0"));
    EXPECT_EQ(ccc.DigitoCuenta(), QStringLiteral("6"));
    EXPECT_TRUE(ccc.IsValid());
    EXPECT_EQ(ccc.DCCalculado, QStringLiteral("06"));

    // A shorter text gives shorter parts.
    ccc.SetCCC(QStringLiteral("123456"));
    EXPECT_EQ(ccc.Entidad, QStringLiteral("1234"));
    EXPECT_EQ(ccc.Oficina, QStringLiteral("56"));
    EXPECT_TRUE(ccc.DC.isEmpty());
    EXPECT_TRUE(ccc.Cuenta.isEmpty());

    // Weights 1, 2, 4, 8, 5, 10, 9, 7, 3, 6: 11 less the sum modulo 11, 11
    // giving 0 and 10 giving 1; a blank for anything but ten digits.
    const std::pair<const char*, const char*> digits[] = {
        {"0000000000", "0"}, // 11 - 0 = 11 -> 0
        {"1000000000", "1"}, // 11 - 1 = 10 -> 1
        {"0100000000", "9"}, // 11 - 2
        {"0000000001", "5"}, // 11 - 6
        {"1234567890", "6"}, // sum 280, 280 mod 11 = 5
        {"123456789", " "}, {"12345678901", " "}, {"123456789A", " "}, {"", " "},
    };
    for (const auto& [text, digit] : digits)
        EXPECT_EQ(TkxCCC::DigitoControl(QString::fromLatin1(text)), QString::fromLatin1(digit)) << text;
}

// "**" in place of the control digits asks for them: the code passes
// whatever its digits and DCCalculado holds them.
TEST(TkxCCC, StarsAskForTheControlDigits)
{
    const struct {
        const char* code;
        bool valid;
        const char* calculated; // nullptr: left as it was
    } cases[] = {
        {"12345678061234567890", true, "06"},
        {"12345678071234567890", false, "06"},
        {"12345678**1234567890", true, "06"},
        {"21000418**0200051332", true, "45"},
        {"1234567A**1234567890", true, " 6"}, // a letter gives a blank digit
        {"1234567A061234567890", false, " 6"},
        {"1234567806123456789", false, nullptr},   // 19 characters
        {"123456780612345678901", false, nullptr}, // 21 characters
        {"12345678**123456789", false, nullptr},
    };
    for (const auto& c : cases) {
        TkxCCC ccc;
        ccc.DCCalculado = QStringLiteral("??");
        ccc.SetCCC(QString::fromLatin1(c.code));
        EXPECT_EQ(ccc.IsValid(), c.valid) << c.code;
        EXPECT_EQ(ccc.DCCalculado, QString::fromLatin1(c.calculated ? c.calculated : "??")) << c.code;
        EXPECT_EQ(IsValidCCC(QString::fromLatin1(c.code)), c.valid) << c.code;
    }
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
    // Blanks of the number take no part; the number may be empty.
    EXPECT_EQ(CalcularDigitosIBAN(QStringLiteral("ES"), QStringLiteral("2100 0418 45 0200051332")), QStringLiteral("ES91"));
    EXPECT_EQ(CalcularDigitosIBAN(QStringLiteral("ES"), QString()), QStringLiteral("ES82"));
    EXPECT_EQ(CalcularDigitosControlIBAN(QStringLiteral("ES"), QStringLiteral("12345678061234567890")), QStringLiteral("68"));
    EXPECT_EQ(CalcularDigitosIBAN(QStringLiteral("ES"), QStringLiteral("12345678061234567890")), QStringLiteral("ES68"));
}

// The expected answers are stdnum.iban.is_valid (Debian python3-stdnum 1.18)
// over accounts of the right format for their country, each valid one
// spoiled once by a changed character and once by two swapped neighbours;
// a text that begins with "IBAN" is answered as the text after it. The rows
// up to "ES0021000418450200051332" are printed by scripts/iban-cases.py; the
// ones after it were answered by stdnum.iban.is_valid one by one.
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
        {"XK051212012345678906", true},
        {"NO9386011117947", true},
        {"GB13IBAN60161331926819", true}, // a bank code "IBAN" is the account's
        // The remainder is right, the account is not (the check digits were
        // made with stdnum.iban.calc_check_digits).
        {"ES0612345678071234567890", false},  // Spanish control digits wrong
        {"ES12123456780612345678901", false}, // 21 digits
        {"ES031234567806123456789", false},   // 19 digits
        {"DE543704004405320130001", false},   // 23 characters, Germany has 22
        {"DE5137040044053201300", false},     // 21 characters
        {"US88370400440532013000", false},    // no IBAN in the country
        {"ES68IBAN12345678061234567890", false},
        {"1", false},
        {"ES91", false},
        {"ES91 2100 0418*4502 0005 1332", false},
        {"", false},
    };
    for (const auto& [iban, valid] : cases) EXPECT_EQ(IsValidIBAN(QString::fromLatin1(iban)), valid) << iban;
}

// ISO 7064 MOD 97-10 over "0" to "9" and "A" to "Z" only: anything else,
// lower case included, is refused naming the whole text.
TEST(Modulo97PruefZiffer, RefusesWhatIsNotADigitOrACapital)
{
    const auto message = [](const QString& text) {
        try {
            Modulo97PruefZiffer(text);
        } catch (const EkxException& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message(QStringLiteral("es12")), QStringLiteral("Modulo97PruefZiffer(es12): invalid data"));
    EXPECT_EQ(message(QStringLiteral("ES 12")), QStringLiteral("Modulo97PruefZiffer(ES 12): invalid data"));
    EXPECT_EQ(message(QStringLiteral("ES-12")), QStringLiteral("Modulo97PruefZiffer(ES-12): invalid data"));
    EXPECT_EQ(message(QStringLiteral("ESÑ12")), QStringLiteral("Modulo97PruefZiffer(ESÑ12): invalid data"));
    EXPECT_EQ(Modulo97PruefZiffer(QString()), 0);
    // 98 is 1 more than 97; "A" counts as 10, "Z" as 35.
    EXPECT_EQ(Modulo97PruefZiffer(QStringLiteral("98")), 1);
    EXPECT_EQ(Modulo97PruefZiffer(QStringLiteral("A")), 10);
    EXPECT_EQ(Modulo97PruefZiffer(QStringLiteral("Z")), 35);
    EXPECT_EQ(Modulo97PruefZiffer(QStringLiteral("1A")), 110 % 97);
}

TEST(CalcularDigitosIBAN, RaisesOnWhatItCannotConvert)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ES", "2100-0418-45"}, {"ES", "2100ñ"}, {"es", "2100"}, {"gb", "NWBK60161331926819"}, {"GB", "nwbk60161331926819"},
    };
    for (const auto& [country, account] : cases) {
        const QString text = QString::fromUtf8(account).remove(u' ') + QString::fromUtf8(country) + QStringLiteral("00");
        try {
            CalcularDigitosIBAN(QString::fromUtf8(country), QString::fromUtf8(account));
            ADD_FAILURE() << country << "|" << account;
        } catch (const EkxException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Modulo97PruefZiffer(%1): invalid data").arg(text)) << country << "|" << account;
        }
    }
}

// The check's remainder: the first "IBAN" dropped wherever it stands, the
// first four characters moved to the end, letters as 10 to 35, 0 for an
// empty text or any character that is neither a letter nor a digit.
TEST(CalcularModuloIBAN, TheRemainderOfTheRearrangedNumber)
{
    const std::pair<const char*, int> cases[] = {
        {"ES6812345678061234567890", 1},
        {"es6812345678061234567890", 1},
        {"IBANES6812345678061234567890", 1},
        {"ES68IBAN12345678061234567890", 1},
        {"ES6912345678061234567890", 2},
        {"ES0012345678061234567890", 30}, // 98 less the check digits 68
        {"ES68 12345678061234567890", 0},
        {"ES68-12345678061234567890", 0},
        {"", 0},
        {"IBAN", 0},
    };
    for (const auto& [text, rest] : cases) EXPECT_EQ(CalcularModuloIBAN(QString::fromLatin1(text)), rest) << text;
}

TEST(StripToAlphanumeric, KeepsDigitsAndCapitals)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ES91 2100-0418.45/0200051332", "ES9121000418450200051332"},
        {"abc xyz", "ABCXYZ"},
        {"ñ-Ç_é!", ""},
        {"ıſ", ""}, // upper-casing changes "a" to "z" only
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(StripToAlphanumeric(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Spanish tax identifiers against the same independent checker: every
// expected answer is stdnum.es.nif.is_valid (python3-stdnum 1.18), on DNIs,
// NIEs and company codes made at random, each once with its right control
// character and once with a wrong one. stdnum also accepts a company code
// whose control has the other form (a letter where ours wants a digit and
// the reverse); those cases, where the two checks differ on purpose, are in
// the next test and in the table test below, not here.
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
    // N, P, Q, S and W end in a letter, every other company code in a
    // digit; K, L and M are identity numbers of their seven digits with the
    // DNI letter (1234567 mod 23 = 19, "L").
    struct Case {
        const char* nif;
        bool valid;
    } cases[] = {
        {"P1234567D", true},  {"P12345674", false}, // the same number, letter and digit control
        {"N1234567D", true},  {"N12345674", false},
        {"B12345674", true},  {"B1234567D", false},
        {"K1234567L", true},  {"L1234567L", true},  {"M1234567L", true}, {"k1234567l", true},
        {"K12345674", false}, {"K1234567D", false}, {"M1234567T", false}, {"K12345A7L", false},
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
    for (const char* code : {"40063813339A", " 40063813339", "4006381333-9"})
        EXPECT_THROW(EAN13CheckDigit(QString::fromLatin1(code)), EConvertError) << code;
}

// Digit strings and their check digits, from
//   /usr/bin/python3 -c 'from stdnum import ean; print(ean.calc_check_digit("<digits>"))'
// (stdnum's function takes any length; the 18-digit package codes end in
// the same digit).
TEST(AppendEANCheckDigit, WeighsThreeAndOneFromTheRightmostDigitOfAnyLength)
{
    const struct {
        const char* digits;
        char check;
    } cases[] = {
        {"0", '0'},
        {"7", '9'},
        {"12", '3'},
        {"1234567", '0'},
        {"84123456789", '7'},
        {"0084123456789", '7'},
        {"841234567890", '5'},
        {"4006381333931", '4'},
        {"11234567000000042", '5'},
        {"0011234567000000042", '5'},
    };
    for (const auto& c : cases) {
        const QString digits = QString::fromLatin1(c.digits);
        EXPECT_EQ(AppendEANCheckDigit(digits), digits + QChar::fromLatin1(c.check)) << c.digits;
    }
}

TEST(AppendEANCheckDigit, ATextThatIsNotAllDigitsIsAConversionError)
{
    for (const char* text : {"", " 12", "12a", "1.5", "-3"})
        EXPECT_THROW(AppendEANCheckDigit(QString::fromLatin1(text)), EConvertError) << text;
}

} // namespace

namespace {

// The creditor identifiers below were built with
// stdnum.eu.at_02.calc_check_digits and each passes stdnum.eu.at_02.is_valid;
// the wrong ones fail it.
TEST(CalcularIdentificadorAcreedor, AgreesWithAnIndependentChecker)
{
    const struct {
        const char* nif;
        const char* suffix;
        const char* id;
    } cases[] = {
        {"B12345678", "000", "ES97000B12345678"}, {"A58818501", "001", "ES30001A58818501"},
        {"12345678Z", "ABC", "ES58ABC12345678Z"}, {"X1234567L", "000", "ES59000X1234567L"},
        {"Q2826000H", "ZZZ", "ES37ZZZQ2826000H"}, {"ESB12345678", "000", "ES25000ESB12345678"},
        {"B12345674", "000", "ES11000B12345674"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcularIdentificadorAcreedor(QStringLiteral("ES"), QString::fromLatin1(c.suffix), QString::fromLatin1(c.nif)),
                  QString::fromLatin1(c.id))
            << c.nif;
    // The suffix takes no part in the check digits ("ES59ZZZX1234567L" is
    // valid, "ES58ZZZX1234567L" is not).
    EXPECT_EQ(CalcularIdentificadorAcreedor(QStringLiteral("ES"), QStringLiteral("ZZZ"), QStringLiteral("X1234567L")),
              QStringLiteral("ES59ZZZX1234567L"));
    EXPECT_EQ(CalcularIdentificadorAcreedor(QStringLiteral("ES"), QStringLiteral("001"), QStringLiteral("B12345674")),
              QStringLiteral("ES11001B12345674"));
    // The blanks of the identifier take no part in the check digits; the
    // identifier is written as given.
    EXPECT_EQ(CalcularIdentificadorAcreedor(QStringLiteral("ES"), QStringLiteral("000"), QStringLiteral("B 1234 5678")),
              QStringLiteral("ES97000B 1234 5678"));
    // Lower case and punctuation are refused as the remainder refuses them.
    for (const char* nif : {"b12345674", "B-12345674"}) {
        try {
            CalcularIdentificadorAcreedor(QStringLiteral("ES"), QStringLiteral("000"), QString::fromLatin1(nif));
            ADD_FAILURE() << nif;
        } catch (const EkxException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Modulo97PruefZiffer(%1ES00): invalid data").arg(QString::fromLatin1(nif)));
        }
    }
}

} // namespace

namespace {

// ------------------------------------------------------------ the table against python3-stdnum
// The hand-picked cases below and a few hundred drawn by the oracle script
// (checkdigits_oracle.py, fixed seed) are answered by python3-stdnum at test
// time and by this program's checks; the two must agree on every row but
// the ones listed in kOnPurpose.

struct TOracleRow {
    QString kind;
    QString value;
    QString answer;
};

// Every Part of the checks' stated cases, and the writings users type.
const std::pair<const char*, const char*> kHandPicked[] = {
    {"ccc", "12345678061234567890"}, {"ccc", "12345678071234567890"}, {"ccc", "1234567806123456789"},
    {"ccc", "123456780612345678901"}, {"ccc", "1234567A061234567890"}, {"ccc", "00000000000000000000"}, {"ccc", ""},
    {"iban", "ES6812345678061234567890"}, {"iban", "ES68 1234 5678 0612 3456 7890"},
    {"iban", "es68 1234 5678 0612 3456 7890"}, {"iban", "IBAN ES68 1234 5678 0612 3456 7890"},
    {"iban", "IBANES6812345678061234567890"}, {"iban", "iban es6812345678061234567890"},
    {"iban", "ES6912345678061234567890"}, {"iban", "ES68"}, {"iban", ""}, {"iban", "ES68 1234 5678 0612 3456 789*"},
    {"iban", "ES12123456780612345678901"}, {"iban", "ES031234567806123456789"}, {"iban", "1"},
    {"iban", "ES0612345678071234567890"}, {"iban", "US88370400440532013000"}, {"iban", "ES68IBAN12345678061234567890"},
    {"iban", "GB13IBAN60161331926819"}, {"iban", "iban gb13iban60161331926819"},
    {"nif", "12345678Z"}, {"nif", "12345678A"}, {"nif", " 12345678z "}, {"nif", "X1234567L"}, {"nif", "Y1234567X"},
    {"nif", "Z1234567R"}, {"nif", "x1234567l"}, {"nif", "B12345674"}, {"nif", "b12345674"}, {"nif", "P1234567D"},
    {"nif", "Q2826000H"}, {"nif", "K1234567L"}, {"nif", "L1234567L"}, {"nif", "M1234567L"}, {"nif", "K12345674"},
    {"nif", "N1234567D"}, {"nif", "12345678"}, {"nif", "1234567890"}, {"nif", "I1234567A"}, {"nif", "O12345678"},
    {"nif", "T1234567J"}, {"nif", ""},
    {"ean", "8400123456784"}, {"ean", "12345670"}, {"ean", "1234565"}, {"ean", " 96385074 "}, {"ean", "96385075"},
    {"ean", "4006381A33931"},
    {"mod97", "ES12"}, {"mod97", "98"}, {"mod97", "B12345674ES00"},
    {"ibandigits", "ES|12345678061234567890"}, {"ibandigits", "ES|"},
    {"acreedor", "ES|000|B12345674"}, {"acreedor", "ES|ZZZ|X1234567L"},
};

// Where this program's answer differs from stdnum's on purpose.
const struct {
    const char* kind;
    const char* value;
    bool program;
    const char* why;
} kOnPurpose[] = {
    // Stricter: a company code's control has the form of its first letter,
    // where stdnum takes a digit or a letter for every one of them.
    {"nif", "P12345674", false, "P ends in a letter"},
    {"nif", "Q28260008", false, "Q ends in a letter"},
    {"nif", "S12345674", false, "S ends in a letter"},
    {"nif", "W12345674", false, "W ends in a letter"},
    {"nif", "N12345674", false, "N ends in a letter"},
    {"nif", "B1234567D", false, "B ends in a digit"},
    {"nif", "R1234567D", false, "R ends in a digit"},
    // Stricter: the checks take the text as stored; stdnum drops
    // separators and a country prefix (ValidarNIFPais strips them first).
    {"nif", "12345678-Z", false, "a hyphen"},
    {"nif", "1234 5678Z", false, "a blank inside"},
    {"nif", "ES12345678Z", false, "a country prefix"},
    {"ccc", "1234 5678 06 1234567890", false, "blanks"},
    {"ccc", "1234-5678-06-1234567890", false, "hyphens"},
    {"iban", "ES68-1234-5678-0612-3456-7890", false, "hyphens"},
    {"iban", "ES68.1234.5678.0612.3456.7890", false, "full stops"},
    {"ean", "9638 5074", false, "a blank inside"},
    // Laxer: the EAN check takes GS1 numbers of any length above 7, where
    // stdnum knows the lengths 8, 12, 13 and 14.
    {"ean", "123456784", true, "nine digits"},
    {"ean", "123456789012345675", true, "an SSCC"},
};

// The countries whose IBANs this program accepts and at what lengths, found
// by asking IsValidIBAN: for every two capitals and every length of 5 to 34,
// the IBAN of zeros with its check digits (twenty zeros are a valid Spanish
// account code).
std::map<QString, std::vector<qsizetype>> AcceptedIBANLengths()
{
    std::map<QString, std::vector<qsizetype>> accepted;
    for (char16_t first = u'A'; first <= u'Z'; ++first)
        for (char16_t second = u'A'; second <= u'Z'; ++second) {
            const QString country = QString(QChar(first)) + QChar(second);
            for (qsizetype length = 5; length <= 34; ++length) {
                const QString account(length - 4, u'0');
                if (IsValidIBAN(CalcularDigitosIBAN(country, account) + account)) accepted[country].push_back(length);
            }
        }
    return accepted;
}

std::vector<TOracleRow> OracleRows(const std::map<QString, std::vector<qsizetype>>& ibanCountries)
{
    QByteArray input;
    for (const auto& [kind, value] : kHandPicked) input += QByteArray(kind) + '\t' + value + '\n';
    for (const auto& d : kOnPurpose) input += QByteArray(d.kind) + '\t' + d.value + '\n';
    for (const auto& entry : ibanCountries) input += "ibancountry\t" + entry.first.toLatin1() + '\n';
    QProcess python;
    python.start(QStringLiteral(KX_SYSTEM_PYTHON), {QStringLiteral(KX_CHECKDIGITS_ORACLE)});
    if (!python.waitForStarted()) return {};
    python.write(input);
    python.closeWriteChannel();
    python.waitForFinished(60000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    std::vector<TOracleRow> rows;
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(u'\n')) {
        const qsizetype first = line.indexOf(u'\t');
        const qsizetype last = line.lastIndexOf(u'\t');
        if (first < 0 || last == first) continue;
        rows.push_back({line.left(first), line.mid(first + 1, last - first - 1), line.mid(last + 1)});
    }
    return rows;
}

// This program's answer to a row, in the oracle's terms.
QString ProgramAnswer(const TOracleRow& row)
{
    const auto yesNo = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    const QStringList parts = row.value.split(u'|');
    if (row.kind == u"ccc") return yesNo(IsValidCCC(row.value));
    if (row.kind == u"iban") return yesNo(IsValidIBAN(row.value));
    if (row.kind == u"nif") return yesNo(IsValidNIF(row.value));
    if (row.kind == u"ean") return yesNo(IsValidEAN(row.value));
    if (row.kind == u"gs1") return AppendEANCheckDigit(row.value).mid(row.value.size());
    if (row.kind == u"mod97") return QString::number(Modulo97PruefZiffer(row.value));
    if (row.kind == u"ibandigits") return CalcularDigitosControlIBAN(parts.value(0), parts.value(1));
    if (row.kind == u"acreedor") {
        const QString id = CalcularIdentificadorAcreedor(parts.value(0), parts.value(1), parts.value(2));
        return id + QStringLiteral("|1");
    }
    return QStringLiteral("?");
}

TEST(CheckDigits, AgreeWithPythonStdnumButWhereListed)
{
    const std::map<QString, std::vector<qsizetype>> ibanCountries = AcceptedIBANLengths();
    ASSERT_FALSE(ibanCountries.empty());
    const std::vector<TOracleRow> rows = OracleRows(ibanCountries);
    ASSERT_FALSE(rows.empty()) << "python3-stdnum (Debian python3-stdnum) answered nothing";
    std::map<std::pair<QString, QString>, bool> onPurpose;
    for (const auto& d : kOnPurpose) onPurpose[{QString::fromLatin1(d.kind), QString::fromLatin1(d.value)}] = d.program;
    for (const TOracleRow& row : rows) {
        SCOPED_TRACE((row.kind + QStringLiteral(" \"") + row.value + QStringLiteral("\"")).toStdString());
        QString program;
        try {
            program = ProgramAnswer(row);
        } catch (const EkxBase& e) {
            program = QStringLiteral("raised ") + e.Message();
        }
        // A country whose IBANs this program accepts is one of stdnum's
        // registry, with that one length: stdnum's IBAN of the country.
        if (row.kind == u"ibancountry") {
            if (row.answer == u"-") {
                ADD_FAILURE() << "a country without IBAN";
                continue;
            }
            EXPECT_EQ(ibanCountries.at(row.value), std::vector<qsizetype>{row.answer.size()}) << row.answer.toStdString();
            EXPECT_TRUE(IsValidIBAN(row.answer)) << row.answer.toStdString();
            continue;
        }
        const auto listed = onPurpose.find({row.kind, row.value});
        if (listed != onPurpose.end()) {
            const QString mine = listed->second ? QStringLiteral("1") : QStringLiteral("0");
            EXPECT_EQ(program, mine);
            EXPECT_NE(row.answer, mine) << "stdnum now agrees: the row is no longer a difference";
            continue;
        }
        EXPECT_EQ(program, row.answer);
        if (row.kind == u"ean" && row.value.size() == 13) {
            EXPECT_EQ(IsValidEAN13(row.value) ? QStringLiteral("1") : QStringLiteral("0"), row.answer);
        }
        if (row.kind == u"ibandigits") {
            EXPECT_EQ(CalcularDigitosIBAN(row.value.section(u'|', 0, 0), row.value.section(u'|', 1)),
                      row.value.section(u'|', 0, 0) + row.answer);
        }
        // A valid account code with "**" for its control digits passes and
        // computes the digits stdnum accepted.
        if (row.kind == u"ccc" && row.answer == u"1") {
            TkxCCC ccc(row.value.left(8) + QStringLiteral("**") + row.value.mid(10));
            EXPECT_TRUE(ccc.IsValid());
            EXPECT_EQ(ccc.DCCalculado, row.value.mid(8, 2));
        }
    }
}

} // namespace
