// The trail of data changes in the sales tests: data changes audited while
// a TDatosAuditados lives, the program's audit writer on the test's
// connection (not audited and no writer after it); a component writing
// rows as a batch run does; the statement of the trail's data-change rows
// field by field, each as "table|key|action|user|company|workstation|lock|comment".
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"

#include <QString>

class TDatosAuditados {
public:
    explicit TDatosAuditados(TkxConnection* connection)
    {
        CreateAuditComponent();
        AuditWriter()->SetConnection(connection);
        Session().AuditDataChanges = true;
    }
    ~TDatosAuditados()
    {
        Session().AuditDataChanges = false;
        FreeAuditComponent();
    }
    TDatosAuditados(const TDatosAuditados&) = delete;
    TDatosAuditados& operator=(const TDatosAuditados&) = delete;
};

// No record checks, no required field.
inline void SinControles(TkxDataComponent& dc)
{
    dc.SkipValidation = true;
    for (TField* f : dc.DataSet()->Fields()) f->SetRequired(false);
}

// The data-change rows of the trail matching `condicion` (SQL text of the
// test's own), sorted.
inline QString FilasAuditoria(const QString& condicion = QStringLiteral("1 = 1"))
{
    return QStringLiteral("SELECT TableName, KeyId, Action, UserCode, Company, Device, Lock, Comment FROM _Audit "
                          "WHERE TableId = 0 AND (%1) ORDER BY TableName, KeyId, Action, Comment")
        .arg(condicion);
}
