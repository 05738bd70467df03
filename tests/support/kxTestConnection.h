// A TkxConnection on a test database.
#pragma once

#include "framework/data/kxDB.h"
#include "support/kxTestDb.h"

#include <memory>

// Opens a connection (owned by the caller) on the test database.
std::unique_ptr<TkxConnection> KxConnectTestDatabase(const TkxTestDatabase& db);
