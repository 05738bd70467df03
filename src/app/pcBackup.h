// Backup and restore of the program's database. SQLite: the engine's online
// backup, a consistent copy of the file while other connections write, and
// the copy written back into the file. PostgreSQL: pg_dump and pg_restore,
// run with argument lists and the password in their environment only.
// A restore first checks that the file is a backup of this program.
#pragma once

#include "framework/data/kxDriver.h"

#include <QString>
#include <QStringList>

class TkxConnection;

namespace app {

// The database a backup reads or a restore replaces.
struct TkxBackupTarget {
    TkxBackend Backend = TkxBackend::SQLite;
    // SQLite: the database file. PostgreSQL: the database's name.
    QString Database;
    // PostgreSQL: the program's schema; empty: the whole database.
    QString Schema;
    QString Server;
    int Port = 0;
    QString UserName;
    QString Password; // handed to the tools in their environment, nowhere else
    QString SslMode;
    QString SslRootCert;
};

// The target of a connection's database, with the password the connection
// would connect with (the settings' one, or its OnWillConnect handler's).
// Raises EkxException when the database or schema name is not a valid
// database name (IsValidDatabaseName: letters, digits and "_").
TkxBackupTarget BackupTargetOf(TkxConnection& connection);

// Folder of the PostgreSQL client programs (pg_dump, pg_restore); empty: the
// search path.
QString& PgToolsFolder();

// The statement-like description of a backup, for its error message.
QString BackupCommandText(const TkxBackupTarget& target, const QString& fileName);

// Writes the backup to the file (replacing it only when the copy is
// complete; the file is readable by the user only). Raises EkxException with
// the engine's or the tool's message on failure.
void BackupDatabase(const TkxBackupTarget& target, const QString& fileName);

// Raises EkxException when the file is not a backup of this program for the
// target's backend: not a database file or dump of it, damaged, or without
// the program's version table.
void CheckBackupFile(const TkxBackupTarget& target, const QString& fileName);

// Checks the file, then replaces the target's database by the backup's. The
// replacement is whole or nothing: a failure leaves the database as it was.
// Every connection of this program to the database must be closed first;
// other users' connections make the restore fail.
void RestoreDatabase(const TkxBackupTarget& target, const QString& fileName);

} // namespace app
