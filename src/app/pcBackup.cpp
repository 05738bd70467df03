/*
 * Backs up and restores the database by checking names, permissions and files here and leaving the
 * copying to the backend's DatabaseAdmin. A caller first gets a target from a connection with
 * BackupTargetOf and hands it to BackupDatabase or RestoreDatabase. A restore reads the copy's
 * table list and version row through CheckBackupFile before it replaces anything, and that version
 * decides whether the restored database is upgraded afterwards. Failures travel as exceptions with
 * Spanish texts for the user.
 */
#include "app/pcBackup.h"

#include "app/appSchema.h"
#include "app/frmActualizatBDSteps.h"
#include "app/kxDlgAvancedUser.h"
#include "app/qzProperties.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace app {

namespace {

[[noreturn]] void Fail(const QString& message)
{
    throw EkxException(message);
}

void CheckName(const QString& name, const QString& what)
{
    if (!IsValidDatabaseName(name))
        Fail(QStringLiteral("El nombre de %1 \"%2\" no es válido: solo se admiten letras, dígitos y \"_\".").arg(what, name));
}

// The names that reach the client programs and statements.
void CheckNames(const TkxBackupTarget& target)
{
    // An SQLite database is named by a file, possibly with a path, so this rule does not fit it;
    // BackupTargetOf checks that name by itself.
    if (target.Backend != TkxBackend::PostgreSQL) return;
    CheckName(target.Database, QStringLiteral("la base de datos"));
    if (!target.Schema.isEmpty()) CheckName(target.Schema, QStringLiteral("el esquema"));
}

QString VersionText(const TkxBackupVersion& v)
{
    // Revision 0 is left out of the text: version 12 with revision 0 reads "12", with revision 3
    // it reads "12.3".
    return v.Revision == 0 ? QString::number(v.Version) : QStringLiteral("%1.%2").arg(v.Version).arg(v.Revision);
}

bool Older(const TkxBackupVersion& a, const TkxBackupVersion& b)
{
    // Pairs compare the version first and the revision only on a tie: 12.9 is older than 13.0,
    // 12.3 is older than 12.10, and equal versions are not older in either direction.
    return std::pair(a.Version, a.Revision) < std::pair(b.Version, b.Revision);
}

// The version row of the backup's _Properties: exactly one row, whose
// Version and Rev are whole numbers.
bool ReadVersionRow(const TkxBackupContents& contents, TkxBackupVersion& version)
{
    // Finds a column by name whatever its case, since a backend may fold the names it reports; -1
    // when it is absent.
    const auto column = [&](const char* name) {
        for (qsizetype i = 0; i < contents.Columns.size(); ++i)
            if (contents.Columns[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
        return qsizetype(-1);
    };
    const qsizetype v = column("Version"), r = column("Rev");
    if (v < 0 || r < 0 || contents.Rows.size() != 1) return false;
    bool okV = false, okR = false;
    // value() gives an empty cell when the row is shorter than the column list, and its conversion
    // then clears the flag, so a short row is refused instead of read out of range.
    version.Version = contents.Rows[0].value(v).toInt(&okV);
    version.Revision = contents.Rows[0].value(r).toInt(&okR);
    return okV && okR && version.Version > 0;
}

// A connection to the restored database, as the target names it.
std::unique_ptr<TkxConnection> ConnectTo(const TkxBackupTarget& target)
{
    auto c = std::make_unique<TkxConnection>();
    c->SetBackend(target.Backend);
    c->SetServer(target.Server);
    c->SetPort(target.Port);
    c->SetUserName(target.UserName);
    c->SetDatabase(target.Database);
    c->SetSchema(target.Schema);
    c->SetSslMode(target.SslMode);
    c->SetSslRootCert(target.SslRootCert);
    const QString password = target.Password;
    // The password is delivered when the connection asks for it, so the handler must be set before
    // Open. It holds its own copy, which lets the returned connection outlive the target.
    c->OnWillConnect = [password](QString& p) { p = password; };
    c->Open();
    return c;
}

} // namespace

TkxBackupTarget BackupTargetOf(TkxConnection& connection)
{
    // SQLite is checked here because CheckNames skips it. Only the last suffix is cut from a path:
    // "/datos/empresa.db" is checked as "empresa", while "/datos/copia.2.db" is checked as
    // "copia.2".
    if (connection.Backend() == TkxBackend::SQLite) {
        const QString name = connection.GetDatabase();
        // A bare name is a file of the database folder; a path is the file itself.
        CheckName(name.contains(u'/') ? QFileInfo(name).completeBaseName() : name, QStringLiteral("la base de datos"));
    }
    TkxBackupTarget t = connection.ConnectParams();
    // No name: libpq's default, as the connection itself uses it.
    if (t.Backend == TkxBackend::PostgreSQL && t.Database.isEmpty()) t.Database = qEnvironmentVariable("PGDATABASE");
    // Runs after the PGDATABASE default is filled in, so a name taken from the environment obeys
    // the same rule as a configured one.
    CheckNames(t);
    return t;
}

QString BackupCommandText(const TkxBackupTarget& target, const QString& fileName)
{
    if (target.Backend == TkxBackend::SQLite) return QStringLiteral("BACKUP %1 TO %2").arg(target.Database, fileName);
    QString what = target.Database;
    if (!target.Schema.isEmpty()) what += u'.' + target.Schema;
    return QStringLiteral("pg_dump %1 TO %2").arg(what, fileName);
}

void BackupDatabase(const TkxBackupTarget& target, const QString& fileName)
{
    // Comes first, so a user without the permission learns nothing about folders or files from the
    // later messages.
    RequireRestrictedAreaPermission();
    if (fileName.trimmed().isEmpty()) Fail(QStringLiteral("Falta el nombre del archivo de la copia."));
    // The folder must be there and take the file: no folder is made, and
    // the user reads why in Spanish rather than the system's own words.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo(folder).isDir())
        Fail(QStringLiteral("La carpeta %1 no existe: elija una carpeta existente para la copia de seguridad.")
                 .arg(QDir::toNativeSeparators(folder)));
    if (!QFileInfo(folder).isWritable())
        Fail(QStringLiteral("No se puede escribir en la carpeta %1: elija otra carpeta para la copia de seguridad.")
                 .arg(QDir::toNativeSeparators(folder)));
    // The target is a plain structure that a caller can fill or change after BackupTargetOf, so
    // its names are checked again before the driver gets them.
    CheckNames(target);
    DatabaseAdmin(target.Backend).Backup(target, fileName);
}

TkxBackupVersion CheckBackupFile(const TkxBackupTarget& target, const QString& fileName)
{
    if (!QFileInfo(fileName).isFile()) Fail(fileName + QStringLiteral(": Fichero Inexistente"));
    // Asks the driver for the copy's table names and the content of _Properties alone; the checks
    // below need nothing else from the file.
    const TkxBackupContents contents = DatabaseAdmin(target.Backend).ReadBackup(target, fileName, QStringLiteral("_Properties"));
    // A backup of this program holds every table of the administration.
    QStringList missing;
    // Goes through all the declared tables before failing, so that one message names everything
    // missing. Extra tables in the copy do not matter.
    for (const TkxTableDecl& t : AdministrationTables())
        if (!contents.Tables.contains(t.Name, Qt::CaseInsensitive)) missing << t.Name;
    if (!missing.isEmpty())
        Fail(QStringLiteral("%1: no es una copia de seguridad de este programa (le faltan las tablas %2).")
                 .arg(fileName, missing.join(QStringLiteral(", "))));
    TkxBackupVersion version;
    if (!ReadVersionRow(contents, version))
        Fail(QStringLiteral("%1: no es una copia de seguridad de este programa: le falta la fila de la versión de la base de datos "
                            "(_Properties).")
                 .arg(fileName));
    const TkxBackupVersion program{kDatabaseVersion, kDatabaseRevision};
    // Only a strictly newer copy is refused. For a program at 12.3, copies of 12.3 and 11.8 pass
    // and one of 12.4 fails.
    if (Older(program, version))
        Fail(QStringLiteral("%1: la copia es de la versión %2 de la base de datos, más nueva que la versión %3 de este programa: "
                            "restáurela con un programa de la versión %2 o posterior.")
                 .arg(fileName, VersionText(version), VersionText(program)));
    return version;
}

QString RestoreDatabase(const TkxBackupTarget& target, const QString& fileName, const TkxRestoreStep& step)
{
    RequireRestrictedAreaPermission();
    CheckNames(target);
    // Read before the replacement because both the administrator check and the later upgrade
    // depend on it; an unsuitable file raises here with the database still untouched.
    const TkxBackupVersion version = CheckBackupFile(target, fileName);
    const TkxBackupVersion program{kDatabaseVersion, kDatabaseRevision};
    const bool older = Older(version, program);
    // An older backup is upgraded after it is restored, which only an
    // administrator may do (as at start-up): refused before anything changes.
    if (older && Session().UserLoggedIn && !IsAdministrator())
        RaiseStop(QStringLiteral("La copia es de la versión %1 de la base de datos y habrá que actualizarla a la %2 después de "
                                 "restaurarla: No Tiene permisos para actualizar la BBDD. Contacte con el administrador")
                      .arg(VersionText(version), VersionText(program)));
    QStringList said;
    const QString put = DatabaseAdmin(target.Backend).Restore(target, fileName, step);
    if (!put.isEmpty()) said << put;
    if (older) {
        // The upgrade gets a way to open connections rather than a connection, because they must
        // reach the database as it is after the restore. The lambda refers to `target`, so it may
        // be used only while this call lasts.
        UpgradeDatabaseUnattended([&] { return ConnectTo(target); });
        said << QStringLiteral("La copia era de la versión %1 de la base de datos: se ha actualizado a la versión %2 de este programa.")
                    .arg(VersionText(version), VersionText(program));
    }
    // One line for each message; the result is empty when the driver had nothing to tell and no
    // upgrade was needed.
    return said.join(u'\n');
}

} // namespace app
