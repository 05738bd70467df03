/*
 * Stores a connection profile in a registry kept under a temporary configuration folder, loads it,
 * and follows its values into DBSettings and from there into a newly built TkxConnection. Loading
 * a second profile that nobody wrote shows what a load leaves when the keys are absent.
 * DBSettings, Session and XDG_CONFIG_HOME belong to the whole process, so they are saved first and
 * put back when the test ends.
 */
#include "app/qzProfile.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "support/kxTestSecrets.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace app;

// The profile carries the connect time-out (10 s unless set) and the
// server verification; without them libpq's own settings apply.
TEST(ProfileTest, ConnectTimeOutAndServerVerificationComeFromTheProfile)
{
    TkxTestSecretStore secrets;
    QTemporaryDir config;
    // Null means the variable was not set at all, so the restore unsets it instead of writing an
    // empty value.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const TkxConnectionSettings savedSettings = DBSettings();
    const TkxSession savedSession = Session();
    struct Restore {
        std::function<void()> Run;
        // Declared after config, so it runs first: the variable points elsewhere again before the
        // folder is removed.
        ~Restore() { Run(); }
    } restore{[&] {
        DBSettings() = savedSettings;
        Session() = savedSession;
        if (savedConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", savedConfig);
    }};

    {
        TkxApplicationRegistry reg(ProfileKeyOf(QStringLiteral("Oficina")));
        reg.WriteString(QStringLiteral("Backend"), QStringLiteral("postgresql"));
        reg.WriteString(QStringLiteral("ServerName"), QStringLiteral("servidor.oficina"));
        reg.WriteInteger(QStringLiteral("ConnectTimeout"), 4);
        reg.WriteString(QStringLiteral("SslMode"), QStringLiteral("verify-full"));
        reg.WriteString(QStringLiteral("SslRootCert"), QStringLiteral("/etc/oficina/raiz.crt"));
    }
    LoadDatabaseProfile(QStringLiteral("Oficina"));
    EXPECT_EQ(DBSettings().Backend, TkxBackend::PostgreSQL);
    EXPECT_EQ(DBSettings().ConnectTimeout, 4);
    EXPECT_EQ(DBSettings().SslMode, QStringLiteral("verify-full"));
    EXPECT_EQ(DBSettings().SslRootCert, QStringLiteral("/etc/oficina/raiz.crt"));
    // The connection is never opened, so the server named in the profile need not exist.
    TkxConnection c;
    EXPECT_EQ(c.ConnectTimeout(), 4);
    EXPECT_EQ(c.SslMode(), QStringLiteral("verify-full"));
    EXPECT_EQ(c.SslRootCert(), QStringLiteral("/etc/oficina/raiz.crt"));

    // The 4 seconds and the certificate of the first profile must not survive this load.
    LoadDatabaseProfile(QStringLiteral("Otra"));
    EXPECT_EQ(DBSettings().ConnectTimeout, 10);
    EXPECT_TRUE(DBSettings().SslMode.isEmpty());
    EXPECT_TRUE(DBSettings().SslRootCert.isEmpty());
}
