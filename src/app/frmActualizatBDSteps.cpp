/*
 * Carries a database over to a new major version once the script's revisions are applied.
 * RunPostUpgradeSteps rebuilds the views, exports the stored designs before it resets some of
 * them, and hashes passwords still kept as written. UpgradeDatabaseUnattended puts the table
 * creation and the script run before these steps and compares the version read before the run with
 * the one read after it. The view rebuild is a process-wide callback: until SetRegenerateViews
 * installs one, that step does nothing.
 */
#include "app/frmActualizatBDSteps.h"

#include "app/appSchema.h"
#include "app/kxBDScript.h"
#include "app/qzProperties.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxPasswordHash.h"
#include "framework/data/kxResetearModulos.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

namespace {

// A local static is built on first use, so SetRegenerateViews can be called at any point of
// start-up, whatever the order of the other static objects.
TkxRegenerateViews& RegenerateViews()
{
    static TkxRegenerateViews regenerate;
    return regenerate;
}

} // namespace

QStringList DesignsResetBefore25()
{
    return {QStringLiteral("TqzZEV561"),  QStringLiteral("TqzZEV565"),   QStringLiteral("TqzZEV568"),
            QStringLiteral("TqzZEV568L"), QStringLiteral("TqzZEV568SF"), QStringLiteral("TqzZEV568SC"),
            QStringLiteral("TqzZEV568RF"), QStringLiteral("TqzZEV568RC"), QStringLiteral("TqzZEV511"),
            QStringLiteral("TqzCA003"),   QStringLiteral("TqzCA640"),    QStringLiteral("TqzCA340"),
            QStringLiteral("TqzCA601"),   QStringLiteral("TqzCA401"),    QStringLiteral("TqzVE005"),
            QStringLiteral("TqzPR356")};
}

QStringList DesignsResetBefore26()
{
    return {QStringLiteral("TqzVE002"), QStringLiteral("TqzCRM001")};
}

QString OldDesignsFile(const QString& folder, int oldVersion)
{
    return QDir(folder).filePath(QStringLiteral("OLD/VavazModules_Ver7.%1.xml").arg(oldVersion));
}

void SetRegenerateViews(TkxRegenerateViews regenerate)
{
    RegenerateViews() = std::move(regenerate);
}

// The rows are read into a list and updated only after the query is closed, so no cursor is open
// on Usuarios while it changes.
void EncryptUserPasswords(TkxConnection& connection)
{
    if (DeclaredColumnSize(connection, QStringLiteral("Usuarios"), QStringLiteral("Password")) == 12)
        throw EkxException(QStringLiteral("Error al encriptar contraseñas (Size=12)"));
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT ID, Password FROM Usuarios"));
    q.Open();
    QList<std::pair<int, QString>> pending;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString stored = q.FieldByName(QStringLiteral("Password"))->AsString();
        // Empty passwords stay empty, and values already hashed are skipped: a second run must not
        // hash a hash, or the user's password would no longer match.
        if (!stored.isEmpty() && !IsPasswordHash(stored)) pending << std::pair(q.FieldByName(QStringLiteral("ID"))->AsInteger(), stored);
    }
    q.Close();
    // One transaction for all the users: a failure leaves every password as it was.
    RunInTransaction(connection, [&] {
        for (const auto& [id, stored] : pending) {
            TkxDBCommand update;
            update.SetConnection(&connection);
            update.SetCommandText(QStringLiteral("UPDATE Usuarios SET Password = :PARAM_PASSWORD WHERE ID = :PARAM_ID"));
            update.ParamByName(QStringLiteral("PARAM_PASSWORD")).SetValue(HashPassword(stored));
            update.ParamByName(QStringLiteral("PARAM_ID")).SetValue(id);
            update.Execute();
        }
    });
}

void RunPostUpgradeSteps(TkxConnection& connection, int oldVersion, int newVersion, const QString& oldDesignsFolder,
                         const QString& designsFile, const std::function<void(const QString& task)>& task)
{
    if (newVersion == oldVersion) return;
    auto say = [&](const QString& text) {
        if (task) task(text);
    };
    say(QStringLiteral("Regenerando Vistas..."));
    if (RegenerateViews()) RegenerateViews()(connection);
    const QString file = OldDesignsFile(oldDesignsFolder, oldVersion);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw EkxException(QStringLiteral("No se puede crear la carpeta ") + QFileInfo(file).absolutePath());
    // Saved before the resets below, so the file holds the designs as the old version had them.
    TkxModulesXML().ExportAll(file, &connection);
    say(QStringLiteral("Importando Nuevos Diseños de Modulos..."));
    // Without the program's design file there is nothing to reset them to.
    const bool designs = QFileInfo::exists(designsFile);
    TResetearModulos reset;
    reset.SetConnection(&connection);
    reset.SetFileName(designsFile);
    // The limits add up: from version 24 both lists are reset, from 25 only the second one
    // together with the passwords, from 26 on neither.
    if (oldVersion < 25 && designs)
        for (const QString& c : DesignsResetBefore25()) reset.ResetModule(c);
    if (oldVersion < 26) {
        EncryptUserPasswords(connection);
        if (designs)
            for (const QString& c : DesignsResetBefore26()) reset.ResetModule(c);
    }
}

QString UpgradeScriptFile()
{
    const QString file = QDir(ProgramDataFolder()).filePath(QStringLiteral("DedadIVOREVizari.xml"));
    return QFileInfo::exists(file) ? file : QString();
}

QString DefaultOldDesignsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString DefaultDesignsFile()
{
    return QDir(ProgramDataFolder()).filePath(QStringLiteral("VavazModules.xml"));
}

void UpgradeDatabaseUnattended(const std::function<std::unique_ptr<TkxConnection>()>& connect)
{
    std::unique_ptr<TkxConnection> connection = connect();
    InitializeDatabase(*connection);
    int oldVersion = 0, oldRevision = 0;
    ReadVersion(*connection, oldVersion, oldRevision);
    TkxBDScript script;
    script.FileName = UpgradeScriptFile();
    script.Connect = connect;
    QStringList log;
    script.Log = [&](const QString& line) { log << line; };
    // Nobody is there to answer, so a failed statement aborts its revision and with it the
    // upgrade.
    script.AskOnError = [](const QString&) { return mrAbort; };
    if (!script.UpgradeDatabase())
        throw EkxException(QStringLiteral("No se ha podido actualizar la base de datos:\n") + log.join(u'\n'));
    int version = 0, revision = 0;
    // Read again because the script may have raised the version. With 25 before and 26 after, the
    // steps run; with 26 and 26 they return at once.
    ReadVersion(*connection, version, revision);
    RunPostUpgradeSteps(*connection, oldVersion, version, DefaultOldDesignsFolder(), DefaultDesignsFile(), {});
}

} // namespace app
