#include "framework/data/dmAudit.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"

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
    UserRights = false;
    CustomDefinitions = false;
    SetCaption(kCaption);
    Initialize();
}

void TdcAudit::GetParams(TkxDCParams& params)
{
    params.Table = &TableOf(FrameworkTables(), QStringLiteral("_Audit"));
    params.PrimaryKeyFields = QStringLiteral("Date");
}

void TdcAudit::DefineFields()
{
    DeclaredField<TkxLargeintField>(QStringLiteral("Id"))->SetDisplayLabel(QStringLiteral("Id"));
    DeclaredField<TkxSmallintField>(QStringLiteral("Company"))->SetDisplayLabel(QStringLiteral("Empresa"));
    DeclaredField<TkxDateTimeField>(QStringLiteral("Date"))->SetDisplayLabel(QStringLiteral("Fecha"));
    DeclaredField<TkxSmallintField>(QStringLiteral("UserCode"))->SetDisplayLabel(QStringLiteral("Cód. Usuario"));
    TkxStringField* device = DeclaredField<TkxStringField>(QStringLiteral("Device"));
    device->SetDisplayLabel(QStringLiteral("Dispositivo"));
    device->SetDisplayWidth(12);
    TkxSmallintField* tableId = DeclaredField<TkxSmallintField>(QStringLiteral("TableId"));
    tableId->SetDisplayLabel(QStringLiteral("TableId"));
    tableId->SetVisible(false);
    TkxSmallintField* action = DeclaredField<TkxSmallintField>(QStringLiteral("Action"));
    action->SetDisplayLabel(QStringLiteral("Acción"));
    action->SetDisplayFormat(JoinOptions(AuditDataActionTexts()));
    TkxStringField* tableName = DeclaredField<TkxStringField>(QStringLiteral("TableName"));
    tableName->SetDisplayLabel(QStringLiteral("Nombre Tabla"));
    tableName->SetDisplayWidth(12);
    TkxStringField* keyId = DeclaredField<TkxStringField>(QStringLiteral("KeyId"));
    keyId->SetDisplayLabel(QStringLiteral("Clave"));
    keyId->SetDisplayWidth(12);
    TkxStringField* comment = DeclaredField<TkxStringField>(QStringLiteral("Comment"));
    comment->SetDisplayLabel(QStringLiteral("Detalles"));
    comment->SetDisplayWidth(30);
}
