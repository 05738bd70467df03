// The data component through which windows read the audit trail.
#pragma once

#include "framework/data/kxDBComponent.h"

#include <QStringList>

// Texts of the actions of data-change rows (TableId 0): insert, modify, delete.
const QStringList& AuditDataActionTexts();
// Texts of the actions of access rows (TableId 1): program, company, system, module.
const QStringList& AuditAccessActionTexts();

class TdcAudit : public TkxDataComponent {
public:
    TdcAudit(QObject* owner, TkxConnection* connection, const QString& name = QString());

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};
