// The database a benchmark fills before the clock: on SQLite a file in a
// temporary folder, on PostgreSQL a schema of its own (removed again when
// the program ends) on the server libpq's environment names.
#pragma once

#include "framework/data/kxDB.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxSession.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

struct TBenchDatabase {
    TkxConnectParams params;
    std::unique_ptr<TkxConnection> conn;
    QString schema;
    std::string error; // set when the database could not be made
    ~TBenchDatabase()
    {
        conn.reset();
        if (schema.isEmpty()) return;
        try {
            TkxConnectParams p = params;
            p.Schema.clear();
            auto d = CreateDriver(p.Backend);
            d->Open(p);
            d->ExecScript(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        } catch (...) {
        }
    }
};

// The benchmark's temporary folder (files it writes go there too).
inline QTemporaryDir& BenchFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// Makes db an empty database named after name ("<name>.db", or the schema
// "kx<name>_<pid>") and returns a driver open on it, to fill it.
inline std::unique_ptr<TkxDbDriver> OpenEmptyBenchDatabase(TBenchDatabase& db, TkxBackend backend, const QString& name)
{
    db.params.Backend = backend;
    if (backend == TkxBackend::SQLite) {
        db.params.Database = BenchFolder().filePath(name + QStringLiteral(".db"));
    } else {
        auto setup = CreateDriver(backend);
        setup->Open(db.params);
        db.schema = QStringLiteral("kx%1_%2").arg(name).arg(QCoreApplication::applicationPid());
        setup->ExecScript(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(db.schema));
        db.params.Schema = db.schema;
    }
    auto d = CreateDriver(backend);
    d->Open(db.params);
    return d;
}

// Opens db.conn, the program's connection, on the filled database.
inline void ConnectBenchDatabase(TBenchDatabase& db)
{
    db.conn = std::make_unique<TkxConnection>();
    db.conn->SetBackend(db.params.Backend);
    db.conn->SetServer(QString());
    db.conn->SetPort(0);
    db.conn->SetUserName(QString());
    db.conn->SetDatabase(db.params.Database);
    db.conn->SetSchema(db.params.Schema);
    db.conn->Open();
}

// The database of one benchmark and backend, made, connected and filled on
// first use and kept for the program's run; a failure is kept in db.error.
inline std::map<std::pair<QString, int>, std::unique_ptr<TBenchDatabase>>& BenchDatabases()
{
    static std::map<std::pair<QString, int>, std::unique_ptr<TBenchDatabase>> dbs;
    return dbs;
}

inline TBenchDatabase& CachedBenchDatabase(TkxBackend backend, const QString& name,
                                           const std::function<void(TBenchDatabase&)>& fill)
{
    auto& db = BenchDatabases()[{name, int(backend)}];
    if (db) return *db;
    db = std::make_unique<TBenchDatabase>();
    try {
        OpenEmptyBenchDatabase(*db, backend, name);
        ConnectBenchDatabase(*db);
        fill(*db);
    } catch (const std::exception& e) {
        db->error = std::string("no database: ") + e.what();
    }
    return *db;
}

// Closes and forgets the databases of one benchmark.
inline void ClearBenchDatabases(const QString& name)
{
    auto& dbs = BenchDatabases();
    for (auto it = dbs.begin(); it != dbs.end();) it = it->first.first == name ? dbs.erase(it) : std::next(it);
}

// Brings the planner's statistics up to date on the benchmark's own tables,
// vacuuming them first when asked. On PostgreSQL a bare ANALYZE would go
// through every schema of the server's database and wait on the tables the
// benchmarks running beside it hold locked.
inline void AnalyzeBenchTables(TkxConnection& c, bool vacuum = false)
{
    const QString verb = vacuum ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE");
    if (c.Backend() != TkxBackend::PostgreSQL) {
        c.ExecuteDirect(QStringLiteral("ANALYZE"));
        return;
    }
    QStringList tables;
    for (const VariantList& row : KxPreparedRows(c, QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"), {}))
        tables << QLatin1Char('"') + row.first().ToString() + QLatin1Char('"');
    if (!tables.isEmpty()) c.ExecuteDirect(verb + QLatin1Char(' ') + tables.join(QStringLiteral(", ")));
}

// Whether libpq's environment names a server: the PostgreSQL cases run only then.
inline bool HasPostgreSQL() { return !qEnvironmentVariableIsEmpty("PGHOST") || !qEnvironmentVariableIsEmpty("PGDATABASE"); }

// The session the windows and rules of a benchmark run in: the database's
// connection as the program's, company 1, user 1 of the group "ADMIN"
// logged in, no audit trail.
inline void SetUpBenchSession(TBenchDatabase& db)
{
    SetMainConnection(db.conn.get());
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 1;
    Session().CurrentUserGroup = QStringLiteral("ADMIN");
    Session().UserLoggedIn = true;
    Session().AuditDataChanges = false;
}

// A FROM item of the numbers 1 to n in the column s.x, on either backend.
inline QString Series(TkxBackend backend, int n)
{
    if (backend == TkxBackend::PostgreSQL) return QStringLiteral("generate_series(1, %1) AS s(x)").arg(n);
    return QStringLiteral("(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT x FROM c) s").arg(n);
}
