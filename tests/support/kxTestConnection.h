// A TkxConnection on a test database.
#pragma once

#include "framework/data/kxDB.h"
#include "support/kxTestDb.h"

#include <QStringList>

#include <functional>

#include <memory>

// Opens a connection (owned by the caller) on the test database.
std::unique_ptr<TkxConnection> KxConnectTestDatabase(const TkxTestDatabase& db);
// The same after making the database a copy of the template builder makes
// (TkxTestDatabase::CopyTemplate): the first test of the program that names
// builder has it make the tables on a template, every test copies that.
// builder must make the same database whatever test runs it: tables, views
// and fixed rows, nothing a test sets.
using TkxTestSchemaBuilder = void (*)(TkxConnection&);
std::unique_ptr<TkxConnection> KxConnectTestDatabase(TkxTestDatabase& db, TkxTestSchemaBuilder builder);
// The same with a builder that holds state: key names what it makes, one
// key for one database.
std::unique_ptr<TkxConnection> KxConnectTestDatabase(TkxTestDatabase& db, const QString& key,
                                                     const std::function<void(TkxConnection&)>& builder);
// What a fixture's database holds besides its base fixture's tables, made
// after them on the template its tests copy, and the name that tells that
// template apart. A fixture that makes its tables through a builder derives
// from it and calls MoreTables in its builder; a derived fixture overrides
// both, calling its base's first.
class TkxMoreTestTables {
public:
    virtual ~TkxMoreTestTables() = default;

protected:
    virtual void MoreTables(TkxConnection&) const {}
    virtual QString MoreTablesName() const { return {}; }
};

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

// Brings the planner's statistics up to date on the tables of the
// connection's own schema, vacuuming them first when asked. On PostgreSQL a
// bare ANALYZE goes through every schema of the server's database, those
// of the test programs running beside this one too: a table another
// program is filling in a transaction not yet committed would be recorded
// as empty with all its pages, and that program's statements then planned
// for one row (a join over it running for an hour instead of seconds).
void KxAnalyzeOwnTables(TkxConnection& connection, bool vacuum = false);
