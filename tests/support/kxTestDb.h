// Test databases: every database test gets a fresh, empty database of the
// backend chosen by the environment (KX_TEST_BACKEND=sqlite|postgresql).
#pragma once

#include "framework/data/kxDriver.h"

#include <QString>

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
class TkxTestDatabase {
public:
    explicit TkxTestDatabase(TkxBackend backend = KxTestBackend());
    ~TkxTestDatabase();
    TkxTestDatabase(const TkxTestDatabase&) = delete;
    TkxTestDatabase& operator=(const TkxTestDatabase&) = delete;

    TkxBackend Backend() const;
    // Parameters that connect to this database.
    const TkxConnectParams& Params() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// How test failures print a Variant: its type and its text.
void PrintTo(const Variant& value, std::ostream* os);
