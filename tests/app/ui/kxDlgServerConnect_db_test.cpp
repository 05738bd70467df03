// The server dialog opened without a server name finds the test server
// through libpq's environment (PGHOST, PGPORT) and selects the system's
// authentication.
#include "app/ui/kxDlgServerConnect.h"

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

} // namespace
