// The rules of the program's start that need no window: the command line,
// the version check, the company rights and choice at login, the changes a
// company makes to the module catalogue, and the question whether a module
// may be offered.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TkxConnection;
class TkxModule;
class TkxModulesCollection;

namespace masters {
struct TqzRegistroEmpresaActiva;
}
namespace products {
struct TProductsOptions;
}

namespace app {

// ------------------------------------------------------------ command line

struct TCommandLine {
    // The database profile: the last parameter that does not begin with
    // "/" (empty: the default profile).
    QString Profile;
    // A parameter beginning with "/S" in any letter case.
    bool ServiceMode = false;
};
// Reads the parameters (without the program's name).
TCommandLine ParseCommandLine(const QStringList& parameters);

// ------------------------------------------------------------ version

// "La versión de la aplicación no coincide con la de la Base de Datos. ..."
QString VersionMismatchQuestion(int version, int rev);
// Returns once the database holds the version the program expects. On a
// mismatch (older or newer) asks whether to update: No raises EStop "Para
// poder trabajar con esta versión de la aplicación, previamente deberá
// actualizar la Base de Datos"; Yes from a user outside the administrators'
// group raises EStop "No Tiene permisos para actualizar la BBDD. Contacte
// con el administrador"; otherwise `update` runs and the version is read
// again.
void CheckDatabaseVersion(TkxConnection& connection, const std::function<void()>& update);

// ------------------------------------------------------------ companies

// The first company (by number) for which no group at all has a denial
// row; -1 when there is none.
int FirstAllowedCompany(TkxConnection& connection);
// A new database has no company: it gets company 1 "EMPRESA 1", the first
// company the creation of a database proposes. Nothing when one exists.
void EnsureFirstCompany(TkxConnection& connection);
// True when the database holds at least one company.
bool HasCompany(TkxConnection& connection);
// The company the login opens: `active` when the user's group may open
// it, else the first allowed one (-1: none).
int CompanyToOpen(TkxConnection& connection, int active);

// ------------------------------------------------------------ basic tables

// Where the basic tables' load tells what it does; each part may be unset.
struct TPredefinedDataProgress {
    std::function<void(const QString& text)> Task;
    std::function<void()> Step;
};

// Fills a new database with the basic tables, from the files of the
// program's data folder (ProgramDataFolder): the accounting report models
// and entry models, the countries ("ZEV/Paises.txt"), the banks' BIC codes
// ("ZEV/BIC.txt") and the postcodes ("ZEV/CodigosPostales.txt"). The audit
// of data changes is off for the duration (restored even on failure). Each
// step runs on its own: one that fails shows a warning ("No ha sido posible
// cargar la tabla de Paises", two line breaks and the error) and the next
// step runs. A file of banks without a bank is not an error: the warning
// says the table stays empty.
void LoadPredefinedData(TkxConnection& connection, const TPredefinedDataProgress& progress = {});

// ------------------------------------------------------------ catalogue

// The catalogue's changes for the open company: the workshop's first
// sub-area reads "Vehículos" (OTTipo 1) or "Máquinas"; with the products
// option ControlarProductosFitosanitarios on, PV032 and VE032 become
// visible (nothing hides them again).
void ApplyCompanyMenu(TkxModulesCollection& catalogue, TkxModule* workshopEntry,
                      const masters::TqzRegistroEmpresaActiva& company, const products::TProductsOptions& products);
// False when the catalogue has the code and the user may not run it (no
// access, or restricted without the restricted-area permission).
bool IsModuleEnabled(const TkxModulesCollection& catalogue, const QString& code);

// "No hay ninguna empresa activa.  Pulsar Ctrl+A para seleccionar una empresa"
extern const QString kNoActiveCompany;

} // namespace app

namespace app {

// The database server's description as its driver gives it: "SQLite
// <version>" or PostgreSQL's version() text.
QString ServerVersionText(TkxConnection& connection);

} // namespace app
