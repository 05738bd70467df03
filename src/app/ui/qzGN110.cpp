#include "app/ui/qzGN110.h"

#include "app/ui/qrAudit.h"

#include <initializer_list>

namespace app {

namespace {

// One column of a default view: source table, field and width (1/96 inch).
struct TDefaultColumn {
    const char* table;
    const char* field;
    int width;
};

// The view a report opens with while the user has none of his own: its
// title is the window's and its columns fit the width of a portrait A4
// page, so that it previews, prints and writes its PDF without a design
// step. The column titles are the fields' captions (the accesses' report
// renames its own).
void SetDefaultView(TqrAudit* report, const QString& title, std::initializer_list<TDefaultColumn> columns)
{
    report->DesignTitle = QStringList{title};
    report->DesignColumns.Clear();
    for (const TDefaultColumn& c : columns)
        report->DesignColumns.Add(QString::fromLatin1(c.field), QString::fromLatin1(c.table))->Width = c.width;
}

} // namespace

void TqzGN110::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Auditoría de Cambios en Tablas"));
    report = new TqrAudit(this, Connection());
    SetDefaultView(report, Title(),
                           {{"_Audit", "Date", 130},
                            {"_Audit", "TableName", 100},
                            {"_Audit", "KeyId", 70},
                            {"_Audit", "Action", 70},
                            {"_Audit", "Comment", 200},
                            {"Usuarios", "Login", 80},
                            {"_Audit", "Device", 90}});
    SetReport(report);
}

void TqzGN110A::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Auditoría de Accesos"));
    report = new TqrAuditAccess(this, Connection());
    SetDefaultView(report, Title(),
                           {{"_Audit", "Date", 130},
                            {"_Audit", "TableName", 120},
                            {"_Audit", "Action", 80},
                            {"_Audit", "Comment", 240},
                            {"Usuarios", "Login", 80},
                            {"_Audit", "Device", 100}});
    SetReport(report);
}

} // namespace app
