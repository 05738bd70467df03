// The program's connection settings pointed at the test database, as the
// main window tests start the program on it.
#pragma once

#include "framework/data/kxDBConnection.h"
#include "support/kxTestDb.h"

inline void KxPointSettingsAtTestDatabase(const TkxTestDatabase& db)
{
    const TkxConnectParams& p = db.Params();
    TkxConnectionSettings& s = DBSettings();
    s.Backend = p.Backend;
    s.ServerName = p.Server;
    s.Port = p.Port;
    s.UserName = p.UserName;
    s.Password = p.Password;
    s.DatabaseName = p.Database;
    s.Schema = p.Schema;
}
