/*
 * Spells numbers by passing remainders down a chain, from Trillones through Billones, Millones,
 * Miles, Centenas and Decenas to Unidades. Zero gives an empty text at each level, so pieces are
 * joined without checks and the doubled blanks are collapsed at the end by TLetras::Texto. The
 * scales keep the counts and remainders given to Miles below one million, which it needs because
 * it spells its thousands with Centenas. Texto splits the amount into integer and cents, and
 * ImporteEnLetras feeds it a Money value.
 */
#include "portfolio/Letras.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>

namespace portfolio {

namespace {

QString Unidades(int n, bool masculino)
{
    // Entries 0 and 1 are blank because one depends on the gender and is answered below, and zero
    // has no word.
    static const char* const kUnidades[] = {"", "", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
    if (n == 1) return masculino ? QStringLiteral("un") : QStringLiteral("una");
    return n > 0 && n < 10 ? QString::fromLatin1(kUnidades[n]) : QString();
}

QString Decenas(int n, bool masculino)
{
    if (n < 10) return Unidades(n, masculino);
    static const char* const kDiez[] = {"diez", "once", "doce", "trece", "catorce", "quince", "dieciséis", "diecisiete",
                                        "dieciocho", "diecinueve", "veinte"};
    // Read as UTF-8, unlike the plain tables, because "dieciséis" carries an accent.
    if (n <= 20) return QString::fromUtf8(kDiez[n - 10]);
    if (n < 30) {
        // These three take an accent when joined to "veinti"; the others do not, as in 21,
        // "veintiun" or "veintiuna".
        switch (n) {
        case 22: return QStringLiteral("veintidós");
        case 23: return QStringLiteral("veintitrés");
        case 26: return QStringLiteral("veintiséis");
        default: return QStringLiteral("veinti") + Unidades(n - 20, masculino);
        }
    }
    static const char* const kDecenas[] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta",
                                           "noventa"};
    const QString decena = QString::fromLatin1(kDecenas[n / 10]);
    return n % 10 == 0 ? decena : decena + QStringLiteral(" y ") + Unidades(n % 10, masculino);
}

QString Centenas(int n, bool masculino)
{
    if (n < 100) return Decenas(n, masculino);
    if (n == 100) return QStringLiteral("cien");
    const int c = n / 100;
    const int resto = n % 100;
    if (c == 1) return QStringLiteral("ciento ") + Decenas(resto, masculino);
    // Stems of the irregular hundreds, completed by gender: 500 gives "quinientos " or "quinientas
    // ". The other hundreds join the unit to "cientos", as in "doscientos".
    const char* propio = c == 5 ? "quinient" : c == 7 ? "setecient" : c == 9 ? "novecient" : nullptr;
    if (propio)
        return QString::fromLatin1(propio) + (masculino ? QStringLiteral("os ") : QStringLiteral("as ")) +
               Decenas(resto, masculino);
    return Unidades(c, masculino) + (masculino ? QStringLiteral("cientos") : QStringLiteral("cientas")) + u' ' +
           Decenas(resto, masculino);
}

QString Miles(int64_t n, bool masculino)
{
    if (n < 1000) return Centenas(static_cast<int>(n), masculino);
    const int miles = static_cast<int>(n / 1000);
    const int resto = static_cast<int>(n % 1000);
    // One thousand is "mil", without "un" before it; 21000 goes on to the next line and gives
    // "veintiun mil ".
    if (miles == 1) return QStringLiteral("mil ") + Centenas(resto, masculino);
    return Centenas(miles, masculino) + QStringLiteral(" mil ") + Centenas(resto, masculino);
}

// A count of millions (billions, trillions) agrees with the masculine
// noun: doscientas becomes doscientos, una un.
QString Masculinizado(const QString& texto)
{
    QString t = texto.trimmed();
    // Works on letters, not words, which is enough for the texts Miles produces: "doscientas una"
    // becomes "doscientos un".
    t.replace(QStringLiteral("as"), QStringLiteral("os"));
    t.replace(QStringLiteral("na"), QStringLiteral("n"));
    return t;
}

// The count above `escala` and what follows it: "un <singular> " for one,
// "<count> <plural> " for more, the rest alone for none.
template <class Resto>
QString Grupo(uint64_t n, uint64_t escala, const char* singular, const char* plural, bool masculino, Resto resto)
{
    // With n = 2000005 and escala = 1000000 the count is 2 and the rest 5, giving "dos millones
    // cinco". A count of 0 makes t empty, so the scale's noun is left out.
    const uint64_t cuenta = n / escala;
    const uint64_t r = n % escala;
    if (cuenta == 1) return QStringLiteral("un ") + QString::fromUtf8(singular) + u' ' + resto(r, masculino);
    const QString t = Masculinizado(Miles(static_cast<int64_t>(cuenta), masculino));
    if (t.isEmpty()) return resto(r, masculino);
    return t + u' ' + QString::fromUtf8(plural) + u' ' + resto(r, masculino);
}

QString Millones(uint64_t n, bool masculino)
{
    return Grupo(n, 1000000ULL, "millón", "millones", masculino,
                 [](uint64_t r, bool m) { return Miles(static_cast<int64_t>(r), m); });
}

QString Billones(uint64_t n, bool masculino)
{
    return Grupo(n, 1000000000000ULL, "billón", "billones", masculino, &Millones);
}

QString Trillones(uint64_t n, bool masculino)
{
    return Grupo(n, 1000000000000000000ULL, "trillón", "trillones", masculino, &Billones);
}

} // namespace

TLetras::TLetras(QObject* owner) : QObject(owner), Separador(QLocale().decimalPoint().at(0)) {}

QString TLetras::Texto()
{
    Numero = std::fabs(Numero);
    // Rounded to cents first, halves away from zero.
    const long double centimos = std::roundl(Numero * 100.0L);
    // Taken from the rounded cents so that a carry reaches the integer part: 1.999 becomes 200
    // cents, then 2 with no cents.
    const long double entero = std::floor(centimos / 100.0L);
    QString integer;
    // Below this limit the value fits uint64_t, though not always int64_t, and the count of
    // trillions is a single digit.
    if (entero >= 1e19L) {
        integer = QStringLiteral("# # # # # # # # #");
    } else {
        integer = Trillones(static_cast<uint64_t>(entero), Masculino);
    }
    int cents = 0;
    // From 1e15 upwards the cents are left out of the text.
    if (Numero < 1e15L) cents = static_cast<int>(std::fmod(centimos, 100.0L));
    const QString centsText = cents == 0 ? QString() : Decenas(cents, Masculino) + u' ' + Centavos;
    QString texto;
    // Amounts under one unit give the cents alone, without " con "; zero gives an empty text.
    if (!integer.trimmed().isEmpty()) {
        texto = integer.trimmed() + u' ' + Moneda;
        if (cents != 0) texto += QStringLiteral(" con ") + centsText;
    } else {
        texto = centsText;
    }
    // Empty Moneda or Centavos leave doubled blanks: 125.50 is first "ciento veinticinco  con
    // cincuenta " and loses one here, while the last blank stays.
    static const QRegularExpression kBlancos(QStringLiteral(" {2,}"));
    return texto.toLower().replace(kBlancos, QStringLiteral(" "));
}

QString ImporteEnLetras(Money importe)
{
    TLetras letras;
    // The cast comes before the division, which is therefore done in long double and keeps the
    // cents.
    letras.Numero = static_cast<long double>(importe.Rounded(2).Units()) / Money::Scale;
    return letras.Texto();
}

} // namespace portfolio
