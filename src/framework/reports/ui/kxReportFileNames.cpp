/*
 * Plain string work on report file names: one path cleans a caption into a proposed name, the
 * other reads a chosen name's suffix to pick text or workbook output.
 */
#include "framework/reports/ui/kxReportFileNames.h"

#include <QDir>
#include <QFileInfo>

namespace kxReportFileNames {

QString CleanFileName(const QString& name)
{
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    QString out = name;
    for (QChar& c : out)
        if (forbidden.contains(c) || c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char(' ');
    return out.trimmed();
}

QString ProposedName(const QString& name, const QString& extension)
{
    QString out = CleanFileName(name);
    if (!out.endsWith(extension, Qt::CaseInsensitive)) out += extension;
    return out;
}

TExportChoice ExportChoice(const QString& chosenName, bool textFilter)
{
    TExportChoice choice;
    const QString suffix = QFileInfo(chosenName).suffix().toLower();
    const bool workbook = suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls");
    if (textFilter ? !workbook : (!suffix.isEmpty() && !workbook)) {
        choice.Text = true;
        choice.FileName = suffix.isEmpty() ? chosenName + QStringLiteral(".txt") : chosenName;
        return choice;
    }
    // "a.xls" gains an "x" and "a" gains ".xlsx", so both end as "a.xlsx". A name ending in
    // ".xlsx" comes here even with the text filter on, since the suffix outweighs the filter.
    choice.FileName = suffix == QLatin1String("xlsx") ? chosenName : (suffix == QLatin1String("xls") ? chosenName + QLatin1Char('x') : chosenName + QStringLiteral(".xlsx"));
    return choice;
}

} // namespace kxReportFileNames
