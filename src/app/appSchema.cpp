#include "app/appSchema.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxPasswordHash.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxKeptViews.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchemaMark.h"
#include "app/qzPasswordPolicy.h"
#include "app/qzProperties.h"

#include <future>
#include <mutex>
#include <optional>

namespace app {

namespace {

const QString kLoginIndex = QStringLiteral("UX_Usuarios_Login");

// The version in which a group with users began to be kept from deletion
// and a group's rights and denied companies began to go with the group.
constexpr int kGroupKeysVersion = 47;

// The key of a table's Grupo column on the groups.
TkxTableDecl::ForeignKey GroupKey(bool cascade)
{
    return {{QStringLiteral("Grupo")}, QStringLiteral("UsuariosGrupos"), {QStringLiteral("Nombre")}, cascade, kGroupKeysVersion};
}

// The rows of a table whose group no longer exists.
TkxTableDecl::Upgrade WithoutOrphans(const char* table)
{
    return {kGroupKeysVersion, QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM UsuariosGrupos g WHERE g.Nombre = %1.Grupo)")
                                   .arg(QString::fromLatin1(table))};
}

QList<TkxTableDecl> Build()
{
    using T = TFieldType;
    QList<TkxTableDecl> tables;

    // Database-wide settings: the schema version and the security policy.
    // One row; the program uses no key.
    TkxTableDecl properties;
    properties.Name = QStringLiteral("_Properties");
    properties.Columns = {
        SchemaColumn("Version", T::Integer),
        SchemaColumn("Rev", T::Integer),
        WithDefault(SchemaColumn("AuditDataChanges", T::Integer), "0"),
        WithDefault(SchemaColumn("AuditAccessToModules", T::Integer), "0"),
        WithDefault(SchemaColumn("PasswordRequired", T::Integer), "0"),
        WithDefault(SchemaColumn("PolicyDaysofChangingPassword", T::Integer), "60"),
        WithDefault(SchemaColumn("PasswordStrengthPercentage", T::Integer), "80"),
        WithDefault(SchemaColumn("MaxNumberLoginAttempts", T::Integer), "5"),
    };
    tables << properties;

    TkxTableDecl grupos;
    grupos.Name = QStringLiteral("UsuariosGrupos");
    grupos.Columns = {
        NotNull(SchemaColumn("Nombre", T::String, 50)),
        SchemaColumn("Descripcion", T::String, 100),
    };
    grupos.PrimaryKey = {QStringLiteral("Nombre")};
    tables << grupos;

    // Password holds the Argon2id hash of the password (about 100
    // characters), empty when the user has none.
    TkxTableDecl usuarios;
    usuarios.Name = QStringLiteral("Usuarios");
    usuarios.Columns = {
        NotNull(SchemaColumn("ID", T::Smallint)),
        SchemaColumn("Nombre", T::String, 100),
        NotNull(SchemaColumn("Login", T::String, 50)),
        SchemaColumn("Password", T::String, 255),
        SchemaColumn("Grupo", T::String, 50),
        WithDefault(SchemaColumn("Centro", T::String, 20), "'Central'"),
        WithDefault(SchemaColumn("PermisoDisenyar", T::Smallint), "0"),
        WithDefault(SchemaColumn("PermisoBorrar", T::Smallint), "1"),
        WithDefault(SchemaColumn("AccesoAreasRestingidas", T::Smallint), "0"),
        WithDefault(SchemaColumn("PermisoCambiarPrecios", T::Smallint), "0"),
        WithDefault(SchemaColumn("PermisoCambioCentro", T::Smallint), "0"),
        WithDefault(SchemaColumn("Estatus", T::Smallint), "0"),
        // Failed logins since the last correct one; the limit blocks the user.
        WithDefault(SchemaColumn("IntentosFallidos", T::Smallint), "0"),
        WithDefault(SchemaColumn("CaducaPassword", T::Smallint), "0"),
        SchemaColumn("UltimoCambioPassword", T::DateTime),
        SchemaColumn("Empleado", T::Integer),
        SchemaColumn("Vendedor", T::String, 20),
        WithDefault(SchemaColumn("PermisoClientes", T::Smallint), "0"),
        WithDefault(SchemaColumn("PermisoProveedores", T::Smallint), "0"),
        WithDefault(SchemaColumn("PermisoProductos", T::Smallint), "0"),
        SchemaColumn("Parametros", T::Memo),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("FechaModificado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
    };
    usuarios.PrimaryKey = {QStringLiteral("ID")};
    // A login names one user, whatever its letter case.
    usuarios.Indexes = {{kLoginIndex, {QStringLiteral("Login")}, true, true}};
    // A group with users is not deleted. Before the key, a blank group
    // becomes none, and the group of users whose group was deleted is made
    // again (without its rights): the users keep their logins, and an
    // administrator whose group went keeps his rights.
    usuarios.ForeignKeys = {GroupKey(false)};
    usuarios.Upgrades = {
        {kGroupKeysVersion, QStringLiteral("UPDATE Usuarios SET Grupo = NULL WHERE Grupo = ''")},
        {kGroupKeysVersion, QStringLiteral("INSERT INTO UsuariosGrupos (Nombre) SELECT DISTINCT Grupo FROM Usuarios WHERE Grupo IS NOT NULL "
                                           "AND NOT EXISTS (SELECT 1 FROM UsuariosGrupos g WHERE g.Nombre = Usuarios.Grupo)")}};
    tables << usuarios;

    // A row grants a module of the catalogue to a group.
    TkxTableDecl permisos;
    permisos.Name = QStringLiteral("UsuariosGruposPermisos");
    permisos.Columns = {
        NotNull(SchemaColumn("Grupo", T::String, 50)),
        NotNull(SchemaColumn("Modulo", T::String, 20)),
        WithDefault(SchemaColumn("Permiso", T::Smallint), "1"),
    };
    permisos.PrimaryKey = {QStringLiteral("Grupo"), QStringLiteral("Modulo")};
    // A group's rights go with it.
    permisos.ForeignKeys = {GroupKey(true)};
    permisos.Upgrades = {WithoutOrphans("UsuariosGruposPermisos")};
    tables << permisos;

    // A row denies a company to a group.
    TkxTableDecl empresas;
    empresas.Name = QStringLiteral("UsuariosGruposEmpresa");
    empresas.Columns = {
        NotNull(SchemaColumn("Grupo", T::String, 50)),
        NotNull(SchemaColumn("Empresa", T::Smallint)),
    };
    empresas.PrimaryKey = {QStringLiteral("Grupo"), QStringLiteral("Empresa")};
    // A group's denied companies go with it. The company has no key: a
    // company deleted to be imported again under its number stays denied.
    empresas.ForeignKeys = {GroupKey(true)};
    empresas.Upgrades = {WithoutOrphans("UsuariosGruposEmpresa")};
    tables << empresas;

    // The help texts, shared by every company, one per language: of a
    // window (its class name) and its notes, of a topic of a window (a
    // menu item's name), of a table and of a field of a table.
    const auto help = [&](const char* name, std::initializer_list<const char*> keys, bool notes) {
        TkxTableDecl t;
        t.Name = QString::fromLatin1(name);
        for (const char* key : keys) {
            t.Columns << NotNull(SchemaColumn(key, T::String, QByteArray(key) == "Idioma" ? 10 : 100));
            t.PrimaryKey << QString::fromLatin1(key);
        }
        t.Columns << SchemaColumn("Texto", T::Memo);
        if (notes) t.Columns << SchemaColumn("Notas", T::Memo);
        tables << t;
    };
    help("HelpModulo", {"Modulo", "Idioma"}, true);
    help("HelpModuloTemas", {"Modulo", "Idioma", "Tema"}, false);
    help("HelpTabla", {"Tabla", "Idioma"}, false);
    help("HelpTablaCampos", {"Tabla", "Idioma", "Campo"}, false);
    return tables;
}

} // namespace

const QList<TkxTableDecl>& AdministrationTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(AdministrationTables(), name); }

namespace {

bool HasRows(TkxConnection& connection, const QString& table)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT 1 FROM %1").arg(table));
    q.SetMaxRecords(1);
    q.Open();
    return !q.IsEmpty();
}

// True when the users table exists and holds two logins that differ in
// letter case only (a database from before logins were unique).
bool HasLoginsDifferingInCaseOnly(TkxConnection& connection)
{
    try {
        TkxQuery q;
        q.SetConnection(&connection);
        q.SetSQLText(QStringLiteral("SELECT LOWER(Login) FROM Usuarios GROUP BY LOWER(Login) HAVING COUNT(*) > 1"));
        q.SetMaxRecords(1);
        q.Open();
        return !q.IsEmpty();
    } catch (const EDBEngineError&) {
        return false; // no users table yet
    }
}

// The version and revision the database records; this program's for a
// database that records none yet (a new one).
void RecordedVersionOrProgram(TkxConnection& connection, int& version, int& rev)
{
    version = rev = 0;
    try {
        ReadVersion(connection, version, rev);
    } catch (const EDBEngineError&) {
        // no version table yet
    }
    if (version <= 0) {
        version = kDatabaseVersion;
        rev = kDatabaseRevision;
    }
}

// The tables whose first row the preparation writes when they have none.
const QStringList kTablesWithRows = {QStringLiteral("_Properties"), QStringLiteral("Usuarios")};

// The fingerprint of what the preparation of a database at this program's
// version runs: every library's tables with their indexes, the views and
// the row triggers, as the program declares them.
QString PreparationFingerprint(const TkxDialect& d)
{
    QStringList statements{QStringLiteral("%1.%2").arg(kDatabaseVersion).arg(kDatabaseRevision)};
    for (const TkxTableDecl& t : DeclaredTables()) statements << CreateTableStatements(d, t);
    for (const TkxViewDecl& v : DeclaredViews())
        statements << (IsKeptView(v.Name) ? QStringLiteral("kept ") : QString()) + CreateViewStatement(d, v);
    for (const TkxRowTriggerDecl& t : RegisteredRowTriggers()) statements << RowTriggerStatements(d, t);
    return SchemaFingerprint(statements);
}

// The fingerprint WorkOutPreparationAhead works out, for one backend.
struct TFingerprintAhead {
    std::mutex Lock;
    std::optional<TkxBackend> Backend;
    std::shared_future<QString> Value;
};

TFingerprintAhead& Ahead()
{
    static TFingerprintAhead ahead;
    return ahead;
}

// The fingerprint worked out ahead for the dialect's backend (taken once),
// or worked out now.
QString PreparationFingerprintOf(const TkxDialect& d)
{
    TFingerprintAhead& ahead = Ahead();
    std::shared_future<QString> value;
    {
        std::lock_guard<std::mutex> lock(ahead.Lock);
        if (ahead.Backend == d.Backend()) value = ahead.Value;
        ahead.Backend.reset();
        ahead.Value = {};
    }
    return value.valid() ? value.get() : PreparationFingerprint(d);
}

// The preparation itself, inside the caller's transaction; true when it
// added the first administrator.
bool PrepareDatabase(TkxConnection& connection, const QString& fingerprint)
{
    // The unique login index waits while the database holds logins that
    // differ in case only: those users are refused at login with a word for
    // the administrator, and the index comes with the first start after he
    // has renamed them.
    QList<TkxTableDecl> tables = DeclaredTables();
    const bool loginIndexWaits = HasLoginsDifferingInCaseOnly(connection);
    if (loginIndexWaits)
        for (TkxTableDecl& t : tables)
            if (t.Name == QLatin1String("Usuarios"))
                t.Indexes.removeIf([](const TkxIndexDecl& ix) { return ix.Name == kLoginIndex; });
    // A table missing from an older database is made as it was at that
    // database's version: the revisions of its upgrade add what came later
    // (kxBDScript.h) and would find those columns already there.
    int version = 0, rev = 0;
    RecordedVersionOrProgram(connection, version, rev);
    tables.removeIf([&](const TkxTableDecl& t) { return t.Version > version; });
    for (TkxTableDecl& t : tables) t = TableAtVersion(t, version);
    CreateTables(connection, tables);
    // An older database lacks the tables of later views: its upgrade
    // rebuilds every view once the tables are there.
    // The row triggers likewise: an older database gets them from the
    // revisions of its upgrade.
    if (version >= kDatabaseVersion) {
        CreateViews(connection, DeclaredViews());
        CreateRowTriggers(connection);
    }
    if (!HasRows(connection, QStringLiteral("_Properties"))) WriteVersion(connection, kDatabaseVersion, kDatabaseRevision);
    const bool firstAdministrator = !HasRows(connection, QStringLiteral("Usuarios"));
    if (firstAdministrator) AddFirstAdministrator(connection);
    // Marked only as the program leaves it: at its version and revision,
    // with every declared index (an older one is marked by the first start
    // after its upgrade, the waiting login index by the first after the
    // renaming).
    if (version == kDatabaseVersion && rev == kDatabaseRevision && !loginIndexWaits) WriteSchemaMark(connection, fingerprint);
    return firstAdministrator;
}

} // namespace

TPreparation InitializeDatabase(TkxConnection& connection)
{
    // The tables of every registered library: the program registers all of
    // its libraries at start-up (appProgram.h).
    if (!FindDeclaredTable(QStringLiteral("_Properties")))
        throw EDatabaseError(QStringLiteral("La biblioteca de la administración no está registrada: no se puede preparar la base de datos"));
    // A database whose mark says it was prepared with the same statements
    // and holds as many objects as then is left as it is: one read.
    const QString fingerprint = PreparationFingerprintOf(connection.Dialect());
    if (SchemaMarkMatches(connection, fingerprint, kTablesWithRows)) return TPreparation::Marked;
    TPreparation done = TPreparation::Marked;
    RunInTransaction(connection, [&] {
        // Another desktop starting at the same time prepares it first; this
        // one then finds its mark.
        LockSchemaPreparation(connection);
        if (SchemaMarkMatches(connection, fingerprint, kTablesWithRows)) return;
        done = PrepareDatabase(connection, fingerprint) ? TPreparation::New : TPreparation::Prepared;
    });
    return done;
}

void WorkOutPreparationAhead(TkxBackend backend)
{
    TFingerprintAhead& ahead = Ahead();
    std::lock_guard<std::mutex> lock(ahead.Lock);
    // Asked again for the same backend before a preparation took it: the
    // one under way stands.
    if (ahead.Backend == backend && ahead.Value.valid()) return;
    ahead.Backend = backend;
    ahead.Value = std::async(std::launch::async, [backend] { return PreparationFingerprint(DialectOf(backend)); }).share();
}

std::function<void()> WorkOutPreparationOnCaller(TkxBackend backend)
{
    TFingerprintAhead& ahead = Ahead();
    std::lock_guard<std::mutex> lock(ahead.Lock);
    if (ahead.Backend == backend && ahead.Value.valid()) return [] {};
    auto promise = std::make_shared<std::promise<QString>>();
    ahead.Backend = backend;
    ahead.Value = promise->get_future().share();
    return [promise, backend] {
        try {
            promise->set_value(PreparationFingerprint(DialectOf(backend)));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    };
}

void AddFirstAdministrator(TkxConnection& connection)
{
    // The user's group must exist: groups may be there without it.
    TkxQuery admin;
    admin.SetConnection(&connection);
    admin.SetSQLText(QStringLiteral("SELECT 1 FROM UsuariosGrupos WHERE Nombre = 'Admin'"));
    admin.Open();
    if (admin.IsEmpty())
        connection.ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre, Descripcion) VALUES ('Admin', 'Administradores')"));
    TkxDBCommand insert;
    insert.SetConnection(&connection);
    // He holds every right of the user card (the full rights on customers,
    // suppliers and products are their 0): the only user of a new database
    // must be able to price a sale and to change his centre.
    insert.SetCommandText(QStringLiteral(
        "INSERT INTO Usuarios (ID, Nombre, Login, Password, Grupo, Centro, AccesoAreasRestingidas, PermisoDisenyar, "
        "PermisoBorrar, PermisoCambiarPrecios, PermisoCambioCentro, PermisoClientes, PermisoProveedores, PermisoProductos, "
        "CaducaPassword, UltimoCambioPassword) "
        "VALUES (0, 'Admin', 'Admin', :PARAM_PASSWORD, 'Admin', 'Central', 1, 1, 1, 1, 1, 0, 0, 0, 1, NULL)"));
    // The first password expires at once: CaducaPassword with no date of change.
    insert.ParamByName(QStringLiteral("PARAM_PASSWORD")).SetValue(HashPassword(InitialAdministratorPassword()));
    insert.Execute();
}

} // namespace app
