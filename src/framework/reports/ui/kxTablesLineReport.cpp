/*
 * Builds a query line report from table components and turns a line's key back into the value that
 * opens a window on it. Sources are created on the report's connection and joined by table name,
 * so a source has to be added before a join that mentions it. On drill down the key text is split
 * and each part is typed through the matching drill-down field.
 */
#include "framework/reports/ui/kxTablesLineReport.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"


TkxTablesLineReport::TkxTablesLineReport(QObject* owner, TkxConnection* connection, const QString& drillWindow)
    : TkxQueryLineReport(owner), m_connection(connection), m_drillWindow(drillWindow)
{
}

// Nothing is added to the sources when no component comes back, and the caller gets nullptr; a
// Join naming that table then adds nothing.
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
    // Both tables are looked up by name first, so a report may list the joins of optional tables
    // without testing for them itself.
    const auto has = [&](const char* table) { return maker->Sources.Find(QString::fromLatin1(table)) != nullptr; };
    if (has(left) && has(right))
        maker->Joins.Add(QString::fromLatin1(left), QString::fromLatin1(leftFields), QString::fromLatin1(right),
                         QString::fromLatin1(rightFields), 0);
}

Variant TkxTablesLineReport::DrillDownValue(const QString& key)
{
    // The key's parts, apart by the line report's separator.
    const QStringList parts = key.split(QChar(8));
    // A key without a separator goes back as the text it came as, neither trimmed nor converted.
    if (parts.size() < 2) return Variant(key);
    VariantList values;
    for (int i = 0; i < parts.size(); ++i) {
        // Parts and drill-down fields are paired by position. A part with no field, source or
        // component to match stays trimmed text. With an integer first field and a string second
        // one, the parts "12 " and "A7" give the list 12, "A7".
        const TkxQueryCol* c = i < DrillDownFields.Count() ? DrillDownFields.Items(i) : nullptr;
        const TkxQuerySource* source = c ? GetSources().Find(c->TableName) : nullptr;
        const TField* f = source && source->DataComponent() ? source->DataComponent()->FindField(c->FieldName) : nullptr;
        const bool whole = f && (f->DataType() == TFieldType::Smallint || f->DataType() == TFieldType::Integer ||
                                 f->DataType() == TFieldType::Largeint);
        values << (whole ? Variant(parts.at(i).trimmed().toInt()) : Variant(parts.at(i).trimmed()));
    }
    return VarArrayOf(values);
}

void TkxTablesLineReport::DrillDown(const QString& key)
{
    // Without a window name, or with a blank first key part, there is nothing to open.
    if (m_drillWindow.isEmpty() || key.split(QChar(8)).value(0).trimmed().isEmpty()) return;
    TkxModuleForm* window = CreateModule(m_drillWindow);
    // The value and its kind go into the link before ShowModule, so the window already has them
    // when it is shown.
    window->Link().InputValue = DrillDownValue(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}
