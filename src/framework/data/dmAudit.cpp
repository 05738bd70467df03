#include "framework/data/dmAudit.h"

#include "framework/data/kxFields.h"

namespace {

const QString kCaption = QStringLiteral("Auditoria");

} // namespace

const QStringList& AuditDataActionTexts()
{
    static const QStringList texts = {QStringLiteral("Insertar"), QStringLiteral("Modificar"), QStringLiteral("Borrar")};
    return texts;
}

const QStringList& AuditAccessActionTexts()
{
    static const QStringList texts = {QStringLiteral("Aplicación"), QStringLiteral("Empresa"), QStringLiteral("Sistema"),
                                      QStringLiteral("Módulo")};
    return texts;
}

TdcAudit::TdcAudit(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    // The trail is not audited itself, and customers do not extend it.
    Audited = false;
    CustomDefinitions = false;
    SetCaption(kCaption);
    Initialize();
}

void TdcAudit::GetParams(TkxDCParams& params)
{
    params.TableName = QStringLiteral("_Audit");
    params.PrimaryKeyFields = QStringLiteral("Date");
    params.PerCompany = false;
}

void TdcAudit::DefineFields()
{
    AddLargeintField(QStringLiteral("Id"))->SetDisplayLabel(QStringLiteral("Id"));
    AddSmallintField(QStringLiteral("Company"))->SetDisplayLabel(QStringLiteral("Empresa"));
    AddDateTimeField(QStringLiteral("Date"))->SetDisplayLabel(QStringLiteral("Fecha"));
    AddSmallintField(QStringLiteral("UserCode"))->SetDisplayLabel(QStringLiteral("Cód. Usuario"));
    TkxStringField* device = AddStringField(QStringLiteral("Device"));
    device->SetDisplayLabel(QStringLiteral("Dispositivo"));
    device->SetDisplayWidth(12);
    TkxSmallintField* tableId = AddSmallintField(QStringLiteral("TableId"));
    tableId->SetDisplayLabel(QStringLiteral("TableId"));
    tableId->SetVisible(false);
    TkxSmallintField* action = AddSmallintField(QStringLiteral("Action"));
    action->SetDisplayLabel(QStringLiteral("Acción"));
    action->SetDisplayFormat(JoinOptions(AuditDataActionTexts()));
    TkxStringField* tableName = AddStringField(QStringLiteral("TableName"));
    tableName->SetDisplayLabel(QStringLiteral("Nombre Tabla"));
    tableName->SetDisplayWidth(12);
    TkxStringField* keyId = AddStringField(QStringLiteral("KeyId"));
    keyId->SetDisplayLabel(QStringLiteral("Clave"));
    keyId->SetDisplayWidth(12);
    TkxStringField* comment = AddStringField(QStringLiteral("Comment"));
    comment->SetDisplayLabel(QStringLiteral("Detalles"));
    comment->SetDisplayWidth(30);
}
