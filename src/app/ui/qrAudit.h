// The list reports of the audit trail: the data changes (TableId 0) and
// the accesses (TableId 1), each row with the user who made it.
#pragma once

#include "framework/reports/kxQueryLineReport.h"

class TdcAudit;

namespace app {

class TdcUsuariosLogin;

// Data changes: _Audit left-joined to Usuarios, TableId fixed to 0.
class TqrAudit : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrAudit(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;

    TdcAudit* dcAudit = nullptr;
    TdcUsuariosLogin* dcUsuarios = nullptr;
    // The table ids the fixed filter keeps: 0 data changes, 1 accesses.
    int TableId = 0;
};

// Accesses: the same sources, TableId fixed to 1; "Id. Modulo" for the
// table name, the key hidden, "Tipo Acceso" for the action.
class TqrAuditAccess : public TqrAudit {
    Q_OBJECT
public:
    TqrAuditAccess(QObject* owner, TkxConnection* connection);
};

} // namespace app
