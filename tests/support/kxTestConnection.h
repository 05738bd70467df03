// A TkxConnection on a test database.
#pragma once

#include "framework/data/kxDB.h"
#include "support/kxTestDb.h"

#include <QStringList>

#include <memory>

// Opens a connection (owned by the caller) on the test database.
std::unique_ptr<TkxConnection> KxConnectTestDatabase(const TkxTestDatabase& db);
// The same connection, not opened yet (a process unit opens its own).
std::unique_ptr<TkxConnection> KxTestDatabaseConnection(const TkxTestDatabase& db);

// Points the program's connection settings, those a TkxConnection made
// without arguments takes, at the test database.
void KxPointSettingsAtTestDatabase(const TkxTestDatabase& db);

// The rows a statement gives, each as its columns' texts joined by "|";
// null values as "" or, with markNulls, as "<null>".
QStringList KxQueryRows(TkxConnection& connection, const QString& sql, bool markNulls = false);

// Runs a statement written with dates as 'yyyy-MM-dd 00:00:00' (midnight),
// each turned first into the connection's dialect's literal for that time.
void KxExecWithDates(TkxConnection& connection, const QString& sql);
