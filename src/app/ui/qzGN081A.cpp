/*
 * Edits one user through a sheet of rows, most of them named after the column or parameter they
 * hold. After mfOnCreate has built the rows, the caller uses PrepareNew or LoadUser, which fills
 * rows and leaves the record in insert or edit state; Execute then copies the rows back and posts.
 * The password stays outside this exchange: AskPassword keeps it in members and the row shows only
 * a mask. Mail and CRM settings have no columns of their own and travel as key=value lines in
 * Parametros.
 */
#include "app/ui/qzGN081A.h"

#include "app/dmUsuarios.h"
#include "app/ui/kxPassword.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "masters/qzParametrosEmpresa.h"

#include <QKeyEvent>

namespace app {

namespace {

// The length is fixed, so the mask does not reveal how long the password is. Execute does not read
// the Password row, so these asterisks cannot end up stored as a password.
const QString kMask = QStringLiteral("************");

// Row names: the column each row edits.
const char* const kYesNoRights[] = {"PermisoDisenyar", "AccesoAreasRestingidas", "PermisoBorrar", "PermisoCambiarPrecios",
                                    "PermisoCambioCentro"};
// These rights are copied as the integer of a list row, while the yes/no rights above are stored
// as 1 or 0.
const char* const kTableRights[] = {"PermisoClientes", "PermisoProveedores", "PermisoProductos"};

// Returns what follows the first "=" of the first line whose key matches, ignoring case and blanks
// around the key; "A=b=c" gives "b=c" for A. A missing key gives an empty string, which LoadUser
// turns into 0.
QString ParameterValue(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines)
        if (line.section(u'=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.section(u'=', 1);
    return QString();
}

// Replaces the first line with that key in place, or appends one when there is none. Lines with
// other keys keep their text and position: setting CRMClientes to 1 in "X=5", "CRMClientes=0"
// gives "X=5", "CRMClientes=1".
void SetParameter(QStringList& lines, const QString& key, int value)
{
    const QString line = key + u'=' + QString::number(value);
    for (QString& l : lines)
        if (l.section(u'=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            l = line;
            return;
        }
    lines << line;
}

} // namespace

void TqzGN081A::mfOnCreate()
{
    RequireAdministrator();
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Usuario"));
    dcUsuarios = CreateDataComponent<TdcUsuarios2>(this, Connection());
    AskNewPassword = [this](QString& password) {
        TfrmPassword dialog(this);
        dialog.setWindowTitle(QStringLiteral("Introducir Contraseña - ") + MessageApplicationTitle());
        dialog.SetRequiredStrength(Session().PasswordStrengthPercent);
        dialog.Strength().ForbiddenPrefixes() << Row(QStringLiteral("Login")).ToString() << Row(QStringLiteral("Nombre")).ToString();
        dialog.SetMaxLength(80);
        return dialog.SetNewPassword(password);
    };
    BuildRows();
    // Keys go to the widget that has the focus, which may be one inside the sheet, so the filter
    // is put on the sheet and on its descendants at all depths. It comes after BuildRows so that
    // widgets created with the rows are included.
    OptionSheet->installEventFilter(this);
    for (QWidget* child : OptionSheet->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool TqzGN081A::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const TkxDataSheetNode* node = OptionSheet->CurrentNode();
        // Arrows and function keys carry no text, and Tab, Enter and Escape give control
        // characters, so they pass on and the sheet can still be navigated. A space counts as
        // printable.
        const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint();
        if (typed && node && node->Name() == QLatin1String("Password")) {
            AskPassword();
            // Returning true consumes the key, so the character that opened the dialog reaches
            // neither the row nor the dialog.
            return true;
        }
    }
    return TkxModuleOptionsForm::eventFilter(watched, event);
}

void TqzGN081A::BuildRows()
{
    TkxDataSheet* s = OptionSheet;
    s->Clear();
    s->Add(QStringLiteral("Código"), QStringLiteral("ID"), ntInteger);
    s->Add(QStringLiteral("Usuario (Login)"), QStringLiteral("Login"), ntString);
    s->Add(QStringLiteral("Nombre Completo Usuario"), QStringLiteral("Nombre"), ntString);
    TkxDataSheetNode* status = s->Add(QStringLiteral("Estatus"), QStringLiteral("Estatus"), ntList);
    status->Items() = QStringList{QStringLiteral("Activo"), QStringLiteral("Baja")};
    TkxDataSheetNode* centre = s->Add(QStringLiteral("Centro"), QStringLiteral("Centro"), ntString);
    centre->LookupListClass = LookUpListClassByName(QStringLiteral("TluCentros"));
    TkxDataSheetNode* staff = s->Add(QStringLiteral("Código Empleado"), QStringLiteral("Empleado"), ntInteger);
    staff->LookupListClass = LookUpListClassByName(QStringLiteral("TluRHEmpleados"));
    TkxDataSheetNode* password = s->Add(QStringLiteral("Contraseña"), QStringLiteral("Password"), ntText);
    password->EditStyle = 1;
    password->OnButtonClick = [this](TkxDataSheetNode*) { AskPassword(); };
    // The number of days is fixed in the caption when the rows are built; with 30 in the session
    // it reads "Cambiar Contraseña cada 30 días".
    s->Add(QStringLiteral("Cambiar Contraseña cada ") + QString::number(Session().PasswordExpiryDays) + QStringLiteral(" días"),
           QStringLiteral("CaducaPassword"), ntBoolean);
    TkxDataSheetNode* group = s->Add(QStringLiteral("Grupo"), QStringLiteral("Grupo"), ntString);
    group->LookupListClass = [](QObject* owner) -> TkxLookUpList* { return new TluUsuariosGrupos(owner); };
    TkxDataSheetNode* mail = s->Add(QStringLiteral("Gestor de Correo"), QStringLiteral("EmailGestorCorreo"), ntList);
    mail->Items() = QStringList{QStringLiteral("por Defecto del escritorio"), QStringLiteral("Servidor de Correo (SMTP)")};

    TkxDataSheetNode* rights = s->Add(QStringLiteral("Permisos"), QStringLiteral("Permisos"), ntGroup);
    const QStringList readWrite{QStringLiteral("Lectura y Escritura"), QStringLiteral("Lectura")};
    const QString tableCaptions[] = {QStringLiteral("Tabla Clientes"), QStringLiteral("Tabla Proveedores"),
                                     QStringLiteral("Tabla Productos")};
    // Captions and columns are paired by position: index 1 joins "Tabla Proveedores" to
    // PermisoProveedores. Reordering one array alone would make a row edit another table's right.
    for (int i = 0; i < 3; ++i)
        s->AddChild(rights, tableCaptions[i], ntList, QString::fromLatin1(kTableRights[i]))->Items() = readWrite;
    const QString yesNoCaptions[] = {QStringLiteral("para Diseñar Informes/Formularios"), QStringLiteral("para Acceso Areas Restringidas"),
                                     QStringLiteral("para Borrar"), QStringLiteral("para Cambiar Precios/Dtos"),
                                     QStringLiteral("para Cambio de Centro / Almacén")};
    // The same pairing by position applies here, so a new right needs its caption, its column name
    // and the loop limit changed together.
    for (int i = 0; i < 5; ++i) s->AddChild(rights, yesNoCaptions[i], ntBoolean, QString::fromLatin1(kYesNoRights[i]));

    TkxDataSheetNode* crm = s->Add(QStringLiteral("CRM"), QStringLiteral("CRM"), ntGroup);
    TkxDataSheetNode* agent = s->AddChild(crm, QStringLiteral("Código Vendedor"), ntString, QStringLiteral("Vendedor"));
    agent->LookupListClass = LookUpListClassByName(QStringLiteral("TluVendedores"));
    s->AddChild(crm, QStringLiteral("Clientes/Prospectos"), ntList, QStringLiteral("CRMClientes"))->Items() =
        QStringList{QStringLiteral("Ver Todos "), QStringLiteral("Ver Solo los Suyos")};
    s->AddChild(crm, QStringLiteral("Actividades"), ntList, QStringLiteral("CRMActividades"))->Items() =
        QStringList{QStringLiteral("Ver Todas "), QStringLiteral("Ver Solo las Suyas")};
    s->FullExpand();
}

// The node is used without a check, here and in Row, so the name must be one that BuildRows added.
// Renaming a row there means changing LoadUser and Execute too.
void TqzGN081A::SetRow(const QString& name, const Variant& value)
{
    OptionSheet->NodeByName(name)->SetValue(value);
}

Variant TqzGN081A::Row(const QString& name) const
{
    return OptionSheet->NodeByName(name)->GetValue();
}

// Resets what an earlier use of the card left in the members, but sets only some rows; the others
// keep the value they have, so it expects a newly created card.
void TqzGN081A::PrepareNew()
{
    m_new = true;
    m_removed = false;
    m_passwordTyped = false;
    m_password.clear();
    m_parameters.clear();
    TkxQuery q;
    q.SetConnection(Connection());
    q.SetSQLText(QStringLiteral("SELECT MAX(ID) FROM Usuarios"));
    q.Open();
    // MAX over an empty table still returns one row, holding null, and the first code is then 1.
    // With 41 as the highest code, 42 is proposed, and the row is left editable so it can be
    // changed.
    const int next = q.Fields()[0]->IsNull() ? 1 : q.Fields()[0]->AsInteger() + 1;
    SetRow(QStringLiteral("ID"), Variant(next));
    OptionSheet->NodeByName(QStringLiteral("ID"))->SetReadOnly(false);
    SetRow(QStringLiteral("Centro"), Variant(Session().CurrentCentre));
    SetRow(QStringLiteral("EmailGestorCorreo"), Variant(0));
    SetRow(QStringLiteral("CaducaPassword"), Variant(true));
    // The records are selected before appending, and the new record stays pending until Execute
    // posts it.
    dcUsuarios->SelectAll(QStringLiteral("ID"));
    dcUsuarios->AppendRecord();
}

void TqzGN081A::LoadUser(int id)
{
    m_new = false;
    m_removed = false;
    m_passwordTyped = false;
    m_password.clear();
    // A code that does not exist raises here, before any row of the sheet has been changed.
    dcUsuarios->SelectByPKOrRaise(Variant(id));
    auto field = [this](const char* name) { return dcUsuarios->FieldByName(QString::fromLatin1(name)); };
    m_parameters = field("Parametros")->AsString().split(u'\n', Qt::SkipEmptyParts);
    // Execute joins the lines with CR LF while the split above is on LF alone, so trimming removes
    // the CR left at each end.
    for (QString& line : m_parameters) line = line.trimmed();
    SetRow(QStringLiteral("ID"), Variant(id));
    OptionSheet->NodeByName(QStringLiteral("ID"))->SetReadOnly(true);
    for (const char* name : {"Login", "Nombre", "Centro", "Grupo", "Vendedor"}) SetRow(QString::fromLatin1(name), Variant(field(name)->AsString()));
    SetRow(QStringLiteral("Estatus"), Variant(field("Estatus")->AsInteger()));
    // A null staff code stays an empty row and is not shown as 0; Execute turns both an empty row
    // and 0 back into null.
    SetRow(QStringLiteral("Empleado"), field("Empleado")->IsNull() ? Variant() : Variant(field("Empleado")->AsInteger()));
    SetRow(QStringLiteral("CaducaPassword"), Variant(field("CaducaPassword")->AsInteger() == 1));
    for (const char* name : kYesNoRights) SetRow(QString::fromLatin1(name), Variant(field(name)->AsInteger() == 1));
    for (const char* name : kTableRights) SetRow(QString::fromLatin1(name), Variant(field(name)->AsInteger()));
    for (const char* key : {"EmailGestorCorreo", "CRMClientes", "CRMActividades"})
        SetRow(QString::fromLatin1(key), Variant(ParameterValue(m_parameters, QString::fromLatin1(key)).toInt()));
    // The stored password is a one-way hash: the card only tells whether there is one.
    SetRow(QStringLiteral("Password"), Variant(field("Password")->AsString().isEmpty() ? QString() : kMask));
    // The record is put in edit state last, once the rows are filled, so that Execute can assign
    // its fields and post.
    dcUsuarios->Edit();
}

void TqzGN081A::AskPassword()
{
    QString typed;
    // Cancelling, or having no function to ask with, keeps whatever was chosen earlier in this
    // card.
    if (!AskNewPassword || !AskNewPassword(typed)) return;
    m_password = typed;
    m_passwordTyped = true;
    // An empty text sets both flags, which is why Execute tests m_removed first. Typing a password
    // afterwards resets m_removed, so the last accepted answer counts.
    m_removed = typed.isEmpty();
    SetRow(QStringLiteral("Password"), Variant(typed.isEmpty() ? QString() : kMask));
}

// Copies the rows to the record, then the password and the parameters, and posts once. The modal
// result is set at the very end, so an exception on the way, such as a failed post, does not close
// the card with OK.
void TqzGN081A::Execute()
{
    // Takes in the value still open in the cell editor; without it the last edit could be missing
    // from the rows read below.
    OptionSheet->PostEditValue();
    auto field = [this](const char* name) { return dcUsuarios->FieldByName(QString::fromLatin1(name)); };
    auto integer = [this](const char* name) {
        const Variant v = Row(QString::fromLatin1(name));
        return v.IsEmpty() ? 0 : v.ToInt();
    };
    auto yesNo = [this](const char* name) { return Row(QString::fromLatin1(name)).ToBool() ? 1 : 0; };
    // The code is written only for a new user. For an existing one it is the key the record was
    // loaded by, and its row is read-only.
    if (m_new) field("ID")->SetAsInteger(integer("ID"));
    for (const char* name : {"Nombre", "Login", "Grupo", "Centro", "Vendedor"})
        field(name)->SetAsString(Row(QString::fromLatin1(name)).IsEmpty() ? QString() : Row(QString::fromLatin1(name)).ToString().trimmed());
    const Variant staff = Row(QStringLiteral("Empleado"));
    if (staff.IsEmpty() || staff.ToInt() == 0)
        field("Empleado")->Clear();
    else
        field("Empleado")->SetAsInteger(staff.ToInt());
    field("Estatus")->SetAsInteger(integer("Estatus"));
    for (const char* name : kYesNoRights) field(name)->SetAsInteger(yesNo(name));
    for (const char* name : kTableRights) field(name)->SetAsInteger(integer(name));
    field("CaducaPassword")->SetAsInteger(yesNo("CaducaPassword"));
    // When neither flag is set the password field is not touched, so saving other changes keeps
    // the stored hash.
    if (m_removed)
        dcUsuarios->ClearPassword();
    else if (m_passwordTyped)
        dcUsuarios->SetNewPassword(m_password);
    // Only these three keys are updated in the lines kept since loading, so other parameters of
    // the user survive the save.
    for (const char* key : {"CRMClientes", "CRMActividades", "EmailGestorCorreo"}) SetParameter(m_parameters, QString::fromLatin1(key), integer(key));
    field("Parametros")->SetAsString(m_parameters.join(QStringLiteral("\r\n")));
    dcUsuarios->Post();
    // Someone who edits their own record gets the session's user data reloaded from it. The
    // comparison ignores case and uses the login just posted.
    if (field("Login")->AsString().compare(CurrentUserLogin(), Qt::CaseInsensitive) == 0) LoadCurrentUser(dcUsuarios);
    SetModalResult(mrOk);
}

} // namespace app
