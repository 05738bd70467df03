/*
 * Computes and verifies the check characters of Spanish account codes, IBANs, SEPA creditor
 * identifiers, tax identifiers and GS1 article codes. Small character helpers come first, then a
 * checksum routine for each scheme, then validators that normalise the text, check its shape and
 * compare its check characters. IsValidIBAN ends in IsValidCCC for Spanish accounts, and
 * ValidarNIFPais ends in IsValidNIF. The IBAN and GS1 generating functions raise on characters
 * they cannot count, while the validators answer false. Only TkxCCC carries state from one call to
 * the next.
 */
#include "framework/data/kxCCC.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"

#include <algorithm>

namespace {

// Compared by range because QChar::isDigit also accepts digits of other scripts; the sums below
// subtract u'0' and need a result from 0 to 9.
bool CccIsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool CccIsUpperLetter(QChar c) { return c >= u'A' && c <= u'Z'; }

// An empty text passes, so callers check the length or test for emptiness themselves.
bool CccAllDigits(QStringView text)
{
    for (const QChar c : text)
        if (!CccIsDigit(c)) return false;
    return true;
}

// Upper-casing of 8-bit text: only "a" to "z" change.
QString CccUpper(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}

// The text without the blanks and control characters around it.
QString CccTrim(const QString& text)
{
    // A text of nothing but blanks ends with first equal to last and gives an empty text.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) <= u' ') ++first;
    while (last > first && text.at(last - 1) <= u' ') --last;
    return text.mid(first, last - first);
}

QString CccWithoutBlanks(const QString& text)
{
    // Only the blank itself goes: a tab stays in, and the remainder routines then refuse the text.
    QString out = text;
    out.remove(u' ');
    return out;
}

} // namespace

// ------------------------------------------------------------ account codes

void TkxCCC::SetCCC(const QString& account)
{
    // mid past the end gives an empty text, so a short code is split without an error and IsValid
    // refuses it by its length. DCCalculado is not reset here and still holds the digits of the
    // code checked before.
    Entidad = account.mid(0, 4);
    Oficina = account.mid(4, 4);
    DC = account.mid(8, 2);
    Cuenta = account.mid(10);
}

QString TkxCCC::GetCCC() const { return CccTrim(Entidad + Oficina + DC + Cuenta); }

QString TkxCCC::DigitoControl(const QString& tenDigits)
{
    if (tenDigits.size() != 10 || !CccAllDigits(tenDigits)) return QStringLiteral(" ");
    static const int weights[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += (tenDigits.at(i).unicode() - u'0') * weights[i];
    // Example: bank 1234 and branch 5678 make "0012345678", whose weighted sum is 231; 231 mod 11
    // is 0, so the result is 11 and becomes 0. Both 11 and 10 need replacing because the answer
    // must be one character.
    int digit = 11 - sum % 11;
    if (digit == 11) digit = 0;
    else if (digit == 10) digit = 1;
    return QString(QChar(u'0' + digit));
}

// Bank and branch have eight digits; the two zeros fill the ten that DigitoControl demands and add
// nothing to the sum.
QString TkxCCC::DigitoEntidadOficina() const { return DigitoControl(QStringLiteral("00") + Entidad + Oficina); }

QString TkxCCC::DigitoCuenta() const { return DigitoControl(Cuenta); }

bool TkxCCC::IsValid()
{
    if (GetCCC().size() != 20) return false;
    // Computed before the "**" test so that a caller asking for the digits finds them. Bank 1234,
    // branch 5678 and account 1234567890 give "0" and "6", so DC must be "06".
    DCCalculado = DigitoEntidadOficina() + DigitoCuenta();
    if (DC == QLatin1String("**")) return true;
    return DCCalculado == DC;
}

bool IsValidCCC(const QString& account)
{
    TkxCCC ccc;
    ccc.SetCCC(account);
    return ccc.IsValid();
}

// ------------------------------------------------------------ IBAN and SEPA

int Modulo97PruefZiffer(const QString& text)
{
    int rest = 0;
    for (const QChar c : text) {
        // Reducing after each character keeps the value below 97, so a long text cannot overflow
        // an int. A letter shifts by 100 because it counts as two digits: "A1" goes from 10 to
        // 101, which leaves 4.
        if (CccIsDigit(c)) rest = (rest * 10 + (c.unicode() - u'0')) % 97;
        else if (CccIsUpperLetter(c)) rest = (rest * 100 + (c.unicode() - u'A' + 10)) % 97;
        else throw EkxException(QStringLiteral("Modulo97PruefZiffer(%1): invalid data").arg(text));
    }
    return rest;
}

QString CalcularDigitosControlIBAN(const QString& country, const QString& number)
{
    // The "00" holds the place of the check digits. For "ES" and "1" the number is 1142800,
    // remainder 43, digits 55; with 55 in that place the remainder is 98 mod 97 = 1, the value
    // IsValidIBAN requires.
    const int rest = Modulo97PruefZiffer(CccWithoutBlanks(number) + country + QStringLiteral("00"));
    return QStringLiteral("%1").arg(98 - rest, 2, 10, QChar(u'0'));
}

QString CalcularDigitosIBAN(const QString& country, const QString& number)
{
    return country + CalcularDigitosControlIBAN(country, number);
}

QString CalcularIdentificadorAcreedor(const QString& country, const QString& suffix, const QString& identifier)
{
    // Blanks in the identifier do not count in the check digits but stay in the returned text.
    return country + CalcularDigitosControlIBAN(country, identifier) + suffix + identifier;
}

namespace {

// The remainder of an upper-case IBAN: its first four characters moved to
// the end, every letter replaced by its number 10 to 35, the remainder
// modulo 97 of that number, taken digit by digit. 0 for an empty text or
// one holding a character that is neither a letter nor a digit.
int CccIbanRemainder(const QString& iban)
{
    // 0 can stand for unusable text because IsValidIBAN accepts only a remainder of 1.
    if (iban.isEmpty()) return 0;
    const QStringView text(iban);
    // A text shorter than four characters is all head, and the part read first is then empty.
    const qsizetype head = std::min<qsizetype>(4, text.size());
    int rest = 0;
    for (const QStringView part : {text.mid(head), text.left(head)}) {
        for (const QChar c : part) {
            if (CccIsDigit(c)) rest = (rest * 10 + (c.unicode() - u'0')) % 97;
            else if (CccIsUpperLetter(c)) rest = (rest * 100 + (c.unicode() - u'A' + 10)) % 97;
            else return 0;
        }
    }
    return rest;
}

// The length of an IBAN in each country of the IBAN registry (ISO 13616):
// the country code, the two check digits and the account (BBAN).
struct TCccIbanCountry {
    // Two letters and the closing null, by which QLatin1String finds the end.
    char country[3];
    int length;
};

constexpr TCccIbanCountry kIbanLengths[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22}, {"BH", 22},
    {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27},
    {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22},
    {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23},
    {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21},
    {"LT", 20}, {"LU", 20}, {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MR", 27},
    {"MT", 31}, {"MU", 30}, {"NL", 18}, {"NO", 15}, {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29},
    {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24}, {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24},
    {"SM", 27}, {"ST", 25}, {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24},
    {"XK", 20},
};

// 0 for a country that has no IBAN.
int CccIbanLength(QStringView country)
{
    for (const TCccIbanCountry& c : kIbanLengths)
        if (country == QLatin1String(c.country)) return c.length;
    return 0;
}

} // namespace

int CalcularModuloIBAN(const QString& text)
{
    QString iban = CccUpper(text);
    // Unlike IsValidIBAN, this drops the word wherever it first stands and keeps blanks, which
    // make the result 0.
    const qsizetype prefix = iban.indexOf(QLatin1String("IBAN"));
    if (prefix >= 0) iban.remove(prefix, 4);
    return CccIbanRemainder(iban);
}

bool IsValidIBAN(const QString& iban)
{
    QString text = CccUpper(CccWithoutBlanks(iban));
    if (text.startsWith(QLatin1String("IBAN"))) text.remove(0, 4);
    // The size is tested first because at() needs an existing position.
    if (text.size() < 4 || !CccIsUpperLetter(text.at(0)) || !CccIsUpperLetter(text.at(1)) || !CccIsDigit(text.at(2)) ||
        !CccIsDigit(text.at(3)))
        return false;
    // An unknown country has length 0, which a text of at least four characters cannot match, so
    // it is refused here.
    if (text.size() != CccIbanLength(QStringView(text).left(2)) || CccIbanRemainder(text) != 1) return false;
    if (!text.startsWith(QLatin1String("ES"))) return true;
    const QString account = text.mid(4);
    // The registry length has already fixed the account at 24 - 4 = 20 characters. The digit test
    // refuses letters, which the remainder alone would count.
    return CccAllDigits(account) && IsValidCCC(account);
}

// ------------------------------------------------------------ tax identifiers

QString StripToAlphanumeric(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Letters outside "A" to "Z" are dropped along with punctuation: "12.345.678-z" becomes
    // "12345678Z".
    for (const QChar c : CccUpper(text))
        if (CccIsDigit(c) || CccIsUpperLetter(c)) out += c;
    return out;
}

QChar LetraDNI(qint64 number)
{
    static const QString letters = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
    // The C++ remainder of a negative number is negative or zero, so 23 is added and the sum
    // reduced again to keep the index from 0 to 22: -1 gives 22, "E". 12345678 gives 14, "Z".
    return letters.at(static_cast<int>(((number % 23) + 23) % 23));
}

bool IsValidDNI(const QString& text)
{
    if (text.size() < 9) return false;
    bool ok = false;
    // toLongLong also takes a sign or surrounding blanks, so IsValidNIF tests for eight digits
    // before it calls this function.
    qint64 number = text.left(8).toLongLong(&ok);
    if (!ok) number = 0;
    return LetraDNI(number) == text.at(8);
}

bool IsValidNIF(const QString& text)
{
    const QString nif = CccUpper(CccTrim(text));
    if (nif.size() != 9) return false;
    const QChar first = nif.at(0);
    if (CccIsDigit(first)) return CccAllDigits(QStringView(nif).left(8)) && IsValidDNI(nif);
    if (first == u'X' || first == u'Y' || first == u'Z') {
        // Example: "X1234567L" is checked as "01234567L"; 1234567 mod 23 is 19, the letter "L".
        const QString asDni = QChar(u'0' + (first.unicode() - u'X')) + nif.mid(1);
        return CccAllDigits(QStringView(asDni).left(8)) && IsValidDNI(asDni);
    }
    const QString digits = nif.mid(1, 7);
    const QChar control = nif.at(8);
    // K, L and M: identity numbers of their seven digits.
    if (first == u'K' || first == u'L' || first == u'M') return CccAllDigits(digits) && LetraDNI(digits.toLongLong()) == control;
    if (!QStringLiteral("ABCDEFGHJNPQRSUVW").contains(first) || !CccAllDigits(digits)) return false;
    // Example: the digits 1234567 add 2 + 2 + 6 + 4 + 1 + 6 + 5 = 26, where a doubled 7 counts as
    // 1 + 4. r is 6, so the control is the digit 4 or the letter "D", the fourth one. With r = 0
    // they are 0 and "J".
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        const int d = digits.at(i).unicode() - u'0';
        if (i % 2 == 1) sum += d;                // characters 3, 5 and 7
        else sum += (2 * d) / 10 + (2 * d) % 10; // characters 2, 4, 6 and 8
    }
    const int r = sum % 10;
    if (QStringLiteral("NPQSW").contains(first)) return control == QChar(u'J' - r);
    return control == QChar(u'0' + (10 - r) % 10);
}

bool IsPaisEspanya(const QString& country)
{
    const QString c = CccUpper(CccTrim(country));
    return c.isEmpty() || c == QLatin1String("ES") || c == QLatin1String("724");
}

bool ValidarNIFPais(int tipoIdentificacion, const QString& country, const QString& nif)
{
    // An empty country counts as Spain and so brings the full check; an empty identifier then
    // fails by its length.
    if (tipoIdentificacion > 1 || !IsPaisEspanya(country)) return true;
    return IsValidNIF(StripToAlphanumeric(nif));
}

// ------------------------------------------------------------ article codes

namespace {

// The GS1 check digit of a text of digits; EConvertError for any other text.
QChar CccGS1CheckDigit(QStringView digits)
{
    if (digits.isEmpty() || !CccAllDigits(digits))
        throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(digits));
    // Counting from the right gives the last digit weight 3 whatever the length. "1234567" sums to
    // 60, and the outer modulo turns 10 - 0 into the digit 0.
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i].unicode() - u'0') * (i % 2 == 0 ? 3 : 1);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

} // namespace

QString AppendEANCheckDigit(const QString& digits) { return digits + CccGS1CheckDigit(digits); }

QString EAN13CheckDigit(const QString& code)
{
    // A complete 13-digit code may be passed: its last digit is not read, so the result can be
    // compared with it.
    if (code.size() <= 11) return {};
    return CccGS1CheckDigit(QStringView(code).left(12));
}

bool IsValidEAN(const QString& code)
{
    const QString trimmed = CccTrim(code);
    // The order matters: AppendEANCheckDigit raises on a non-digit, so the text is tested before
    // it is called.
    return trimmed.size() > 7 && IsNumericText(trimmed) && AppendEANCheckDigit(trimmed.chopped(1)) == trimmed;
}

bool IsValidEAN13(const QString& code)
{
    // The code is not trimmed here, so a blank beside 13 digits makes the length 14 and the answer
    // false.
    return code.size() == 13 && IsNumericText(code) && AppendEANCheckDigit(code.left(12)) == code;
}
