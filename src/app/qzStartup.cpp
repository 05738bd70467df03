/*
 * Holds the steps that take the program from its command line to an open company. The database
 * version is compared first and upgraded through a callback if the user agrees; a new database can
 * then be given a first company and its predefined data. CompanyToOpen picks the company, and
 * ApplyCompanyMenu adapts the menu catalogue to it. IsModuleEnabled answers from that same
 * catalogue, combined with the session's rights.
 */
#include "app/qzStartup.h"

#include "app/dmUsuarios.h"
#include "app/kxBDScript.h"
#include "app/qzProperties.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProgramFolder.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliaresBancos.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/pcNuevaEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"

#include <QDir>

namespace app {

const QString kNoActiveCompany =
    QStringLiteral("No hay ninguna empresa activa.  Pulsar Ctrl+A para seleccionar una empresa");

// A parameter without a slash is the profile, and the last one wins. Only the first two characters
// of a switch count, in either case, so "/s" and "/Service" both turn on service mode; other
// switches are ignored. For example, "Tienda /s" gives the profile "Tienda" in service mode.
TCommandLine ParseCommandLine(const QStringList& parameters)
{
    TCommandLine line;
    for (const QString& p : parameters) {
        if (!p.startsWith(u'/')) line.Profile = p;
        else if (p.left(2).compare(QLatin1String("/S"), Qt::CaseInsensitive) == 0) line.ServiceMode = true;
    }
    return line;
}

QString VersionMismatchQuestion(int version, int rev)
{
    return QStringLiteral("La versión de la aplicación no coincide con la de la Base de Datos. Versión Aplicación: %1.%2"
                          " Versión BD: %3.%4 ¿Desea Actualizar la Base de Datos?")
        .arg(kDatabaseVersion)
        .arg(kDatabaseRevision)
        .arg(version)
        .arg(rev);
}

// Returns only when version and revision both match exactly, so a newer database is questioned
// just like an older one, and an empty _Properties counts as 0.0. After an update the loop reads
// the version again instead of assuming success. The code relies on RaiseStop not returning:
// otherwise a refusal would run on to the update.
void CheckDatabaseVersion(TkxConnection& connection, const std::function<void()>& update)
{
    for (;;) {
        int version = 0, rev = 0;
        ReadVersion(connection, version, rev);
        if (version == kDatabaseVersion && rev == kDatabaseRevision) return;
        if (!ConfirmYesNo(VersionMismatchQuestion(version, rev), QString(), 1))
            RaiseStop(QStringLiteral("Para poder trabajar con esta versión de la aplicación, previamente deberá actualizar la Base de Datos"));
        if (!IsAdministrator())
            RaiseStop(QStringLiteral("No Tiene permisos para actualizar la BBDD. Contacte con el administrador"));
        update();
    }
}

// The left join leaves Grupo null for a company with no row in UsuariosGruposEmpresa, so this
// finds the lowest ID not tied to a group. If company 1 has a group and company 2 has none, the
// result is 2; with no match it is -1.
int FirstAllowedCompany(TkxConnection& connection)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQL({QStringLiteral("SELECT Empresa.ID"), QStringLiteral("FROM Empresa "),
              QStringLiteral("LEFT JOIN UsuariosGruposEmpresa ON Empresa.ID = UsuariosGruposEmpresa.Empresa"),
              QStringLiteral("WHERE  UsuariosGruposEmpresa.Grupo is NULL"),
              QStringLiteral("ORDER BY Empresa.ID") + connection.Dialect().Limit(1)});
    q.Open();
    return q.IsEmpty() ? -1 : q.Fields()[0]->AsInteger();
}

bool HasCompany(TkxConnection& connection)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT ID FROM Empresa"));
    q.SetMaxRecords(1);
    q.Open();
    return !q.IsEmpty();
}

void EnsureFirstCompany(TkxConnection& connection)
{
    // The test and the insert share one transaction. Any existing company, whatever its ID, makes
    // this do nothing, so it can be called again.
    RunInTransaction(connection, [&] {
        if (HasCompany(connection)) return;
        connection.ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'EMPRESA 1')"));
    });
}

namespace {

// The accounting report models and entry models come with the accounting
// library's import of models (masters::NewDatabaseSteps); a program without
// it says so.
void RunModelsStep(const std::function<void(TkxConnection&)>& step, TkxConnection& connection)
{
    // Calling an empty std::function would throw bad_function_call, whose text tells the user
    // nothing; this message ends up in the warning that the caller shows.
    if (!step) throw EkxException(QStringLiteral("Esta versión del programa no importa modelos contables"));
    step(connection);
}

QString DataFile(const QString& name)
{
    return ProgramZEVFile(name);
}

} // namespace

void LoadPredefinedData(TkxConnection& connection, const TPredefinedDataProgress& progress)
{
    // Auditing is off while the tables are filled. The destructor puts the earlier setting back on
    // every way out, including an exception thrown by a progress callback, which runs outside the
    // guarded blocks.
    struct AuditOff {
        bool saved = Session().AuditDataChanges;
        AuditOff() { Session().AuditDataChanges = false; }
        ~AuditOff() { Session().AuditDataChanges = saved; }
    } auditOff;
    const auto task = [&](const QString& text) {
        if (progress.Task) progress.Task(text);
    };
    const auto step = [&] {
        if (progress.Step) progress.Step();
    };
    // Turns a failed import into a warning, so that one missing file or model step does not keep
    // the later tables from loading.
    const auto guarded = [](const QString& failure, const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& e) {
            ShowWarning(failure + QStringLiteral("\r\n\r\n") + KxExceptionMessage(e));
        }
    };
    task(QStringLiteral("Cargando Informes Contables"));
    step();
    const masters::TNewDatabaseSteps& models = masters::NewDatabaseSteps();
    guarded(QStringLiteral("No ha sido posible cargar los Modelos de Informes Contables Predefinidos"),
            [&] { RunModelsStep(models.ReportModels, connection); });
    task(QStringLiteral("Cargando Modelos Asientos"));
    step();
    guarded(QStringLiteral("No ha sido posible cargar los Modelos de Asiento Contables Predefinidos"),
            [&] { RunModelsStep(models.EntryModels, connection); });
    task(QStringLiteral("Cargando Tabla de Paises"));
    step();
    guarded(QStringLiteral("No ha sido posible cargar la tabla de Paises"),
            [&] { masters::ImportPaises(connection, DataFile(QStringLiteral("Paises.txt"))); });
    step();
    // The program ships no bank list (its file is empty): nothing the user
    // must act on, so no warning; the banks come as the user types them.
    guarded(QStringLiteral("No ha sido posible cargar la tabla de Bancos BIC"),
            [&] { masters::ImportBancosBIC(connection, DataFile(QStringLiteral("BIC.txt"))); });
    step();
    guarded(QStringLiteral("No ha sido posible cargar la tabla de Codigos Postales"),
            [&] { masters::ImportCodigosPostales(connection, DataFile(QStringLiteral("CodigosPostales.txt"))); });
}

// The remembered company is kept only if it is positive and may be opened. The fallback can still
// be -1, so the caller must handle having no company.
int CompanyToOpen(TkxConnection& connection, int active)
{
    if (active > 0 && CanOpenCompany(connection, active)) return active;
    return FirstAllowedCompany(connection);
}

// Must run once the company's settings are known. A null workshopEntry skips the caption;
// otherwise OTTipo 1 gives "Vehículos" and any other value "Máquinas". When the product option is
// off, Visible is left as it was.
void ApplyCompanyMenu(TkxModulesCollection& catalogue, TkxModule* workshopEntry,
                      const masters::TqzRegistroEmpresaActiva& company, const products::TProductsOptions& products)
{
    if (workshopEntry)
        workshopEntry->Caption = (company.OTTipo == 1 ? QStringLiteral("Vehículo") : QStringLiteral("Máquina")) + u's';
    if (products.ControlarProductosFitosanitarios)
        for (int i = 0; i < catalogue.Count(); ++i) {
            TkxModule* m = catalogue[i];
            if (m->Code == QLatin1String("PV032") || m->Code == QLatin1String("VE032")) m->Visible = 1;
        }
}

bool IsModuleEnabled(const TkxModulesCollection& catalogue, const QString& code)
{
    const TkxModule* m = catalogue.Find(code);
    // A code that is not in the catalogue has no access row to restrict it, so it counts as
    // enabled. A listed module needs a nonzero Access and, if Restricted, the user's
    // restricted-area right as well; Visible plays no part.
    if (!m) return true;
    return m->Access != 0 && (m->Restricted == 0 || Session().UserRestrictedAreaAccess);
}

} // namespace app

namespace app {

QString ServerVersionText(TkxConnection& connection)
{
    return connection.Driver().ServerVersion();
}

} // namespace app
