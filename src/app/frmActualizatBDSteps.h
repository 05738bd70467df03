// What the database upgrade wizard (app/ui/frmActualizatBD.h) does after the
// revisions have run, kept apart from its window: when the major version
// changed, the views are rebuilt, the stored window designs are saved to a
// file of the old version and the designs of the windows that changed are
// reset; databases from before version 26 get their stored passwords
// hashed. And the whole upgrade without windows, for a restored backup of
// an older version.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TkxConnection;

namespace app {

// The windows whose designs are reset after an upgrade from a version
// before 25, and those reset after one from before 26.
QStringList DesignsResetBefore25();
QStringList DesignsResetBefore26();

// The file the stored designs of the old version are saved to:
// "<folder>/OLD/VavazModules_Ver7.<oldVersion>.xml".
QString OldDesignsFile(const QString& folder, int oldVersion);

// Rebuilds every view of the database on the connection; installed by the
// recalculation utility's library. Unset: nothing to rebuild.
using TkxRegenerateViews = std::function<void(TkxConnection& connection)>;
void SetRegenerateViews(TkxRegenerateViews regenerate);

// Stores as hashes the passwords that the users' table still holds as
// written (from databases before version 26). Raises EkxException "Error al
// encriptar contraseñas (Size=12)" and changes nothing when the Password
// column is still 12 characters wide.
void EncryptUserPasswords(TkxConnection& connection);

// The steps after an upgrade from oldVersion to newVersion; nothing when the
// version number is the same (a change of revision alone): the views
// rebuilt, every stored design saved to OldDesignsFile(oldDesignsFolder,
// oldVersion), the designs of the changed windows imported again from
// designsFile (when it exists) and, from before 26, the passwords hashed.
// `task` hears the step under way. Errors propagate and end the steps there.
void RunPostUpgradeSteps(TkxConnection& connection, int oldVersion, int newVersion, const QString& oldDesignsFolder,
                         const QString& designsFile, const std::function<void(const QString& task)>& task);

// Where an upgrade finds its files: the database script beside the program
// ("DedadIVOREVizari.xml" of ProgramDataFolder; empty when there is none,
// and the script of the table declarations serves), the folder the old
// designs are saved to and the file of the program's designs.
QString UpgradeScriptFile();
QString DefaultOldDesignsFolder();
QString DefaultDesignsFile();

// Brings the database up to this program's version without windows, as the
// start-up and its upgrade wizard do: the missing tables of the registered
// libraries (InitializeDatabase), the revisions newer than the database
// (TkxBDScript, on connections that `connect` makes; a failed statement
// aborts) and the steps after them. Raises EkxException with the upgrade's
// log when a revision fails (those before it stay applied).
void UpgradeDatabaseUnattended(const std::function<std::unique_ptr<TkxConnection>()>& connect);

} // namespace app
