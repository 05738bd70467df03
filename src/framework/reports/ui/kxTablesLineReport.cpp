#include "framework/reports/ui/kxTablesLineReport.h"

#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"


TkxTablesLineReport::TkxTablesLineReport(QObject* owner, TkxConnection* connection, const QString& drillWindow)
    : TkxQueryLineReport(owner), m_connection(connection), m_drillWindow(drillWindow)
{
}

TkxDataComponent* TkxTablesLineReport::AddSourceByName(const char* className)
{
    TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(className), this, m_connection);
    if (dc) GetSources().Add(dc);
    return dc;
}

void TkxTablesLineReport::AddDesignColumns(const char* table, std::initializer_list<const char*> fields)
{
    for (const char* f : fields) DesignColumns.Add(QString::fromLatin1(f), QString::fromLatin1(table));
}

void TkxTablesLineReport::Join(TkxQueryMaker* maker, const char* left, const char* leftFields, const char* right, const char* rightFields)
{
    const auto has = [&](const char* table) { return maker->Sources.Find(QString::fromLatin1(table)) != nullptr; };
    if (has(left) && has(right))
        maker->Joins.Add(QString::fromLatin1(left), QString::fromLatin1(leftFields), QString::fromLatin1(right),
                         QString::fromLatin1(rightFields), 0);
}

void TkxTablesLineReport::DrillDown(const QString& key)
{
    if (m_drillWindow.isEmpty()) return;
    TkxModuleForm* window = CreateModule(m_drillWindow);
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}
