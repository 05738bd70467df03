/*
 * Converts plain values to the texts of the agency's messages and back, with no state beyond
 * constant tables and a compiled pattern. The date, date-time and amount readers share one path:
 * trim, give the null or zero value for an empty text, try the fixed form, and raise EConvertError
 * with the text as received. The code writers check their input against a closed list and raise
 * EkxException for a value outside it. Two static helpers, Pad and AsciiDigits, carry the digit
 * work so that no locale takes part.
 */
#include "taxlib/records/siiConversions.h"

#include "framework/data/kxExceptions.h"

#include <QRegularExpression>

namespace taxlib {

namespace {

const QString kNoFecha = QStringLiteral("\"%1\" no es una fecha válida");
const QString kNoFechaHora = QStringLiteral("\"%1\" no es una fecha y hora válidas");
const QString kNoImporte = QStringLiteral("\"%1\" no es un importe válido");

// The width is a minimum, not a limit: Pad(7, 2) gives "07", while Pad(123, 2) gives "123".
QString Pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The number the n ASCII digits from `from` on write; -1 when one is not a digit.
int AsciiDigits(QStringView text, qsizetype from, qsizetype n)
{
    // There is no bounds check, so from + n must not pass the end of the text; both callers test
    // the exact length first. They ask for at most four digits, which keeps value far from
    // overflow. "09" runs 0, then 0 * 10 + 9 = 9.
    int value = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = text[i].unicode();
        // Only '0' to '9' pass, not the digits of other scripts. Since digits alone give zero or
        // more, -1 can't be mistaken for a number.
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Day, month and year of "d-m-yyyy" (one or two digits for day and month).
QDate ParseFecha(const QString& text, bool* ok)
{
    // The agency's own "dd-mm-yyyy" read straight; any other form by the pattern.
    if (text.size() == 10 && text[2] == u'-' && text[5] == u'-') {
        // With hyphens at positions 2 and 5, the parts start at 0, 3 and 6: "05-11-2024" gives 5,
        // 11 and 2024.
        const int day = AsciiDigits(text, 0, 2), month = AsciiDigits(text, 3, 2), year = AsciiDigits(text, 6, 4);
        if (day >= 0 && month >= 0 && year >= 0) {
            // Well-formed digits settle the matter here. "31-02-2024" gives an invalid date and ok
            // false, without a second try by the pattern.
            const QDate d(year, month, day);
            *ok = d.isValid();
            return d;
        }
    }
    // Static, so the pattern is compiled once. A short year is taken literally, with no century
    // added: "5-3-24" is the year 24.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})-(\\d{1,2})-(\\d{1,4})$"));
    const QRegularExpressionMatch m = re.match(text);
    *ok = false;
    if (!m.hasMatch()) return {};
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    *ok = d.isValid();
    return d;
}

} // namespace

QString ToSIITipoComunicacion(TSII_FrasTipoComunicacion tipo)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when one is added. A number cast from outside the enumeration goes out as "A0".
    switch (tipo) {
    case ftcAlta: return QStringLiteral("A0");
    case ftcModificacion: return QStringLiteral("A1");
    case ftcModificacionRegimenViajeros: return QStringLiteral("A4");
    }
    return QStringLiteral("A0");
}

QString ToSIIFecha(const QDate& date)
{
    // A null date has day, month and year 0 and would come out as "00-00-0000", so the caller
    // tests for null first.
    return Pad(date.day(), 2) + u'-' + Pad(date.month(), 2) + u'-' + Pad(date.year(), 4);
}

QDate FromSIIFecha(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    const QDate d = ParseFecha(t, &ok);
    if (!ok) throw EConvertError(kNoFecha.arg(text));
    return d;
}

QDateTime FromSIIFechaHora(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    const qsizetype blank = t.indexOf(u' ');
    bool ok = false;
    // The date is whatever stands before the first blank, or the whole text when there is none.
    // ParseFecha therefore never sees the time.
    const QDate d = ParseFecha(blank < 0 ? t : t.left(blank), &ok);
    if (!ok) throw EConvertError(kNoFechaHora.arg(text));
    // A date without a time is midnight, local time.
    if (blank < 0) return QDateTime(d, QTime(0, 0));
    const QString timeText = t.mid(blank + 1).trimmed();
    // The agency's own "hh:mm:ss" read straight; any other form as QTime reads "H:mm:ss", then "H:mm".
    if (timeText.size() == 8 && timeText[2] == u':' && timeText[5] == u':') {
        const int h = AsciiDigits(timeText, 0, 2), m = AsciiDigits(timeText, 3, 2), sec = AsciiDigits(timeText, 6, 2);
        // A figure out of range, as in "24:00:00", falls through to QTime, which refuses it as
        // well, and the error is raised below.
        if (h >= 0 && h < 24 && m >= 0 && m < 60 && sec >= 0 && sec < 60) return QDateTime(d, QTime(h, m, sec));
    }
    QTime time = QTime::fromString(timeText, QStringLiteral("H:mm:ss"));
    if (!time.isValid()) time = QTime::fromString(timeText, QStringLiteral("H:mm"));
    if (!time.isValid()) throw EConvertError(kNoFechaHora.arg(text));
    return QDateTime(d, time);
}

QString ToSIIImporte(bool emptyZero, Money amount)
{
    // Zero is settled before the formatting, which would otherwise turn it into "0.00".
    if (amount == Money()) return emptyZero ? QString() : QStringLiteral("0");
    // Four decimals as text, then the trailing zeros beyond the second dropped.
    QString text = amount.ToSqlText();
    // The point's position stays right throughout, because the loops below add or drop characters
    // only at the end. "12.5000" loses two zeros and gives "12.50"; "12.3450" loses one and gives
    // "12.345".
    qsizetype dot = text.indexOf(u'.');
    if (dot < 0) {
        text += QStringLiteral(".00");
        return text;
    }
    while (text.size() - dot - 1 > 2 && text.endsWith(u'0')) text.chop(1);
    while (text.size() - dot - 1 < 2) text += u'0';
    return text;
}

Money FromSIIImporte(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return Money();
    // -?(digits(.digits?)?|.digits), in ASCII digits.
    qsizetype i = t.startsWith(u'-') ? 1 : 0;
    // Digits are counted on each side of the point, so "5." and ".5" pass while "-" and "." leave
    // both counts at 0 and raise. A plus sign, a comma or an exponent raises inside the loop.
    int whole = 0, fraction = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') ++(point ? fraction : whole);
        else if (c == u'.' && !point) point = true;
        else throw EConvertError(kNoImporte.arg(text));
    }
    if (whole == 0 && fraction == 0) throw EConvertError(kNoImporte.arg(text));
    // The loop checks only the form. A text it lets through can still come back without a value,
    // and that raises the same error.
    const std::optional<Money> m = Money::FromSqlText(t);
    if (!m) throw EConvertError(kNoImporte.arg(text));
    return *m;
}

QString ToSIIPeriodo(int mes)
{
    // This isn't the inverse of FromSIIPeriodo: the year is 0 here and 13 there, and 13 raises
    // here. A caller that feeds one into the other has to map it.
    if (mes == 0) return QStringLiteral("0A");
    if (mes >= 1 && mes <= 12) return Pad(mes, 2);
    throw EkxException(QStringLiteral("Error Conversión ToSIIPeriodo: ") + QString::number(mes));
}

int FromSIIPeriodo(const QString& periodo)
{
    // The position in this list is the result, so its order must not change: "0A" at index 12
    // gives 13. The comparison is exact apart from outer blanks, and an empty text raises too.
    static const QStringList periods = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                        QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06"),
                                        QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("09"),
                                        QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                                        QStringLiteral("0A"), QStringLiteral("1T"), QStringLiteral("2T"),
                                        QStringLiteral("3T"), QStringLiteral("4T")};
    const qsizetype i = periods.indexOf(periodo.trimmed());
    if (i < 0) throw EConvertError(QStringLiteral("\"%1\" no es un periodo válido").arg(periodo));
    return static_cast<int>(i) + 1;
}

QString ToSIITipoRectificativa(const QString& text)
{
    const QString upper = text.toUpper();
    if (upper == u"S" || upper == u"I") return upper;
    // Only a truly empty text gives the blank; a text that is itself a blank raises.
    if (text.isEmpty()) return QStringLiteral(" ");
    throw EkxException(QStringLiteral("Clave Tipo Rectificativa desconocido : ") + text);
}

QString ToSIITipoID(const QString& text)
{
    // The text is neither trimmed nor padded, so "2" raises. The message doesn't carry the text;
    // BuildSuministro of the payments book adds the invoice to it.
    static const QStringList kinds = {QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                                      QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07")};
    if (kinds.contains(text)) return text;
    throw EkxException(QStringLiteral("Tipo de Identificacion Incorrecto"));
}

// Built on the first call and returned by reference, so it isn't copied. Each piece of the literal
// but the last ends in a blank; without it split would fuse the codes at the seam, as in "CVKY".
const QStringList& SIICountryCodes()
{
    // CountryType2 of SuministroInformacion.xsd, in its order.
    static const QStringList codes = QStringLiteral(
        "AF AL DE AD AO AI AQ AG SA DZ AR AM AW AU AT AZ BS BH BD BB BE BZ BJ BM BY BO BA BW BV BR BN BG BF BI BT CV "
        "KY KH CM CA CF CC CO KM CG CD CK KP KR CI CR HR CU TD CZ CL CN CY CW DK DM DO EC EG AE ER SK SI ES US EE ET "
        "FO PH FI FJ FR GA GM GE GS GH GI GD GR GL GU GT GG GN GQ GW GY HT HM HN HK HU IN ID IR IQ IE IM IS IL IT JM "
        "JP JE JO KZ KE KG KI KW LA LS LV LB LR LY LI LT LU XG MO MK MG MY MW MV ML MT FK MP MA MH MU MR YT UM MX FM "
        "MD MC MN ME MS MZ MM NA NR CX NP NI NE NG NU NF NO NC NZ IO OM NL BQ PK PW PA PG PY PE PN PF PL PT PR QA GB "
        "RW RO RU SB SV WS AS KN SM SX PM VC SH LC ST SN RS SC SL SG SY SO LK SZ ZA SD SS SE CH SR TH TW TZ TJ PS TF "
        "TL TG TK TO TT TN TC TM TR TV UA UG UY UZ VU VA VE VN VG VI WF YE DJ ZM ZW QU XB XU XN")
                                          .split(u' ');
    return codes;
}

QString ToSIIPais(const QString& text)
{
    const QString upper = text.toUpper();
    if (upper.size() == 2 && SIICountryCodes().contains(upper)) return upper;
    throw EkxException(QStringLiteral("País Desconocido: ") + upper);
}

TEstadoCuadre FromSIIEstadoCuadre(const QString& code)
{
    // The digit is used as the ordinal, "3" giving ecNoContrastada, so the enumerators must keep
    // their numbers. The text isn't trimmed: " 3" gives ecVacio.
    if (code.size() == 1 && code[0] >= u'1' && code[0] <= u'5') return static_cast<TEstadoCuadre>(code[0].unicode() - u'0');
    return ecVacio;
}

bool SameAnsiText(const QString& a, const QString& b)
{
    // A null and an empty QString count as equal. The comparison below ignores case but not
    // accents, and doesn't depend on the locale.
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace taxlib
