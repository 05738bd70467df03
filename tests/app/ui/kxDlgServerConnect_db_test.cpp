// The server dialog opened without a server name finds the test server
// through libpq's environment (PGHOST, PGPORT) and selects the system's
// authentication. The system-information dialog shows the version of the
// server of the profile's settings.
#include "app/ui/kxAbout.h"
#include "app/ui/kxDlgServerConnect.h"

#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace app;

namespace {

TEST(ServerDialogProbe, FindsTheLocalTestServer)
{
    if (KxTestBackend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "a PostgreSQL server only";
    const QString host = qEnvironmentVariable("PGHOST");
    TfrmServerConnect dialog;
    dialog.SetBackend(TkxBackend::PostgreSQL);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.Server().isEmpty());
    if (!host.isEmpty()) {
        // "localhost" is tried first; the test server may listen on a socket only.
        EXPECT_TRUE(dialog.Server() == host || dialog.Server() == QStringLiteral("localhost"))
            << dialog.Server().toStdString();
    }
    EXPECT_TRUE(dialog.IntegratedButton()->isChecked());
}

TEST(SystemInfo, ShowsTheVersionTheServerReportsAndAnErrorInsteadWhenItCannotConnect)
{
    TkxTestDatabase db;
    const TkxConnectionSettings saved = DBSettings();
    KxPointSettingsAtTestDatabase(db);
    const TkxConnectParams& p = db.Params();
    // The server's own answer, asked in its own SQL.
    auto conn = KxConnectTestDatabase(db);
    const bool pg = p.Backend == TkxBackend::PostgreSQL;
    const QStringList rows = KxQueryRows(*conn, pg ? QStringLiteral("SELECT version()")
                                                    : QStringLiteral("SELECT sqlite_version()"));
    ASSERT_EQ(rows.size(), 1);
    const QString expected = pg ? rows.first() : QStringLiteral("SQLite ") + rows.first();
    {
        TkxSystemInfoForm info;
        EXPECT_EQ(info.windowTitle(), QStringLiteral("Información del Sistema"));
        EXPECT_EQ(info.ServerText().toStdString(), expected.toStdString());
    }
    if (pg) {
        // A server that does not answer: the error text stands in the field.
        DBSettings().ServerName = QStringLiteral("/nonexistent-socket-folder");
        DBSettings().ConnectTimeout = 2;
        TkxSystemInfoForm info;
        EXPECT_FALSE(info.ServerText().isEmpty());
        EXPECT_NE(info.ServerText(), expected);
    }
    DBSettings() = saved;
}

} // namespace
