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

QString FileInFolder(const QString& folder, const QString& documentName, const QString& extension)
{
    QString name = CleanFileName(documentName);
    // No "." or ".." and no hidden name: dots at the start go.
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' '))) name.remove(0, 1);
    if (name.isEmpty()) name = QStringLiteral("documento");
    if (!extension.isEmpty() && !name.endsWith(extension, Qt::CaseInsensitive)) name += extension;
    const QString path = QDir(folder).absoluteFilePath(name);
    return QDir::cleanPath(path);
}

bool IsInsideFolder(const QString& folder, const QString& path)
{
    const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    const QFileInfo info(QDir::cleanPath(QDir(folder).absoluteFilePath(path)));
    return QDir::cleanPath(info.absolutePath()) == dir && !info.fileName().isEmpty() && info.fileName() != QLatin1String("..")
        && info.fileName() != QLatin1String(".");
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
    choice.FileName = suffix == QLatin1String("xlsx") ? chosenName : (suffix == QLatin1String("xls") ? chosenName + QLatin1Char('x') : chosenName + QStringLiteral(".xlsx"));
    return choice;
}

} // namespace kxReportFileNames
