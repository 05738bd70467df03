#include "app/dmUsuarios.h"

#include "app/appSchema.h"

#include "framework/data/CryptString.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxPasswordHash.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/qmAudit.h"
#include "masters/qzParametrosEmpresa.h"

#include <QSet>

namespace app {

namespace {

const QString kUsersCaption = QStringLiteral("Usuarios");
const QString kMissingValue = QStringLiteral("No puede quedarse sin rellenar.");
const QString kMask = QStringLiteral("************");
// A Password column this narrow holds plain passwords of an old database.
constexpr int kPlainPasswordColumnSize = 18;

const QString kID = QStringLiteral("ID");
const QString kNombre = QStringLiteral("Nombre");
const QString kLogin = QStringLiteral("Login");
const QString kPassword = QStringLiteral("Password");
const QString kGrupo = QStringLiteral("Grupo");

void AddYesNo(TkxDataComponent* dc, const char* name, const QString& label)
{
    TkxSmallintField* f = dc->Decorate<TkxSmallintField>(QString::fromLatin1(name), label);
    f->GetAnnex()->SetIsBoolean(true);
}

// An option field of two texts, 12 wide and left aligned.
void AddOptions(TkxDataComponent* dc, const char* name, const QString& label, const QStringList& options)
{
    TkxSmallintField* f = dc->Decorate<TkxSmallintField>(QString::fromLatin1(name), label);
    f->SetDisplayFormat(JoinOptions(options));
    f->SetDisplayWidth(12);
    f->SetAlignment(Qt::AlignLeft);
}

// The password column shows asterisks, never its content.
void MaskPassword(TField* field)
{
    field->OnGetText = [](TField* f, QString& text, bool) { text = f->AsString().isEmpty() ? QString() : kMask; };
}

void DeclareLoginFields(TkxDataComponent* dc)
{
    dc->Decorate<TkxSmallintField>(kID, QStringLiteral("Código"));
    dc->Decorate<TkxStringField>(kNombre, QStringLiteral("Nombre Usuario"), 20);
    dc->Decorate<TkxStringField>(kLogin, QStringLiteral("Usuario (Login)"), 10);
    TkxStringField* password = dc->Decorate<TkxStringField>(kPassword, QStringLiteral("Contraseña"));
    password->GetAnnex()->Secret = true;
    MaskPassword(password);
}

// Replaces a stored password of an older form by its hash, unless the row
// changed meanwhile.
void StoreHash(TkxConnection& connection, int userId, const QString& oldValue, const QString& plain)
{
    TkxDBCommand command;
    command.SetConnection(&connection);
    command.SetCommandText(QStringLiteral("UPDATE Usuarios SET Password = :PARAM_NEW WHERE ID = :PARAM_ID AND Password = :PARAM_OLD"));
    command.ParamByName(QStringLiteral("PARAM_NEW")).SetValue(HashPassword(plain));
    command.ParamByName(QStringLiteral("PARAM_ID")).SetValue(userId);
    command.ParamByName(QStringLiteral("PARAM_OLD")).SetValue(oldValue);
    command.Execute();
}

// The columns that make a user's rights: only an administrator changes them.
const char* const kRightsColumns[] = {"ID", "Login", "Grupo", "Centro", "Estatus", "PermisoDisenyar", "PermisoBorrar",
                                      "AccesoAreasRestingidas", "PermisoCambiarPrecios", "PermisoCambioCentro",
                                      "CaducaPassword", "Empleado", "Vendedor", "PermisoClientes",
                                      "PermisoProveedores", "PermisoProductos", "Parametros"};

// A user who is not an administrator may post only his own record, and in
// it nothing of his rights (his password, the stamps and the login's
// counters remain his).
void CheckUserWrite(TkxDataComponent* users)
{
    const TkxSession& s = Session();
    if (!s.UserLoggedIn || IsAdministrator()) return;
    TField* id = users->FieldByName(kID);
    if (users->DataSet()->State() == TDataSetState::Insert || id->OldValue().ToInt() != s.CurrentUserNumber)
        throw EkxException(kxNoPermissionMessage);
    for (const char* name : kRightsColumns) {
        TField* f = users->FindField(QString::fromLatin1(name));
        auto text = [](const Variant& v) { return v.IsEmpty() ? QString() : v.ToString(); };
        if (f && text(f->OldValue()) != text(f->Value())) throw EkxException(kxNoPermissionMessage);
    }
}

} // namespace

void RequireAdministrator()
{
    if (Session().UserLoggedIn && !IsAdministrator()) throw EkxException(kxNoPermissionMessage);
}

// ------------------------------------------------------------ TdcUsuariosLogin

TdcUsuariosLogin::TdcUsuariosLogin(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    CustomDefinitions = false;
    SetCaption(kUsersCaption);
    Initialize();
}

void TdcUsuariosLogin::GetParams(TkxDCParams& params)
{
    params.Table = &app::Table(QStringLiteral("Usuarios"));
    // The login reads a database before it is brought up to date: only the
    // columns every version has.
    params.Fields = QStringLiteral("ID;Nombre;Login;Password;Grupo");
}

void TdcUsuariosLogin::DefineFields()
{
    DeclareLoginFields(this);
    Decorate<TkxStringField>(kGrupo, QStringLiteral("Grupo"));
}

bool SelectUserByLogin(TkxDataComponent* users, const QString& login)
{
    TkxDataQuery* q = users->Query();
    const QStringList lines{QStringLiteral("Select *"), QStringLiteral("   From Usuarios"),
                            QStringLiteral("   Where ") + users->Connection()->Dialect().EqualsCI(kLogin, QStringLiteral(":@Login")),
                            QStringLiteral("   Order By ID")};
    q->Close();
    if (q->GetSQL() != lines) q->SetSQL(lines);
    q->ParamByName(QStringLiteral("@Login")).SetValue(login);
    q->Open();
    return !q->IsEmpty();
}

bool TdcUsuariosLogin::SelectByLogin(const QString& login)
{
    return SelectUserByLogin(this, login);
}

bool TdcUsuariosLogin::CheckLogin(const QString& login, const QString& password, bool& scrambled)
{
    const int size = DeclaredColumnSize(*Connection(), QStringLiteral("Usuarios"), kPassword);
    scrambled = size == 0 || size > kPlainPasswordColumnSize;
    if (!SelectByLogin(login)) {
        // An unknown login takes as long as a known one: a hash is checked.
        static const QString unknownUserHash = HashPassword(QStringLiteral("kx-unknown-login"));
        VerifyPasswordHash(unknownUserHash, password);
        return false;
    }
    // A database from before logins were unique may hold two that differ in
    // letter case only: neither opens until the administrator leaves one.
    if (Query()->RecordCount() > 1)
        throw EkxException(QStringLiteral("Hay varios usuarios con el inicio de sesión \"%1\" (sin distinguir mayúsculas y "
                                          "minúsculas). El administrador debe cambiar el de todos menos uno.")
                               .arg(login));
    const QString stored = FieldByName(kPassword)->AsString();
    const int id = FieldByName(kID)->AsInteger();
    if (IsPasswordHash(stored)) {
        const bool ok = VerifyPasswordHash(stored, password);
        if (ok && PasswordHashNeedsRehash(stored)) StoreHash(*Connection(), id, stored, password);
        return ok;
    }
    if (stored.isEmpty()) return password.isEmpty();
    if (!scrambled) return stored == password; // a narrow column of an old database cannot hold a hash
    const bool ok = IsScrambledText(stored) && stored == EncryptString(password, UserPasswordKey(id));
    if (ok) StoreHash(*Connection(), id, stored, password);
    return ok;
}

// ------------------------------------------------------------ TdcUsuarios

TdcUsuarios::TdcUsuarios(QObject* owner, TkxConnection* connection, const QString& name)
    : TdcUsuarios(owner, connection, name, TDeferInitialize{})
{
    Initialize();
}

TdcUsuarios::TdcUsuarios(QObject* owner, TkxConnection* connection, const QString& name, TDeferInitialize)
    : TkxDataComponent(owner, connection, name)
{
    CustomDefinitions = false;
    SetCaption(kUsersCaption);
}

void TdcUsuarios::GetParams(TkxDCParams& params)
{
    params.Table = &app::Table(QStringLiteral("Usuarios"));
}

void TdcUsuarios::DefineFields()
{
    DeclareLoginFields(this);
    TkxSmallintField* id = DeclaredField<TkxSmallintField>(kID);
    id->GetAnnex()->SetIsCode(true);
    id->SetDisplayWidth(5);

    TkxStringField* grupo = Decorate<TkxStringField>(kGrupo, QStringLiteral("Grupo"));
    grupo->SetRequired(true);
    grupo->GetAnnex()->SetIsCode(true);
    grupo->GetAnnex()->LookupListClass = LookUpListClassByName(QStringLiteral("TluUsuariosGrupos"));

    TkxStringField* centro = Decorate<TkxStringField>(QStringLiteral("Centro"), QStringLiteral("Centro"));
    centro->SetRequired(true);
    centro->GetAnnex()->SetIsCode(true);
    centro->GetAnnex()->LookupListClass = LookUpListClassByName(QStringLiteral("TluCentros"));

    AddYesNo(this, "PermisoDisenyar", QStringLiteral("Permiso para Diseñar"));
    AddYesNo(this, "PermisoBorrar", QStringLiteral("Permiso para Borrar"));
    AddYesNo(this, "AccesoAreasRestingidas", QStringLiteral("Acceso a Areas Restingidas"));
    AddYesNo(this, "PermisoCambiarPrecios", QStringLiteral("Permiso para Cambiar Precios"));
    AddYesNo(this, "PermisoCambioCentro", QStringLiteral("Permiso Cambiar de Centro / Almacén"));
}

void TdcUsuarios::Validate()
{
    CheckUserWrite(this);
    TField* id = FieldByName(kID);
    if (id->AsInteger() < 0) RaiseFieldError(id, QStringLiteral("No puede ser Negativo"), id);
    for (const QString& name : {kGrupo, kLogin}) {
        TField* f = FieldByName(name);
        if (f->AsString().trimmed().isEmpty()) RaiseFieldError(f, kMissingValue, id);
    }
    // Logins are unique without regard to letter case (the database's index
    // says so too; this says it in words).
    TField* login = FieldByName(kLogin);
    TkxQuery other;
    other.SetConnection(Connection());
    other.SetSQLText(QStringLiteral("SELECT ID FROM Usuarios WHERE ") +
                     Connection()->Dialect().EqualsCI(kLogin, QStringLiteral(":Login")) + QStringLiteral(" AND ID <> :ID"));
    other.ParamByName(QStringLiteral("Login")).SetValue(login->AsString());
    other.ParamByName(QStringLiteral("ID")).SetValue(id->AsInteger());
    other.Open();
    if (!other.IsEmpty())
        RaiseFieldError(login, QStringLiteral("Ya existe otro usuario con el inicio de sesión \"%1\".").arg(login->AsString()), id);
}

void TdcUsuarios::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(kPassword)->SetAsString(QString());
    FieldByName(QStringLiteral("Centro"))->SetAsString(QStringLiteral("Central"));
    FieldByName(QStringLiteral("PermisoDisenyar"))->SetAsInteger(0);
    FieldByName(QStringLiteral("PermisoBorrar"))->SetAsInteger(1);
    FieldByName(QStringLiteral("AccesoAreasRestingidas"))->SetAsInteger(0);
}

void TdcUsuarios::AfterEdit()
{
    m_rememberedPassword = FieldByName(kPassword)->AsString();
}

void TdcUsuarios::BeforeInsert()
{
    m_rememberedPassword.clear();
}

void TdcUsuarios::BeforeDelete()
{
    RequireAdministrator();
    TkxDataComponent::BeforeDelete();
}

bool TdcUsuarios::SelectByLogin(const QString& login)
{
    return SelectUserByLogin(this, login);
}

QString TdcUsuarios::GetUserName(int userId)
{
    if (!SelectByPK(userId)) return {};
    const QString name = FieldByName(kNombre)->AsString();
    return name.isEmpty() ? FieldByName(kLogin)->AsString() : name;
}

void TdcUsuarios::SetNewPassword(const QString& plain)
{
    FieldByName(kPassword)->SetAsString(HashPassword(plain));
}

bool TdcUsuarios::PasswordMatches(const QString& plain) const
{
    const QString stored = FieldByName(kPassword)->AsString();
    if (IsPasswordHash(stored) || stored.isEmpty()) return VerifyPasswordHash(stored, plain);
    // A scrambled password of an older database.
    return IsScrambledText(stored) && stored == EncryptString(plain, UserPasswordKey(FieldByName(kID)->AsInteger()));
}

// ------------------------------------------------------------ TdcUsuarios2

TdcUsuarios2::TdcUsuarios2(QObject* owner, TkxConnection* connection, const QString& name)
    : TdcUsuarios(owner, connection, name, TDeferInitialize{})
{
    Initialize();
}

void TdcUsuarios2::DefineFields()
{
    TdcUsuarios::DefineFields();
    AddOptions(this, "Estatus", QStringLiteral("Estatus"), {QStringLiteral("Activo"), QStringLiteral("Baja")});
    AddYesNo(this, "CaducaPassword", QStringLiteral("La Contraseña Caduca"));
    Decorate<TkxDateTimeField>(QStringLiteral("UltimoCambioPassword"), QStringLiteral("Último Cambio de Contraseña"));

    TkxIntegerField* empleado = Decorate<TkxIntegerField>(QStringLiteral("Empleado"), QStringLiteral("Código Empleado"));
    empleado->GetAnnex()->LookupListClass = LookUpListClassByName(QStringLiteral("TluRHEmpleados"));
    TkxStringField* vendedor = Decorate<TkxStringField>(QStringLiteral("Vendedor"), QStringLiteral("Código Vendedor"));
    vendedor->GetAnnex()->LookupListClass = LookUpListClassByName(QStringLiteral("TluVendedores"));

    const QStringList rights{QStringLiteral("Lectura y Escritura"), QStringLiteral("Lectura")};
    AddOptions(this, "PermisoClientes", QStringLiteral("Permiso Clientes"), rights);
    AddOptions(this, "PermisoProveedores", QStringLiteral("Permiso Proveedores"), rights);
    AddOptions(this, "PermisoProductos", QStringLiteral("Permiso Productos"), rights);

    Decorate<TkxMemoField>(QStringLiteral("Parametros"), QStringLiteral("Parámetros"));
    Decorate<TkxDateTimeField>(QStringLiteral("FechaCreado"), QStringLiteral("Fecha Creado"));
    TkxDateTimeField* modificado = Decorate<TkxDateTimeField>(QStringLiteral("FechaModificado"), QStringLiteral("Fecha Modificado"));
    modificado->SetRequired(true);
    TkxSmallintField* operador = Decorate<TkxSmallintField>(QStringLiteral("Operador"), QStringLiteral("Actualizado por"));
    operador->SetRequired(true);
    operador->GetAnnex()->LookupListClass = LookUpListClassByName(QStringLiteral("TluUsuarios"));
}

void TdcUsuarios2::OnNewRecord()
{
    TdcUsuarios::OnNewRecord();
    TField* creado = FieldByName(QStringLiteral("FechaCreado"));
    if (creado->IsNull()) creado->SetAsDateTime(QDateTime::currentDateTime());
    for (const char* name : {"PermisoClientes", "PermisoProductos", "PermisoProveedores"})
        FieldByName(QString::fromLatin1(name))->SetAsInteger(0);
}

void TdcUsuarios2::BeforePost()
{
    const QDateTime now = QDateTime::currentDateTime();
    FieldByName(QStringLiteral("FechaModificado"))->SetAsDateTime(now);
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
    if (FieldByName(kPassword)->AsString() != m_rememberedPassword)
        FieldByName(QStringLiteral("UltimoCambioPassword"))->SetAsDateTime(now);
    // A user unblocked starts again with no failed logins counted.
    TField* status = FieldByName(QStringLiteral("Estatus"));
    if (status->AsInteger() == 0 && status->OldValue().ToInt() != 0)
        FieldByName(QStringLiteral("IntentosFallidos"))->SetAsInteger(0);
}

void TdcUsuarios2::ClearPassword()
{
    FieldByName(kPassword)->SetAsString(QString());
    m_rememberedPassword.clear();
    FieldByName(QStringLiteral("UltimoCambioPassword"))->Clear();
}

// ------------------------------------------------------------ groups

TdcUsuariosGrupos::TdcUsuariosGrupos(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    CustomDefinitions = false;
    SetCaption(QStringLiteral("Usuarios Grupos"));
    Initialize();
}

void TdcUsuariosGrupos::BeforePost()
{
    RequireAdministrator();
}

void TdcUsuariosGrupos::BeforeDelete()
{
    RequireAdministrator();
    TkxDataComponent::BeforeDelete();
}

void TdcUsuariosGrupos::GetParams(TkxDCParams& params)
{
    params.Table = &app::Table(QStringLiteral("UsuariosGrupos"));
}

void TdcUsuariosGrupos::DefineFields()
{
    TkxStringField* nombre = Decorate<TkxStringField>(kNombre, QStringLiteral("Nombre"));
    nombre->GetAnnex()->SetIsCode(true);
    Decorate<TkxStringField>(QStringLiteral("Descripcion"), QStringLiteral("Descripción"), 30);
    const std::pair<const char*, QString> calculated[] = {{"CALPermisos", QStringLiteral("Permisos Módulos")},
                                                          {"CALPermisosEmpresas", QStringLiteral("Permisos Empresas")}};
    for (const auto& [name, label] : calculated) {
        TField* f = AddField(QString::fromLatin1(name), TFieldType::String, 20);
        f->SetDisplayLabel(label);
        f->SetDisplayWidth(10);
    }
}

void TdcUsuariosGrupos::OnCalcFields()
{
    const QString text = IsAdministratorsGroup(FieldByName(kNombre)->AsString()) ? QStringLiteral("Todos")
                                                                                 : QStringLiteral("Permisos");
    FieldByName(QStringLiteral("CALPermisos"))->SetAsString(text);
    FieldByName(QStringLiteral("CALPermisosEmpresas"))->SetAsString(text);
}

TdcUsuariosGruposPermisos::TdcUsuariosGruposPermisos(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    CustomDefinitions = false;
    SetCaption(QStringLiteral("Permisos Grupos de Usuarios"));
    Initialize();
}

void TdcUsuariosGruposPermisos::BeforePost()
{
    RequireAdministrator();
}

void TdcUsuariosGruposPermisos::BeforeDelete()
{
    RequireAdministrator();
    TkxDataComponent::BeforeDelete();
}

void TdcUsuariosGruposPermisos::GetParams(TkxDCParams& params)
{
    params.Table = &app::Table(QStringLiteral("UsuariosGruposPermisos"));
}

void TdcUsuariosGruposPermisos::DefineFields()
{
    Decorate<TkxStringField>(kGrupo, QStringLiteral("Grupo"));
    Decorate<TkxStringField>(QStringLiteral("Modulo"), QStringLiteral("Modulo"));
    TkxSmallintField* permiso = Decorate<TkxSmallintField>(QStringLiteral("Permiso"), QStringLiteral("Permiso de"));
    permiso->SetVisible(false);
}

TdcUsuariosGruposEmpresa::TdcUsuariosGruposEmpresa(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    CustomDefinitions = false;
    SetCaption(QStringLiteral("Usuarios Grupos Empresa"));
    Initialize();
}

void TdcUsuariosGruposEmpresa::BeforePost()
{
    RequireAdministrator();
}

void TdcUsuariosGruposEmpresa::BeforeDelete()
{
    RequireAdministrator();
    TkxDataComponent::BeforeDelete();
}

void TdcUsuariosGruposEmpresa::GetParams(TkxDCParams& params)
{
    params.Table = &app::Table(QStringLiteral("UsuariosGruposEmpresa"));
}

void TdcUsuariosGruposEmpresa::DefineFields()
{
    Decorate<TkxStringField>(kGrupo, QStringLiteral("Grupo"));
    Decorate<TkxSmallintField>(QStringLiteral("Empresa"), QStringLiteral("Empresa"));
}

// ------------------------------------------------------------ lookup lists

TluUsuarios::TluUsuarios(QObject* owner)
    : TkxDataComponentLookUpList(
          owner, [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return new TdcUsuarios(o, c); }, kID,
          QStringLiteral("ID;Login"))
{
}

TluUsuariosGrupos::TluUsuariosGrupos(QObject* owner)
    : TkxDataComponentLookUpList(
          owner, [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return new TdcUsuariosGrupos(o, c); }, kNombre,
          QStringLiteral("Nombre;Descripcion"), kNombre)
{
    SetModuleName(QStringLiteral("TqzGN085"));
}

// ------------------------------------------------------------ operations

void LoadCurrentUser(TdcUsuarios2* users)
{
    auto integer = [&](const char* name) { return users->FieldByName(QString::fromLatin1(name))->AsInteger(); };
    auto flag = [&](const char* name) { return integer(name) == 1; };
    TkxSession& s = Session();
    s.CurrentCentre = users->FieldByName(QStringLiteral("Centro"))->AsString();
    s.CurrentUserGroup = users->FieldByName(kGrupo)->AsString();
    s.UserRestrictedAreaAccess = flag("AccesoAreasRestingidas");
    s.UserCanDesign = flag("PermisoDisenyar");
    s.UserCanChangePrices = flag("PermisoCambiarPrecios");
    s.UserCanDelete = flag("PermisoBorrar");
    s.UserCanChangeCentre = flag("PermisoCambioCentro");
    s.UserEmployee = integer("Empleado");
    s.UserSalesAgent = users->FieldByName(QStringLiteral("Vendedor"))->AsString().trimmed();
    s.UserCustomersRight = integer("PermisoClientes");
    s.UserLoggedIn = true;
    s.UserSuppliersRight = integer("PermisoProveedores");
    s.UserProductsRight = integer("PermisoProductos");
    // Absent keys and values that are not numbers read as 0.
    const masters::TListaParametros parameters(users->FieldByName(QStringLiteral("Parametros"))->AsString());
    s.UserUsesOutlook = parameters.Integer<int>(QStringLiteral("EmailGestorCorreo"), 0);
    const bool hasAgent = !s.UserSalesAgent.isEmpty();
    s.CRMOwnCustomersOnly = hasAgent && parameters.Integer<int>(QStringLiteral("CRMClientes"), 0) == 1;
    s.CRMOwnActivitiesOnly = hasAgent && parameters.Integer<int>(QStringLiteral("CRMActividades"), 0) == 1;
}

void LoadGroupPermissions(TkxConnection& connection, const QString& group, TkxModulesCollection& catalogue)
{
    const bool all = IsAdministratorsGroup(group);
    QSet<QString> codes;
    if (!all) {
        TkxQuery q;
        q.SetConnection(&connection);
        q.SetSQLText(QStringLiteral("SELECT Modulo FROM UsuariosGruposPermisos WHERE Grupo = :PARAM_GRUPO"));
        q.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(group);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) codes.insert(q.Fields()[0]->AsString().toUpper());
    }
    for (int i = 0; i < catalogue.Count(); ++i) {
        TkxModule* m = catalogue[i];
        m->Access = all || (!m->Code.isEmpty() && codes.contains(m->Code.toUpper())) ? 1 : 0;
    }
}

bool GroupMayOpenCompany(TkxConnection& connection, const QString& group, int company)
{
    if (IsAdministratorsGroup(group)) return true;
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT Empresa FROM UsuariosGruposEmpresa WHERE Grupo = :PARAM_GRUPO AND Empresa = :PARAM_EMPRESA"));
    q.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(group);
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(company);
    q.SetMaxRecords(1);
    q.Open();
    return q.IsEmpty();
}

bool CanOpenCompany(TkxConnection& connection, int company)
{
    return GroupMayOpenCompany(connection, CurrentUserGroup(), company);
}

namespace {

// Deletes a group's rows of a rights table and inserts one row per value
// with `insertSql` (parameters PARAM_GRUPO and PARAM_VALOR), in one
// transaction. Once committed, the audit trail gets a row for each value
// taken away (delete) and each one added (insert), keyed "group;value".
void ReplaceGroupRows(TkxConnection& connection, const QString& table, const QString& column, const QString& insertSql,
                      const QString& group, const VariantList& values)
{
    QStringList before;
    {
        TkxQuery q;
        q.SetConnection(&connection);
        q.SetSQLText(QStringLiteral("SELECT %1 FROM %2 WHERE Grupo = :PARAM_GRUPO").arg(column, table));
        q.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(group);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) before << q.Fields()[0]->AsString();
    }
    RunInTransaction(connection, [&] {
        TkxDBCommand remove;
        remove.SetConnection(&connection);
        remove.SetCommandText(QStringLiteral("DELETE FROM %1 WHERE Grupo = :PARAM_GRUPO").arg(table));
        remove.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(group);
        remove.Execute();
        TkxDBCommand insert;
        insert.SetConnection(&connection);
        insert.SetCommandText(insertSql);
        insert.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(group);
        for (const Variant& value : values) {
            insert.ParamByName(QStringLiteral("PARAM_VALOR")).SetValue(value);
            insert.Execute();
        }
    });
    TAuditComponent* writer = AuditWriter();
    if (!Session().AuditDataChanges || !writer) return;
    QStringList after;
    for (const Variant& value : values) after << value.ToString();
    auto log = [&](const QString& value, int action) {
        writer->LogDataChange(-1, CurrentUserNumber(), false, column + u'=' + value, group + u';' + value, table, action);
    };
    for (const QString& value : before)
        if (!after.contains(value, Qt::CaseInsensitive)) log(value, 2);
    for (const QString& value : after)
        if (!before.contains(value, Qt::CaseInsensitive)) log(value, 0);
}

} // namespace

void MarkGroupModules(TkxConnection& connection, const QString& group, TkxModulesCollection& catalogue)
{
    RequireAdministrator();
    for (int i = 0; i < catalogue.Count(); ++i) catalogue[i]->Access = 0;
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT Modulo FROM UsuariosGruposPermisos WHERE Grupo = :PARAM_GRUPO"));
    q.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(group);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString code = q.Fields()[0]->AsString().trimmed();
        if (code.isEmpty()) continue;
        if (TkxModule* m = catalogue.Find(code)) m->Access = 1;
    }
}

QList<int> GroupDeniedCompanies(TkxConnection& connection, const QString& group)
{
    RequireAdministrator();
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT Empresa FROM UsuariosGruposEmpresa WHERE Grupo = :PARAM_GRUPO ORDER BY Empresa"));
    q.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(group);
    q.Open();
    QList<int> companies;
    for (q.First(); !q.Eof(); q.Next()) companies << q.Fields()[0]->AsInteger();
    return companies;
}

void SaveGroupPermissions(TkxConnection& connection, const QString& group, const TkxModulesCollection& catalogue)
{
    RequireAdministrator();
    VariantList codes;
    QSet<QString> seen;
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TkxModule* m = catalogue[i];
        if (m->Restricted != 0 || m->Access != 1 || m->Code.isEmpty()) continue;
        if (seen.contains(m->Code.toUpper())) continue; // a code listed under two sub-areas: one row
        seen.insert(m->Code.toUpper());
        codes << m->Code;
    }
    ReplaceGroupRows(connection, QStringLiteral("UsuariosGruposPermisos"), QStringLiteral("Modulo"),
                     QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES (:PARAM_GRUPO, :PARAM_VALOR, 1)"),
                     group, codes);
}

void SaveGroupDeniedCompanies(TkxConnection& connection, const QString& group, const QList<int>& companies)
{
    RequireAdministrator();
    VariantList values;
    QSet<int> seen;
    for (int company : companies)
        if (!seen.contains(company)) {
            seen.insert(company);
            values << Variant(company);
        }
    ReplaceGroupRows(connection, QStringLiteral("UsuariosGruposEmpresa"), QStringLiteral("Empresa"),
                     QStringLiteral("INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES (:PARAM_GRUPO, :PARAM_VALOR)"),
                     group, values);
}

} // namespace app
