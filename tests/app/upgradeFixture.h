// The unattended upgrade of a test database, as the start-up runs it: the
// old designs it saves go to a temporary folder of the test's
// (XDG_DATA_HOME points there meanwhile, then is put back as it was).
#pragma once

#include "app/frmActualizatBDSteps.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxRowTriggers.h"
#include "support/kxTestConnection.h"

#include <QByteArray>
#include <QTemporaryDir>

inline void KxUpgradeTestDatabase(const TkxTestDatabase& db)
{
    QTemporaryDir data;
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    app::UpgradeDatabaseUnattended([&] { return KxConnectTestDatabase(db); });
    if (wasSet) qputenv("XDG_DATA_HOME", savedData);
    else qunsetenv("XDG_DATA_HOME");
}

// The row triggers a database of that version had: those registered with a
// version up to it (the others name tables it may not have yet).
inline void KxCreateRowTriggersUpTo(TkxConnection& connection, int version)
{
    for (const TkxRowTriggerDecl& t : RegisteredRowTriggers())
        if (t.Version <= version)
            for (const QString& sql : RowTriggerStatements(connection.Dialect(), t)) connection.ExecuteDirect(sql);
}
