// The database script and the runner that creates a database from it and
// brings an existing one up to date.
//
// The script holds the creation batch of the current schema version and,
// after it, one batch per later revision. It is generated for each backend
// from the table declarations of every registered library (kxSchema.h,
// kxLibrary.h) and may be written to and read from an XML file:
//
//   <VavazDB>
//     <DB Version="30" Revision="0"><script>...</script></DB>
//     <DBRevision Version="31" Revision="0"><script>...</script></DBRevision>
//   </VavazDB>
//
// A batch is a list of statements separated by lines that hold only "GO".
//
// Creation makes the database (the driver's TkxDbAdmin: SQLite, the file;
// PostgreSQL, the database on the server), runs the creation batch, writes
// the version row, the administrators' group with its first user and the
// service user (with a new random password, dated, kept in this desktop's
// secret store), and imports
// the window designs and document formats of the program's data folder.
// Whatever fails, nothing half-made stays behind: the new database is
// removed again.
//
// An upgrade runs every revision newer than the database, ordered by its
// numbers (version, then revision), each in one transaction that also
// checks the version row it must leave: an upgrade interrupted at any point
// leaves the database at its last completed revision.
#pragma once

#include "framework/data/kxProgramFolder.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxTypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TkxConnection;
class TkxDialect;
struct TkxTableDecl;

namespace app {

// One later revision of the schema.
struct TkxScriptRevision {
    int Version = 0;
    int Revision = 0;
    QString Script;
};

// A database script as the file holds it.
struct TkxDatabaseScript {
    // The DB element's attributes, as written.
    QString VersionText, RevisionText;
    // True when a DB element holds a script: the creation batch.
    bool HasCreation = false;
    QString Creation;
    QList<TkxScriptRevision> Revisions; // in the file's order
};

// The statements of a batch: cut at every line that holds exactly "GO"
// (line ends "\r\n" or "\n"); pieces are kept as written, an empty piece
// after the last separator gives none.
QStringList SplitScriptBatch(const QString& batch);

// The revisions ordered by their numbers: version, then revision (30.10
// after 30.9, version 10 after 9).
QList<TkxScriptRevision> SortedRevisions(QList<TkxScriptRevision> revisions);

// The script of the declared tables for a backend: the creation batch
// (every table at `version`.`revision`) and, for each version from 1 to
// `version` in which tables or columns first appeared (TkxTableDecl /
// TkxColumnDecl::Version), a revision "version.0" that creates those tables,
// adds those columns and records its number in _Properties; a last revision
// at `version`.`revision` records those numbers when no other reaches them.
// The row triggers given come after the tables in the creation batch and at
// the end of the revision of their version (kxRowTriggers.h).
TkxDatabaseScript GenerateDatabaseScript(const TkxDialect& dialect, const QList<TkxTableDecl>& tables, int version,
                                         int revision, const QList<TkxRowTriggerDecl>& triggers = {});
// The same for every registered library's tables and row triggers at the
// version this program expects.
TkxDatabaseScript GenerateDatabaseScript(const TkxDialect& dialect);

// The script as the XML file holds it (UTF-8).
QByteArray DatabaseScriptXml(const TkxDatabaseScript& script);
// Reads a script file. A missing or unreadable file reads as a file
// without elements (false, nothing found); elements other than DB,
// DBRevision and script are ignored. True when a creation batch was found.
bool ReadDatabaseScript(const QString& fileName, TkxDatabaseScript& script);

// The folder of the program's data files (framework/data/kxProgramFolder.h).
using ::ProgramDataFolder;
using ::SetProgramDataFolder;

// Where the document formats of a new database come from: the program's
// document-formats import, installed by the library that holds it. Throws
// on failure. Unset: a new database gets no document formats.
using TkxFormatsImport = std::function<void(const QString& fileName, TkxConnection& connection)>;
void SetDocumentFormatsImport(TkxFormatsImport import);

// The service user's password for the database of that name: the one this
// desktop's secret store keeps for it (empty when it keeps none).
QString ServiceUserPasswordFor(const QString& databaseName);
// The name of the secret that keeps it.
QString ServiceUserSecretName(const QString& databaseName);
// Gives the database's service user a password of its own when it has none
// yet: a user made before databases had their own, whose password carries
// no date of change. The password this desktop keeps for the database is
// kept when it is the user's; otherwise a new random one is stored (hashed)
// and kept in this desktop's secret store. Gives the new password, to be
// shown once to the administrator; empty when nothing changed (no service
// user, a password of its own already, or another desktop just did it).
QString EnsureOwnServicePassword(TkxConnection& connection, const QString& databaseName);

// The progress window a run reports to (the status bar's, in the program);
// each part may be unset.
struct TkxScriptProgress {
    std::function<void()> Begin, End;
    std::function<void(const QString& text)> Task, Phase;
    std::function<void(int steps)> Count;
    std::function<void()> Step;
};

class TkxBDScript : public QObject {
public:
    explicit TkxBDScript(QObject* owner = nullptr);
    ~TkxBDScript() override;

    // The script file; empty: the script generated from the declarations
    // for the backend of the connection settings.
    QString FileName;
    // Lines of the upgrade's progress and errors; may be unset.
    std::function<void(const QString& line)> Log;
    // Makes a new connection on the program's database (default: a
    // TkxConnection of the connection settings, opened).
    std::function<std::unique_ptr<TkxConnection>()> Connect;
    // Asks what to do about a failed statement: mrAbort, mrRetry or
    // mrIgnore (default: the error box with those buttons).
    std::function<int(const QString& message)> AskOnError;
    // Called before each statement of a revision runs (1-based statement
    // number); lets a caller follow the run.
    std::function<void(const TkxScriptRevision& revision, int statement)> BeforeStatement;
    // Creation: task "Creando Base Datos", phases "Fase 1 de 3" to "Fase 3
    // de 3" (the batch under "Ejecutando Script Base Datos", one step per
    // statement; then "Cargando Formularios..."). Upgrade: task
    // "Actualizando Base Datos", phase "Fase i de n" per revision, its task
    // "Actualizando a Versión: ..." and one step per statement.
    TkxScriptProgress Progress;

    // The script: read from FileName, or generated for the backend.
    bool LoadScript(TkxDatabaseScript& script, TkxBackend backend) const;
    // The DB element's Version and Revision texts; true when the script
    // holds a creation batch.
    bool ReadScriptHeader(QString& version, QString& revision) const;

    // Creates the database `name` of the connection settings' backend and
    // server (SQLite: the file "<name>.db" in `folder`, or in the database
    // folder when empty; PostgreSQL: the database on the server), runs the
    // creation and imports the designs and formats of the program's data
    // folder. On any failure the error is shown, the new database removed,
    // and the result is false. The service user's new password is in
    // NewServicePassword() afterwards.
    bool CreateDatabase(const QString& name, const QString& folder = QString());
    // The creation batch, the version row and the users on an open
    // connection to a new, empty database: false (after the error box) when
    // a statement was aborted or the version row or the administrator is
    // missing at the end.
    bool RunCreationScript(TkxConnection& connection);
    const QString& NewServicePassword() const { return m_servicePassword; }

    // Applies every revision newer than the database, in the order of their
    // numbers; false when one fails (those before it stay applied).
    bool UpgradeDatabase();
    // Runs one revision's batch in one transaction that also checks that it
    // leaves the version row at its own numbers; false, rolled back, when a
    // statement fails or the version row is not the revision's.
    bool RunRevision(TkxConnection& connection, const TkxScriptRevision& revision);

private:
    void AddLog(const QString& line) const;
    std::unique_ptr<TkxConnection> NewConnection() const;
    int Ask(const QString& message) const;

    QString m_servicePassword;
};

// Messages of the runner.
extern const QString kUpgradeStart;    // "Iniciando Actualización..."
extern const QString kUpgradeSuccess;  // "Proceso Finalizado Correctamente."
extern const QString kUpgradeFailure;  // "*** Proceso Finalizado INCORRECTAMENTE *****"

} // namespace app
