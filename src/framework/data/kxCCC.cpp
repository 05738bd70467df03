#include "framework/data/kxCCC.h"

#include "framework/data/kxExceptions.h"

namespace {

bool AllDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// One control digit: the weighted sum of ten digits modulo 11.
int ControlDigit(const QString& tenDigits)
{
    static const int weights[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += (tenDigits[i].unicode() - u'0') * weights[i];
    const int d = 11 - sum % 11;
    return d == 11 ? 0 : d == 10 ? 1 : d;
}

// The remainder modulo 97 of the number the text stands for, letters
// counting as 10 to 35; -1 when a character is neither a letter nor a digit.
int Mod97(const QString& text)
{
    int rest = 0;
    for (const QChar ch : text) {
        const QChar c = ch.toUpper();
        if (c >= u'0' && c <= u'9') {
            rest = (rest * 10 + (c.unicode() - u'0')) % 97;
        } else if (c >= u'A' && c <= u'Z') {
            rest = (rest * 100 + (c.unicode() - u'A' + 10)) % 97;
        } else {
            return -1;
        }
    }
    return rest;
}

} // namespace

QString TkxCCC::ControlDigits(const QString& entityOffice, const QString& number)
{
    if (entityOffice.size() != 8 || number.size() != 10 || !AllDigits(entityOffice) || !AllDigits(number)) return {};
    return QString::number(ControlDigit(QStringLiteral("00") + entityOffice)) + QString::number(ControlDigit(number));
}

bool TkxCCC::IsValidCCC() const
{
    const QString t = m_ccc.trimmed();
    if (t.size() != 20 || !AllDigits(t)) return false;
    return ControlDigits(t.left(8), t.mid(10)) == t.mid(8, 2);
}

bool IsValidCCC(const QString& account)
{
    return TkxCCC(account).IsValidCCC();
}

QString StripToAlphanumeric(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const QChar c = ch.toUpper();
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) out += c;
    }
    return out;
}

QChar LetraDNI(qint64 number)
{
    static const QString letters = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
    return letters.at(static_cast<int>(((number % 23) + 23) % 23));
}

bool IsValidDNI(const QString& text)
{
    if (text.size() < 9) return false;
    bool ok = false;
    qint64 number = text.left(8).toLongLong(&ok);
    if (!ok) number = 0;
    return LetraDNI(number) == text.at(8);
}

bool IsValidNIF(const QString& text)
{
    const QString nif = text.trimmed().toUpper();
    if (nif.size() != 9) return false;
    const QChar first = nif.at(0);
    if (first >= u'0' && first <= u'9') return AllDigits(nif.left(8)) && IsValidDNI(nif);
    if (first == u'X' || first == u'Y' || first == u'Z') {
        const QString asDni = QString(QChar(u'0' + (first.unicode() - u'X'))) + nif.mid(1);
        return AllDigits(asDni.left(8)) && IsValidDNI(asDni);
    }
    if (!QStringLiteral("ABCDEFGHJNPQRSUVWKLM").contains(first)) return false;
    const QString digits = nif.mid(1, 7);
    if (!AllDigits(digits)) return false;
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        const int d = digits.at(i).unicode() - u'0';
        if (i % 2 == 1) sum += d;                // characters 3, 5 and 7
        else sum += (2 * d) / 10 + (2 * d) % 10; // characters 2, 4, 6 and 8
    }
    const int r = sum % 10;
    const QChar control = nif.at(8);
    if (first == u'P' || first == u'Q' || first == u'S' || first == u'W') return control == QChar(u'J' - r);
    return control == QChar(u'0' + (10 - r) % 10);
}

bool IsPaisEspanya(const QString& country)
{
    const QString c = country.trimmed().toUpper();
    return c.isEmpty() || c == QLatin1String("ES") || c == QLatin1String("724");
}

bool ValidarNIFPais(int tipoIdentificacion, const QString& country, const QString& nif)
{
    if (tipoIdentificacion > 1 || !IsPaisEspanya(country)) return true;
    return IsValidNIF(StripToAlphanumeric(nif));
}

QString CalcularDigitosIBAN(const QString& country, const QString& account)
{
    if (country.size() != 2 || !IsAsciiLetter(country[0]) || !IsAsciiLetter(country[1]))
        throw EkxException(QStringLiteral("Código de país incorrecto para calcular el IBAN: \"%1\"").arg(country));
    const int rest = account.isEmpty() ? -1 : Mod97(account + country + QStringLiteral("00"));
    if (rest < 0) throw EkxException(QStringLiteral("No se puede calcular el IBAN de la cuenta \"%1\"").arg(account));
    const int check = 98 - rest;
    return country.toUpper() + QStringLiteral("%1").arg(check, 2, 10, QChar(u'0'));
}

QString CalcularIdentificadorSEPA(const QString& country, const QString& suffix, const QString& nif)
{
    QString id = nif.toUpper();
    id.remove(u' ');
    return CalcularDigitosIBAN(country, id) + suffix + id;
}

bool IsValidIBAN(const QString& iban)
{
    QString text = iban.toUpper();
    text.remove(u' ');
    if (text.startsWith(QLatin1String("IBAN"))) text = text.mid(4);
    if (text.size() < 5 || !IsAsciiLetter(text[0]) || !IsAsciiLetter(text[1]) || !text[2].isDigit() || !text[3].isDigit())
        return false;
    return Mod97(text.mid(4) + text.left(4)) == 1;
}

namespace {

// The GS1 mod-10 check digit of a text of digits: weights 3 and 1
// alternating from the rightmost digit.
QChar GS1CheckDigit(QStringView digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i].unicode() - u'0') * (i % 2 == 0 ? 3 : 1);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

// A text of digits whose last one is the check digit of the others.
bool EndsInGS1CheckDigit(QStringView code)
{
    return AllDigits(code) && GS1CheckDigit(code.chopped(1)) == code.back();
}

} // namespace

bool IsValidEAN13(const QString& code)
{
    return code.size() == 13 && EndsInGS1CheckDigit(code);
}

bool IsValidEAN(const QString& code)
{
    const QString trimmed = code.trimmed();
    return trimmed.size() > 7 && EndsInGS1CheckDigit(trimmed);
}

QString EAN13CheckDigit(const QString& code)
{
    const QStringView first = QStringView(code).left(12);
    if (first.size() < 12 || !AllDigits(first)) return {};
    return GS1CheckDigit(first);
}

QString AppendEANCheckDigit(const QString& digits)
{
    if (digits.isEmpty() || !AllDigits(digits)) return digits;
    return digits + GS1CheckDigit(digits);
}
