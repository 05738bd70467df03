/*
 * Keeps one process-wide table of expression texts under lower-cased names, shared by the add,
 * remove and find functions, and quotes texts so that the expression tokenizer reads them back
 * unchanged.
 */
#include "framework/reports/kxReportEnvironment.h"

#include <QHash>

namespace {

// Expressions by function name in lower case.
QHash<QString, QString>& Functions()
{
    // Built on first use, so it exists before any caller reaches it.
    static QHash<QString, QString> functions;
    return functions;
}

} // namespace

void RemoveReportFunction(const QString& name)
{
    Functions().remove(name.toLower());
}

void AddReportConstant(const QString& name, const QString& expression)
{
    Functions().insert(name.toLower(), expression);
}

std::optional<QString> FindReportFunction(const QString& name)
{
    const auto it = Functions().constFind(name.toLower());
    if (it == Functions().cend()) return std::nullopt;
    return *it;
}

QString ReportTextLiteral(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}
