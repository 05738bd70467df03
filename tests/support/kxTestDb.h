// Test databases: every database test gets a fresh, empty database of the
// backend chosen by the environment (KX_TEST_BACKEND=sqlite|postgresql).
#pragma once

#include "framework/data/kxDriver.h"

#include <QString>

#include <functional>
#include <iosfwd>
#include <memory>

// Backend the database tests run against: KX_TEST_BACKEND, SQLite by default.
TkxBackend KxTestBackend();

// The path of a screenshot a test writes: in the folder "screenshots" of
// the build folder, wherever the test runs from, never in the sources.
QString KxScreenshotPath(const QString& name);
// The same for a database test, its name marked with the backend: the runs
// of one test program on both backends may write at the same time.
// "shot.png" gives "shot_sqlite.png" or "shot_postgresql.png".
QString KxTestFilePath(const QString& name);

// A fresh empty database for one test, removed again when the object goes.
// SQLite: a new file in a temporary folder. PostgreSQL: a new schema of the
// server that libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE) points
// at. Close every connection to it before the object is destroyed.
//
// Or a copy of a template: CopyTemplate, called before Params, makes the
// database a copy of the one build made for the same key earlier in this
// test program; the first call for a key runs build on a new template,
// which stays until the program ends. A copy costs a file copy on SQLite
// and a CREATE DATABASE ... TEMPLATE on PostgreSQL (the copy its own
// database of the server, with the template's schema), many times less
// than making a whole schema's tables again.
class TkxTestDatabase {
public:
    explicit TkxTestDatabase(TkxBackend backend = KxTestBackend());
    ~TkxTestDatabase();
    TkxTestDatabase(const TkxTestDatabase&) = delete;
    TkxTestDatabase& operator=(const TkxTestDatabase&) = delete;

    TkxBackend Backend() const;
    // Parameters that connect to this database. The first call makes it.
    const TkxConnectParams& Params() const;

    // Makes this database a copy of the template of key (see above). build
    // gets the template's parameters and must leave no connection open on
    // it. Throws when the database was made already.
    void CopyTemplate(const QString& key, const std::function<void(const TkxConnectParams&)>& build);
    // PostgreSQL: makes the database, still empty, a database of the server
    // of its own (a copy of an empty template) instead of a schema of the
    // shared one, for a test whose program makes its tables itself: the
    // server drops a whole database many times faster than a schema of as
    // many tables. SQLite: as Params.
    void MakeOwnDatabase();

private:
    void Make() const;
    void NewSqliteFile() const; // a file name in a new temporary folder
    struct Private;
    std::unique_ptr<Private> d;
};

// How test failures print a Variant: its type and its text.
void PrintTo(const Variant& value, std::ostream* os);
