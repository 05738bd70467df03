#include "framework/data/kxUtilsCompany.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace {

struct TCompanyUtilValues {
    QDate ProtectedPeriod;
    std::array<QString, 27> SeriesFormats; // index = series number; 0 unused
    QString WeightPrefix;
};

TCompanyUtilValues& Values()
{
    static TCompanyUtilValues values;
    return values;
}

bool IsSeries(int number)
{
    return number >= 1 && number <= 26;
}

} // namespace

QDate ProtectedPeriodDate()
{
    return Values().ProtectedPeriod;
}

void SetProtectedPeriodDate(QDate date)
{
    Values().ProtectedPeriod = date;
}

QString SeriesDocumentFormatSetting(int series)
{
    return IsSeries(series) ? Values().SeriesFormats[series] : QString();
}

void SetSeriesDocumentFormatSetting(int series, const QString& format)
{
    if (IsSeries(series)) Values().SeriesFormats[series] = format;
}

QString WeightBarcodePrefix()
{
    return Values().WeightPrefix;
}

void SetWeightBarcodePrefix(const QString& prefix)
{
    Values().WeightPrefix = prefix;
}

void ClearCompanyUtilSettings()
{
    Values() = TCompanyUtilValues{};
}

void FillSeriesLetters(QStringList* strings)
{
    if (!strings) return;
    strings->append(QString());
    for (int n = 1; n <= 26; ++n) strings->append(SeriesNumberToLetter(n));
}

QString GetSeriesLetterPickList()
{
    QString list = QStringLiteral("| ");
    for (int n = 1; n <= 26; ++n) list += u'|' + SeriesNumberToLetter(n);
    return list;
}

QString SeriesNumberToLetter(int number)
{
    return IsSeries(number) ? QString(QChar(u'A' + number - 1)) : QString();
}

int SeriesLetterToNumber(const QString& text)
{
    if (text.size() != 1) return 0;
    const char16_t c = text[0].unicode();
    return c >= u'A' && c <= u'Z' ? c - u'A' + 1 : 0;
}

QString GetSeriesDocumentFormat(int series)
{
    QString format = SeriesDocumentFormatSetting(series);
    if (format.isEmpty()) format = SeriesDocumentFormatSetting(1);
    if (format.isEmpty()) format = QStringLiteral("Estandard");
    return format;
}

void CheckBlockedPeriod(QDate date)
{
    const QDate blocked = ProtectedPeriodDate();
    if (blocked.isValid() && date.isValid() && date <= blocked)
        throw EkxException(DateToShortText(date) + QStringLiteral(": Periodo Bloqueado"));
}

bool IsCompanyEan13(const QString& code)
{
    const QString& prefix = Values().WeightPrefix;
    return !prefix.isEmpty() && code.startsWith(prefix) && IsValidEAN13(code);
}

bool IsValidEmail(const QString& text)
{
    // \w is a letter, a digit or "_" (ASCII); the whole text must match.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([\w\d\-\.]+@[\w\d\-]+(\.[\w\d\-]+)+)")));
    return pattern.match(text).hasMatch();
}

int GetTwoDigitNumber(const QString& text, int part)
{
    if (part < 1 || part > 3) return 0;
    const QString piece = text.mid((part - 1) * 2, 2).trimmed();
    bool ok = false;
    const int value = piece.toInt(&ok);
    return ok ? value : 0;
}
