/*
 * Reads and writes the open company's settings in the one object that CompanyOptions() returns,
 * and builds the series, period, barcode and print-format rules on them. Nothing is cached here,
 * so a changed option counts from the next call. Series numbers 1 to 26 turn into letters and list
 * positions by plain arithmetic, guarded by one range check.
 */
#include "framework/data/kxUtilsCompany.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"

#include <QRegularExpression>
#include <QStringList>


namespace {

bool IsSeries(int number)
{
    return number >= 1 && number <= 26;
}

} // namespace

// The values live in the company options that the company opening fills.

QDate ProtectedPeriodDate()
{
    const QDateTime& period = CompanyOptions().PeriodoProtegido;
    return period.isNull() ? QDate() : period.date();
}

void SetProtectedPeriodDate(QDate date)
{
    // The day is stored as its midnight; an invalid date clears the period, which switches off
    // CheckBlockedPeriod.
    CompanyOptions().PeriodoProtegido = date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QString SeriesDocumentFormatSetting(int series)
{
    return IsSeries(series) ? CompanyOptions().SerieFmtDoc.at(size_t(series - 1)) : QString();
}

void SetSeriesDocumentFormatSetting(int series, const QString& format)
{
    if (IsSeries(series)) CompanyOptions().SerieFmtDoc.at(size_t(series - 1)) = format;
}

QString WeightBarcodePrefix()
{
    return CompanyOptions().EANPesoDigitosPrefijo;
}

void SetWeightBarcodePrefix(const QString& prefix)
{
    CompanyOptions().EANPesoDigitosPrefijo = prefix;
}

void ClearCompanyUtilSettings()
{
    // Assigns a default-made options object, so every company option returns to its default, not
    // only those with a setter here.
    CompanyOptions() = TkxCompanyOptions{};
}

void FillSeriesLetters(QStringList* strings)
{
    if (!strings) return;
    // With a list that is empty on entry, this first entry makes each position equal its series
    // number: 0 none, 1 "A".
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
    // The protected day itself is blocked: with 31-12-2023 set, that day raises and 01-01-2024
    // passes.
    if (blocked.isValid() && date.isValid() && date <= blocked)
        throw EkxException(DateToShortText(date) + QStringLiteral(": Periodo Bloqueado"));
}

bool IsCompanyEan13(const QString& code)
{
    const QString& prefix = CompanyOptions().EANPesoDigitosPrefijo;
    // Every text starts with an empty prefix, so without the first test any valid EAN-13 would
    // pass.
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
    // Part 2 of "051530" starts at position 2 and gives 15; past the end the piece is empty and
    // gives 0.
    const QString piece = text.mid((part - 1) * 2, 2).trimmed();
    bool ok = false;
    const int value = piece.toInt(&ok);
    return ok ? value : 0;
}
