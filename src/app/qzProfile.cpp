#include "app/qzProfile.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"

namespace app {

void LoadDatabaseProfile(const QString& profile)
{
    TkxSession& s = Session();
    s.ProfileName = profile;
    s.ProfileRegistryKey = ProfileKeyOf(profile);
    TkxApplicationRegistry reg(s.ProfileRegistryKey);

    TkxConnectionSettings& db = DBSettings();
    const QString backend = reg.ReadString(QStringLiteral("Backend"), QStringLiteral("sqlite"));
    db.Backend = backend.compare(QStringLiteral("postgresql"), Qt::CaseInsensitive) == 0 ? TkxBackend::PostgreSQL
                                                                                          : TkxBackend::SQLite;
    db.ServerName = reg.ReadString(QStringLiteral("ServerName"));
    db.Port = reg.ReadIntegerInRange(QStringLiteral("Port"), 0, 65535, 0);
    db.UserName = reg.ReadString(QStringLiteral("DabaBaseUserID"));
    db.DatabaseName = reg.ReadString(QStringLiteral("Database"), QStringLiteral("VAVAZ"));
    // PostgreSQL: how long to wait for the server, and whether it must show
    // a certificate the office's root certificate verifies ("verify-full").
    // Empty ssl settings leave libpq's environment and service file in charge.
    db.ConnectTimeout = reg.ReadIntegerInRange(QStringLiteral("ConnectTimeout"), 0, 3600, DefaultConnectTimeout);
    db.SslMode = reg.ReadString(QStringLiteral("SslMode"));
    db.SslRootCert = reg.ReadString(QStringLiteral("SslRootCert"));
    // The password is never kept in the settings: the password store has it.
    db.Password = LoadDatabasePassword(profile);
    db.ApplicationName = QStringLiteral("ZEV sql - ") + (profile.isEmpty() ? QStringLiteral("Default") : profile);

    s.CurrentCompany = reg.ReadInteger(QStringLiteral("EmpresaActiva"), 1);
    s.CurrentUserLogin = reg.ReadString(QStringLiteral("UsuarioActivo"), QStringLiteral("Admin"));
}

} // namespace app
