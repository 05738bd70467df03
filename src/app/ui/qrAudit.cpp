/*
 * Builds a line report over _Audit and the users, narrowed to one TableId. The constructor
 * prepares the two data components, the lookups and the order, and DefineQuery later adds the join
 * and the fixed filter to the query maker. The derived report reuses both and differs in its
 * TableId and in how a few fields are shown.
 */
#include "app/ui/qrAudit.h"

#include "app/dmUsuarios.h"
#include "app/qzAuditoriaDataComponent.h"

#include "framework/data/dmAudit.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"

namespace app {

TqrAudit::TqrAudit(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner)
{
    dcAudit = CreateDataComponent<TdcAudit>(this, connection);
    dcUsuarios = CreateDataComponent<TdcUsuariosLogin>(this, connection);
    // The login component carries the password column, so it is hidden here to keep it out of what
    // the report shows.
    dcUsuarios->FieldByName(QStringLiteral("Password"))->SetVisible(false);
    // The table names offered are those of the database.
    TField* tableName = dcAudit->FieldByName(QStringLiteral("TableName"));
    QStringList tables;
    ListUserTables(*connection, tables);
    *GetFieldAnnex(tableName)->GetOptions() = tables;
    GetFieldAnnex(dcAudit->FieldByName(QStringLiteral("Company")))->LookupListClass = LookUpListClassByName(QStringLiteral("TluEmpresa"));
    GetFieldAnnex(dcAudit->FieldByName(QStringLiteral("UserCode")))->LookupListClass = LookUpListClassByName(QStringLiteral("TluUsuarios"));
    GetSources().Add(dcAudit);
    GetSources().Add(dcUsuarios);
    GetOrder().Add(QStringLiteral("_Audit"), QStringLiteral("Date"), true);
}

void TqrAudit::DefineQuery(TkxQueryMaker* maker)
{
    maker->Joins.Add(QStringLiteral("_Audit"), QStringLiteral("UserCode"), QStringLiteral("Usuarios"), QStringLiteral("ID"), 0);
    // The filter is searched for before it is added, so an existing one on TableId gets its
    // expression replaced and a second one is not created. For the accesses report the expression
    // becomes "1".
    TkxQueryFilter* fixed = maker->Filters.Find(QStringLiteral("_Audit"), QStringLiteral("TableId"));
    if (!fixed) fixed = maker->Filters.Add(QStringLiteral("_Audit"), QStringLiteral("TableId"));
    fixed->Expression = QString::number(TableId);
}

TqrAuditAccess::TqrAuditAccess(QObject* owner, TkxConnection* connection) : TqrAudit(owner, connection)
{
    // The base constructor has already run with TableId at 0. Changing it here is early enough
    // because DefineQuery reads it, not the constructor.
    TableId = 1;
    dcAudit->FieldByName(QStringLiteral("TableName"))->SetDisplayLabel(QStringLiteral("Id. Modulo"));
    dcAudit->FieldByName(QStringLiteral("KeyId"))->SetVisible(false);
    TField* action = dcAudit->FieldByName(QStringLiteral("Action"));
    action->SetDisplayLabel(QStringLiteral("Tipo Acceso"));
    action->SetDisplayFormat(JoinOptions(AuditAccessActionTexts()));
}

} // namespace app
