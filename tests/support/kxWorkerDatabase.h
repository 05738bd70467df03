// The database a test's helper program works on, as the test names it on
// its command line: "sqlite" and the file, or "postgresql" and the schema
// (in libpq's default database). Header only: the helper programs link no
// test framework.
#pragma once

#include "framework/data/kxDB.h"

#include <QString>

inline void KxSetWorkerDatabase(TkxConnection& connection, const QString& backend, const QString& where)
{
    if (backend == QLatin1String("postgresql")) {
        connection.SetBackend(TkxBackend::PostgreSQL);
        connection.SetDatabase(QString()); // libpq's default
        connection.SetSchema(where);
    } else {
        connection.SetBackend(TkxBackend::SQLite);
        connection.SetDatabase(where);
    }
}
