/*
 * Presents the audit table _Audit to the program as a data component. The constructor sets the
 * component's flags and caption before it calls Initialize; GetParams supplies the table and its
 * key field, and DefineFields the type, caption and, for texts, width of the columns. The two
 * lists of action texts are built on first use and then shared.
 */
#include "framework/data/dmAudit.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"

namespace {

const QString kCaption = QStringLiteral("Auditoria");

} // namespace

const QStringList& AuditDataActionTexts()
{
    // A text's position is the action number stored in the row: 0 Insertar, 1 Modificar, 2 Borrar.
    // Changing the order would relabel existing rows.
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
    // Called here and not left to the base constructor, where virtual calls would not yet reach
    // this class's overrides.
    Initialize();
}

void TdcAudit::GetParams(TkxDCParams& params)
{
    params.Table = &FrameworkTable(QStringLiteral("_Audit"));
    params.PrimaryKeyFields = QStringLiteral("Date");
}

void TdcAudit::DefineFields()
{
    Decorate<TkxLargeintField>(QStringLiteral("Id"), QStringLiteral("Id"));
    Decorate<TkxSmallintField>(QStringLiteral("Company"), QStringLiteral("Empresa"));
    Decorate<TkxDateTimeField>(QStringLiteral("Date"), QStringLiteral("Fecha"));
    Decorate<TkxSmallintField>(QStringLiteral("UserCode"), QStringLiteral("Cód. Usuario"));
    Decorate<TkxStringField>(QStringLiteral("Device"), QStringLiteral("Dispositivo"), 12);
    TkxSmallintField* tableId = Decorate<TkxSmallintField>(QStringLiteral("TableId"), QStringLiteral("TableId"));
    // Hidden from view, yet still readable to tell data-change rows (0) from access rows (1).
    tableId->SetVisible(false);
    TkxSmallintField* action = Decorate<TkxSmallintField>(QStringLiteral("Action"), QStringLiteral("Acción"));
    action->SetDisplayFormat(JoinOptions(AuditDataActionTexts()));
    Decorate<TkxStringField>(QStringLiteral("TableName"), QStringLiteral("Nombre Tabla"), 12);
    Decorate<TkxStringField>(QStringLiteral("KeyId"), QStringLiteral("Clave"), 12);
    Decorate<TkxStringField>(QStringLiteral("Comment"), QStringLiteral("Detalles"), 30);
}
