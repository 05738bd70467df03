// Backup and restore of the program's database, on the drivers' work on
// whole databases (TkxDbAdmin, kxDriver.h). Both need the restricted-area
// permission that their windows ask for. A backup is written whole or not
// at all. A restore first recognises the file as a backup of this program
// (its version row and the administration's tables) from this version of
// the program or an older one, replaces the database so that it is never
// lost whatever moment the process dies at, refuses while other sessions use
// the database, and brings an older backup up to this version as the
// start-up does.
#pragma once

#include "framework/data/kxDriver.h"

#include <QString>

class TkxConnection;

namespace app {

// The database a backup reads or a restore replaces: SQLite, the database
// file; PostgreSQL, the database's name and the program's schema (empty:
// the whole database), with the server, the user and the password handed
// to the client programs in their environment, nowhere else.
using TkxBackupTarget = TkxConnectParams;

// The target of a connection's database, with the password the connection
// would connect with (the settings' one, or its OnWillConnect handler's).
// Raises EkxException when the database or schema name is not a valid
// database name (IsValidDatabaseName: letters, digits and "_").
TkxBackupTarget BackupTargetOf(TkxConnection& connection);

// The statement-like description of a backup, for its error message.
QString BackupCommandText(const TkxBackupTarget& target, const QString& fileName);

// Writes the backup to the file (replacing it only when the copy is
// complete; the file is readable by the user only). Raises EStop when the
// logged-in user lacks the restricted-area permission, before anything is
// read; EkxException naming the file and the reason on failure, with no
// file left behind.
void BackupDatabase(const TkxBackupTarget& target, const QString& fileName);

// The database version a backup holds.
struct TkxBackupVersion {
    int Version = 0;
    int Revision = 0;
};

// Raises EkxException, naming the file, when it is not a backup of this
// program for the target's backend (not a database file or dump of it,
// damaged or cut short, without the administration's tables or without
// its one version row) or when it comes from a newer version of the
// program (naming both versions). Gives the backup's version.
TkxBackupVersion CheckBackupFile(const TkxBackupTarget& target, const QString& fileName);

// Checks the file, then replaces the target's database by the backup's
// (TkxDbAdmin::Restore: first putting back what an interrupted restore
// left, refusing while other sessions use the database, naming them). A
// backup of an older version is then brought up to this program's version
// as at start-up (the registered libraries' tables, the script's revisions
// and the steps after them). Every connection of this program to the
// database must be closed first. Raises EStop when the logged-in user lacks
// the restricted-area permission, before the file is read. Gives what the
// user should be told besides the success: what was put back, the upgrade
// (empty when nothing). `step` hears each step of the replacement.
QString RestoreDatabase(const TkxBackupTarget& target, const QString& fileName, const TkxRestoreStep& step = {});

} // namespace app
