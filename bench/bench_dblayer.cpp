// Cost of the database layer: the same work (100,000 rows of eight mixed
// columns written in one transaction with one prepared statement, then read
// back into native values) done straight on the client libraries ("Raw/...")
// and through the layer ("Layer/...").
//
// - insert, read: steady state, many iterations in one process.
// - first_read: one read in a new process (the program's state when a window
//   opens): each iteration starts this program again to do just that read.
// - memory: bytes per row that the read values hold: a dataset with the rows
//   open ("Layer") against the same values in plain C++ structs ("Raw").
//
// The rows to write are built before any timed work. PostgreSQL runs use
// libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE) and are skipped
// when no server answers.
#include "framework/data/kxDB.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMoney.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <malloc.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;

// One row of the work: integer, text, money, date-time, double, a null,
// another integer, another text.
struct BenchRow {
    int64_t Id;
    QString Name;
    Money Amount;
    QDateTime Stamp;
    double Ratio;
    int64_t Qty;
    QString Note;
};

const std::vector<BenchRow>& Rows()
{
    static const std::vector<BenchRow> rows = [] {
        std::vector<BenchRow> r;
        r.reserve(kRows);
        const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
        for (int i = 0; i < kRows; ++i) {
            r.push_back({i + 1, QStringLiteral("Cliente número %1").arg(i + 1), Money::FromUnits(int64_t(i) * 12345 % 1000000000 - 5000),
                         base.addMSecs(int64_t(i) * 60123), i * 0.37, i % 100, QStringLiteral("Nota ñ€ %1").arg(i)});
        }
        return r;
    }();
    return rows;
}

// One row read back in plain C++: what a hand-written program keeps.
struct PlainRow {
    int64_t Id;
    QString Name;
    Money Amount;
    QDateTime Stamp;
    double Ratio;
    std::optional<int64_t> Blank;
    int64_t Qty;
    QString Note;
};

// What a read gives back: the native values, summed so that nothing is
// optimised away.
struct ReadTotals {
    int64_t Ids = 0;
    int64_t TextChars = 0;
    int64_t MoneyUnits = 0;
    int64_t StampMs = 0;
    double Ratios = 0;
    int64_t Nulls = 0;
    int64_t Rows = 0;

    void Add(const PlainRow& r)
    {
        ++Rows;
        Ids += r.Id + r.Qty;
        MoneyUnits += r.Amount.Units();
        StampMs += r.Stamp.time().msec();
        Ratios += r.Ratio;
        Nulls += !r.Blank.has_value();
        TextChars += r.Name.size() + r.Note.size();
    }
};

// Bytes the allocator hands out now (heap and mapped blocks).
int64_t AllocatedBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return int64_t(m.uordblks) + int64_t(m.hblkhd);
}

void ReportRows(benchmark::State& state, int64_t rowsPerIteration)
{
    state.counters["rows/s"] = benchmark::Counter(double(rowsPerIteration) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(rowsPerIteration * state.iterations());
}

const char* kCreateTable =
    "CREATE TABLE bench (id INTEGER, name VARCHAR(60), amount NUMERIC(19,4), stamp %1, ratio DOUBLE PRECISION, "
    "blank INTEGER, qty INTEGER, note VARCHAR(60))";

// Fast text helpers of the raw code: what a careful hand-written program
// would do.
inline int Digits(const char* p, int n)
{
    int v = 0;
    for (int k = 0; k < n; ++k) v = v * 10 + (p[k] - '0');
    return v;
}

QDateTime ParseStamp(const char* p, int len)
{
    if (len < 19) return {};
    const int ms = len >= 23 && p[19] == '.' ? Digits(p + 20, 3) : 0;
    return QDateTime(QDate(Digits(p, 4), Digits(p + 5, 2), Digits(p + 8, 2)), QTime(Digits(p + 11, 2), Digits(p + 14, 2), Digits(p + 17, 2), ms));
}

int FormatStamp(const QDateTime& dt, char* buf)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return std::snprintf(buf, 32, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                         t.second(), t.msec());
}

// ---------------------------------------------------------------------------
// SQLite

struct SqliteDb {
    QTemporaryDir Dir;
    sqlite3* Db = nullptr;

    SqliteDb()
    {
        // The same open flags as the layer's driver.
        sqlite3_open_v2(Dir.filePath(QStringLiteral("bench.db")).toUtf8().constData(), &Db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        // The same session settings as the layer's connections.
        Exec("PRAGMA journal_mode = WAL");
        for (const QString& s : SQLiteDialect().SessionSetup()) Exec(s.toUtf8().constData());
        Exec(QString::fromLatin1(kCreateTable).arg(QStringLiteral("TIMESTAMP")).toUtf8().constData());
    }
    ~SqliteDb() { sqlite3_close(Db); }
    QString File() const { return Dir.filePath(QStringLiteral("bench.db")); }
    void Exec(const char* sql) const
    {
        char* err = nullptr;
        if (sqlite3_exec(Db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
            sqlite3_free(err);
            std::abort();
        }
    }
};

void RawSqliteInsertRows(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO bench VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1, &st, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    char stamp[32];
    for (const BenchRow& r : Rows()) {
        sqlite3_bind_int64(st, 1, r.Id);
        const QByteArray name = r.Name.toUtf8();
        sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_double(st, 3, r.Amount.ToDouble());
        sqlite3_bind_text(st, 4, stamp, FormatStamp(r.Stamp, stamp), SQLITE_STATIC);
        sqlite3_bind_double(st, 5, r.Ratio);
        sqlite3_bind_null(st, 6);
        sqlite3_bind_int64(st, 7, r.Qty);
        const QByteArray note = r.Note.toUtf8();
        sqlite3_bind_text(st, 8, note.constData(), int(note.size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
}

void Raw_sqlite_insert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<SqliteDb>();
        state.ResumeTiming();
        RawSqliteInsertRows(db->Db);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    ReportRows(state, kRows);
}

// Every row of the table as plain values, handed to `each`.
template <class F>
void RawSqliteRead(sqlite3* db, F&& each)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, name, amount, stamp, ratio, blank, qty, note FROM bench", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        PlainRow r{sqlite3_column_int64(st, 0),
                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1)),
                   Money::FromUnits(std::llround(sqlite3_column_double(st, 2) * Money::Scale)),
                   ParseStamp(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), sqlite3_column_bytes(st, 3)),
                   sqlite3_column_double(st, 4),
                   sqlite3_column_type(st, 5) == SQLITE_NULL ? std::nullopt : std::optional<int64_t>(sqlite3_column_int64(st, 5)),
                   sqlite3_column_int64(st, 6),
                   QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 7)), sqlite3_column_bytes(st, 7))};
        each(std::move(r));
    }
    sqlite3_finalize(st);
}

void Raw_sqlite_read(benchmark::State& state)
{
    SqliteDb db;
    RawSqliteInsertRows(db.Db);
    ReadTotals totals;
    for (auto _ : state) RawSqliteRead(db.Db, [&](PlainRow&& r) { totals.Add(r); });
    benchmark::DoNotOptimize(totals);
    if (totals.Nulls != int64_t(kRows) * state.iterations()) state.SkipWithError("wrong row count");
    ReportRows(state, kRows);
}

// ---------------------------------------------------------------------------
// PostgreSQL

// A connection through libpq's environment with a schema of its own, dropped
// at the end.
struct PgDb {
    PGconn* Conn = nullptr;
    std::string Schema;
    std::string Error;

    PgDb()
    {
        Conn = PQconnectdb("application_name=bench_dblayer client_encoding=UTF8");
        if (PQstatus(Conn) != CONNECTION_OK) {
            Error = "no PostgreSQL server: " + std::string(PQerrorMessage(Conn));
            return;
        }
        PQsetNoticeProcessor(Conn, [](void*, const char*) {}, nullptr);
        for (const QString& s : PostgreSQLDialect().SessionSetup()) Exec(s.toUtf8().constData());
        Schema = "kxbench_" + std::to_string(QCoreApplication::applicationPid());
        Exec(("DROP SCHEMA IF EXISTS " + Schema + " CASCADE; CREATE SCHEMA " + Schema + "; SET search_path TO " + Schema).c_str());
    }
    ~PgDb()
    {
        if (!Schema.empty()) Exec(("DROP SCHEMA IF EXISTS " + Schema + " CASCADE").c_str());
        PQfinish(Conn);
    }
    bool Ok() const { return Error.empty(); }
    void Exec(const char* sql) const
    {
        PGresult* r = PQexec(Conn, sql);
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "postgresql: %s\n", PQerrorMessage(Conn));
            std::abort();
        }
        PQclear(r);
    }
    void CreateTable() const
    {
        Exec("DROP TABLE IF EXISTS bench");
        Exec(QString::fromLatin1(kCreateTable).arg(QStringLiteral("TIMESTAMP(3)")).toUtf8().constData());
    }
};

void RawPgInsertRows(PGconn* conn)
{
    PQclear(PQprepare(conn, "ins", "INSERT INTO bench VALUES ($1, $2, $3, $4, $5, $6, $7, $8)", 8, nullptr));
    PQclear(PQexec(conn, "BEGIN"));
    char id[24], amount[32], stamp[32], ratio[32], qty[24];
    for (const BenchRow& r : Rows()) {
        *std::to_chars(id, id + sizeof id - 1, r.Id).ptr = 0;
        const QByteArray name = r.Name.toUtf8();
        const QByteArray money = r.Amount.ToSqlText().toLatin1();
        std::memcpy(amount, money.constData(), size_t(money.size()) + 1);
        FormatStamp(r.Stamp, stamp);
        *std::to_chars(ratio, ratio + sizeof ratio - 1, r.Ratio, std::chars_format::general, 17).ptr = 0;
        *std::to_chars(qty, qty + sizeof qty - 1, r.Qty).ptr = 0;
        const QByteArray note = r.Note.toUtf8();
        const char* values[8] = {id, name.constData(), amount, stamp, ratio, nullptr, qty, note.constData()};
        PGresult* res = PQexecPrepared(conn, "ins", 8, values, nullptr, nullptr, 0);
        if (PQresultStatus(res) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "postgresql: %s\n", PQerrorMessage(conn));
            std::abort();
        }
        PQclear(res);
    }
    PQclear(PQexec(conn, "COMMIT"));
    PQclear(PQexec(conn, "DEALLOCATE ins"));
}

int64_t ParseInt(const char* p, int len)
{
    int64_t v = 0;
    std::from_chars(p, p + len, v);
    return v;
}

// "-123.4500" into ten-thousandths.
int64_t ParseMoneyUnits(const char* p, int len)
{
    const char* end = p + len;
    const bool neg = *p == '-';
    if (neg) ++p;
    int64_t whole = 0, frac = 0;
    int fd = 0;
    for (; p < end && *p != '.'; ++p) whole = whole * 10 + (*p - '0');
    if (p < end)
        for (++p; p < end && fd < 4; ++p, ++fd) frac = frac * 10 + (*p - '0');
    for (; fd < 4; ++fd) frac *= 10;
    const int64_t units = whole * Money::Scale + frac;
    return neg ? -units : units;
}

void Raw_postgresql_insert(benchmark::State& state)
{
    PgDb db;
    if (!db.Ok()) {
        state.SkipWithError(db.Error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        db.CreateTable();
        state.ResumeTiming();
        RawPgInsertRows(db.Conn);
    }
    ReportRows(state, kRows);
}

// Every row of the table as plain values, handed to `each` (statement "sel"
// prepared on the connection).
template <class F>
void RawPgRead(PGconn* conn, F&& each)
{
    PGresult* res = PQexecPrepared(conn, "sel", 0, nullptr, nullptr, nullptr, 0);
    const int n = PQntuples(res);
    for (int i = 0; i < n; ++i) {
        double ratio = 0;
        std::from_chars(PQgetvalue(res, i, 4), PQgetvalue(res, i, 4) + PQgetlength(res, i, 4), ratio);
        PlainRow r{ParseInt(PQgetvalue(res, i, 0), PQgetlength(res, i, 0)),
                   QString::fromUtf8(PQgetvalue(res, i, 1), PQgetlength(res, i, 1)),
                   Money::FromUnits(ParseMoneyUnits(PQgetvalue(res, i, 2), PQgetlength(res, i, 2))),
                   ParseStamp(PQgetvalue(res, i, 3), PQgetlength(res, i, 3)),
                   ratio,
                   PQgetisnull(res, i, 5) ? std::nullopt : std::optional<int64_t>(ParseInt(PQgetvalue(res, i, 5), PQgetlength(res, i, 5))),
                   ParseInt(PQgetvalue(res, i, 6), PQgetlength(res, i, 6)),
                   QString::fromUtf8(PQgetvalue(res, i, 7), PQgetlength(res, i, 7))};
        each(std::move(r));
    }
    PQclear(res);
}

void PrepareRawPgSelect(PGconn* conn)
{
    PQclear(PQprepare(conn, "sel", "SELECT id, name, amount, stamp, ratio, blank, qty, note FROM bench", 0, nullptr));
}

void Raw_postgresql_read(benchmark::State& state)
{
    PgDb db;
    if (!db.Ok()) {
        state.SkipWithError(db.Error.c_str());
        return;
    }
    db.CreateTable();
    RawPgInsertRows(db.Conn);
    PrepareRawPgSelect(db.Conn);
    ReadTotals totals;
    for (auto _ : state) RawPgRead(db.Conn, [&](PlainRow&& r) { totals.Add(r); });
    benchmark::DoNotOptimize(totals);
    if (totals.Rows != int64_t(kRows) * state.iterations() || totals.Nulls != totals.Rows) state.SkipWithError("wrong row count");
    ReportRows(state, kRows);
}

// ---------------------------------------------------------------------------
// Through the layer: TkxDBCommand with named parameters, TkxQuery to read.

const QString kLayerInsert = QStringLiteral(
    "INSERT INTO bench (id, name, amount, stamp, ratio, blank, qty, note) "
    "VALUES (:id, :name, :amount, :stamp, :ratio, :blank, :qty, :note)");
const QString kLayerSelect = QStringLiteral("SELECT id, name, amount, stamp, ratio, blank, qty, note FROM bench");

void LayerInsertRows(TkxConnection& conn)
{
    TkxDBCommand cmd;
    cmd.SetConnection(&conn);
    cmd.SetCommandText(kLayerInsert);
    conn.BeginTrans();
    for (const BenchRow& r : Rows()) {
        cmd.ParamByName(QStringLiteral("id")).SetAsInteger(r.Id);
        cmd.ParamByName(QStringLiteral("name")).SetAsString(r.Name);
        cmd.ParamByName(QStringLiteral("amount")).SetValue(r.Amount);
        cmd.ParamByName(QStringLiteral("stamp")).SetValue(r.Stamp);
        cmd.ParamByName(QStringLiteral("ratio")).SetValue(r.Ratio);
        cmd.ParamByName(QStringLiteral("blank")).SetValue(Variant::Null());
        cmd.ParamByName(QStringLiteral("qty")).SetAsInteger(r.Qty);
        cmd.ParamByName(QStringLiteral("note")).SetAsString(r.Note);
        cmd.Execute();
    }
    conn.CommitTrans();
}

// The rows of the table through a query and its fields, as a window reads them.
void LayerReadRows(TkxConnection& conn, ReadTotals& totals)
{
    TkxQuery q;
    q.SetConnection(&conn);
    q.SetSQLText(kLayerSelect);
    q.Open();
    const QList<TField*>& f = q.Fields();
    for (; !q.Eof(); q.Next()) {
        ++totals.Rows;
        totals.Ids += f[0]->AsLargeInt();
        const QString name = f[1]->AsString();
        totals.MoneyUnits += f[2]->AsCurrency().Units();
        totals.StampMs += f[3]->AsDateTime().time().msec();
        totals.Ratios += f[4]->AsFloat();
        totals.Nulls += f[5]->IsNull();
        totals.Ids += f[6]->AsLargeInt();
        const QString note = f[7]->AsString();
        totals.TextChars += name.size() + note.size();
    }
    q.Close();
}

std::unique_ptr<TkxConnection> LayerSqliteConnection(const QString& file)
{
    auto conn = std::make_unique<TkxConnection>();
    conn->SetBackend(TkxBackend::SQLite);
    conn->SetDatabase(file);
    conn->Open();
    return conn;
}

std::unique_ptr<TkxConnection> LayerPgConnection(const std::string& schema)
{
    auto conn = std::make_unique<TkxConnection>();
    conn->SetBackend(TkxBackend::PostgreSQL);
    conn->SetServer(QString()); // libpq's environment
    conn->SetPort(0);
    conn->SetUserName(QString());
    conn->SetDatabase(QString());
    conn->SetSchema(QString::fromStdString(schema));
    conn->Open();
    return conn;
}

void Layer_sqlite_insert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<SqliteDb>();
        auto conn = LayerSqliteConnection(db->File());
        state.ResumeTiming();
        LayerInsertRows(*conn);
        state.PauseTiming();
        conn.reset();
        db.reset();
        state.ResumeTiming();
    }
    ReportRows(state, kRows);
}

void Layer_sqlite_read(benchmark::State& state)
{
    SqliteDb db;
    RawSqliteInsertRows(db.Db);
    auto conn = LayerSqliteConnection(db.File());
    ReadTotals totals;
    for (auto _ : state) LayerReadRows(*conn, totals);
    benchmark::DoNotOptimize(totals);
    if (totals.Rows != int64_t(kRows) * state.iterations() || totals.Nulls != totals.Rows) state.SkipWithError("wrong row count");
    ReportRows(state, kRows);
}

void Layer_postgresql_insert(benchmark::State& state)
{
    PgDb db;
    if (!db.Ok()) {
        state.SkipWithError(db.Error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        db.CreateTable();
        auto conn = LayerPgConnection(db.Schema);
        state.ResumeTiming();
        LayerInsertRows(*conn);
        state.PauseTiming();
        conn.reset();
        state.ResumeTiming();
    }
    ReportRows(state, kRows);
}

void Layer_postgresql_read(benchmark::State& state)
{
    PgDb db;
    if (!db.Ok()) {
        state.SkipWithError(db.Error.c_str());
        return;
    }
    db.CreateTable();
    RawPgInsertRows(db.Conn);
    auto conn = LayerPgConnection(db.Schema);
    ReadTotals totals;
    for (auto _ : state) LayerReadRows(*conn, totals);
    benchmark::DoNotOptimize(totals);
    if (totals.Rows != int64_t(kRows) * state.iterations() || totals.Nulls != totals.Rows) state.SkipWithError("wrong row count");
    ReportRows(state, kRows);
}

// ---------------------------------------------------------------------------
// The first read in a new process. The parent builds the table; each
// iteration runs this program again as a child that connects (not timed),
// reads the table once (timed) and writes the seconds on its output.

constexpr const char* kFirstReadOption = "--kx-first-read=";

// In the child: "<raw|layer>:<sqlite|postgresql>:<file or schema>".
int RunFirstReadChild(const std::string& request)
{
    const size_t a = request.find(':'), b = request.find(':', a + 1);
    const std::string side = request.substr(0, a), backend = request.substr(a + 1, b - a - 1), where = request.substr(b + 1);
    ReadTotals totals;
    using Clock = std::chrono::steady_clock;
    Clock::time_point start, stop;
    if (backend == "sqlite") {
        if (side == "raw") {
            sqlite3* db = nullptr;
            sqlite3_open_v2(where.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
            for (const QString& st : SQLiteDialect().SessionSetup()) sqlite3_exec(db, st.toUtf8().constData(), nullptr, nullptr, nullptr);
            start = Clock::now();
            RawSqliteRead(db, [&](PlainRow&& r) { totals.Add(r); });
            stop = Clock::now();
            sqlite3_close(db);
        } else {
            auto conn = LayerSqliteConnection(QString::fromStdString(where));
            start = Clock::now();
            LayerReadRows(*conn, totals);
            stop = Clock::now();
        }
    } else {
        if (side == "raw") {
            PGconn* conn = PQconnectdb("application_name=bench_dblayer client_encoding=UTF8");
            if (PQstatus(conn) != CONNECTION_OK) return 2;
            for (const QString& st : PostgreSQLDialect().SessionSetup()) PQclear(PQexec(conn, st.toUtf8().constData()));
            PQclear(PQexec(conn, ("SET search_path TO " + where).c_str()));
            start = Clock::now();
            PrepareRawPgSelect(conn);
            RawPgRead(conn, [&](PlainRow&& r) { totals.Add(r); });
            stop = Clock::now();
            PQfinish(conn);
        } else {
            auto conn = LayerPgConnection(where);
            start = Clock::now();
            LayerReadRows(*conn, totals);
            stop = Clock::now();
        }
    }
    if (totals.Rows != kRows || totals.Nulls != kRows) return 3;
    std::printf("%.9f\n", std::chrono::duration<double>(stop - start).count());
    return 0;
}

// In the parent: one child per iteration, its reported time as the iteration's.
void RunFirstReadChildren(benchmark::State& state, const std::string& request)
{
    const QString command = QStringLiteral("'%1' '%2%3'").arg(QCoreApplication::applicationFilePath(),
                                                               QLatin1String(kFirstReadOption), QString::fromStdString(request));
    for (auto _ : state) {
        FILE* out = popen(command.toUtf8().constData(), "r");
        double seconds = -1;
        if (!out || std::fscanf(out, "%lf", &seconds) != 1) seconds = -1;
        if (out && pclose(out) != 0) seconds = -1;
        if (seconds < 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    ReportRows(state, kRows);
}

void FirstRead_sqlite(benchmark::State& state, const char* side)
{
    SqliteDb db;
    RawSqliteInsertRows(db.Db);
    RunFirstReadChildren(state, std::string(side) + ":sqlite:" + db.File().toStdString());
}

void FirstRead_postgresql(benchmark::State& state, const char* side)
{
    PgDb db;
    if (!db.Ok()) {
        state.SkipWithError(db.Error.c_str());
        return;
    }
    db.CreateTable();
    RawPgInsertRows(db.Conn);
    RunFirstReadChildren(state, std::string(side) + ":postgresql:" + db.Schema);
}

// ---------------------------------------------------------------------------
// Memory: bytes per row that the read values take, as the allocator counts
// them while the rows are held. "Raw" keeps them in a vector of plain
// structs sized for the rows; "Layer" is a query left open.

void ReportBytesPerRow(benchmark::State& state, int64_t bytes, int64_t rows)
{
    state.counters["bytes/row"] = rows > 0 ? double(bytes) / double(rows) : 0.0;
    ReportRows(state, kRows);
}

void Raw_memory(benchmark::State& state, TkxBackend backend)
{
    SqliteDb sqlite;
    PgDb* pg = nullptr;
    std::unique_ptr<PgDb> pgOwner;
    if (backend == TkxBackend::PostgreSQL) {
        pgOwner = std::make_unique<PgDb>();
        pg = pgOwner.get();
        if (!pg->Ok()) {
            state.SkipWithError(pg->Error.c_str());
            return;
        }
        pg->CreateTable();
        RawPgInsertRows(pg->Conn);
        PrepareRawPgSelect(pg->Conn);
    } else {
        RawSqliteInsertRows(sqlite.Db);
    }
    int64_t bytes = 0, rows = 0;
    for (auto _ : state) {
        const int64_t before = AllocatedBytes();
        std::vector<PlainRow> kept;
        kept.reserve(kRows);
        auto keep = [&](PlainRow&& r) { kept.push_back(std::move(r)); };
        if (pg) RawPgRead(pg->Conn, keep);
        else RawSqliteRead(sqlite.Db, keep);
        bytes = AllocatedBytes() - before;
        rows = int64_t(kept.size());
    }
    ReportBytesPerRow(state, bytes, rows);
}

void Layer_memory(benchmark::State& state, TkxBackend backend)
{
    SqliteDb sqlite;
    std::unique_ptr<PgDb> pg;
    std::unique_ptr<TkxConnection> conn;
    if (backend == TkxBackend::PostgreSQL) {
        pg = std::make_unique<PgDb>();
        if (!pg->Ok()) {
            state.SkipWithError(pg->Error.c_str());
            return;
        }
        pg->CreateTable();
        RawPgInsertRows(pg->Conn);
        conn = LayerPgConnection(pg->Schema);
    } else {
        RawSqliteInsertRows(sqlite.Db);
        conn = LayerSqliteConnection(sqlite.File());
    }
    int64_t bytes = 0, rows = 0;
    for (auto _ : state) {
        // A new query each time, as a window opening makes one.
        const int64_t before = AllocatedBytes();
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(kLayerSelect);
        q.Open();
        bytes = AllocatedBytes() - before;
        rows = q.RecordCount();
        q.Close();
    }
    ReportBytesPerRow(state, bytes, rows);
}

} // namespace

BENCHMARK(Raw_sqlite_insert)->Name("Raw/sqlite/insert")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Raw_sqlite_read)->Name("Raw/sqlite/read")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Raw_postgresql_insert)->Name("Raw/postgresql/insert")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Raw_postgresql_read)->Name("Raw/postgresql/read")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Layer_sqlite_insert)->Name("Layer/sqlite/insert")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Layer_sqlite_read)->Name("Layer/sqlite/read")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Layer_postgresql_insert)->Name("Layer/postgresql/insert")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Layer_postgresql_read)->Name("Layer/postgresql/read")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FirstRead_sqlite, raw, "raw")->Name("Raw/sqlite/first_read")->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(FirstRead_sqlite, layer, "layer")->Name("Layer/sqlite/first_read")->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(FirstRead_postgresql, raw, "raw")->Name("Raw/postgresql/first_read")->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(FirstRead_postgresql, layer, "layer")->Name("Layer/postgresql/first_read")->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(Raw_memory, sqlite, TkxBackend::SQLite)->Name("Raw/sqlite/memory")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Layer_memory, sqlite, TkxBackend::SQLite)->Name("Layer/sqlite/memory")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Raw_memory, postgresql, TkxBackend::PostgreSQL)->Name("Raw/postgresql/memory")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Layer_memory, postgresql, TkxBackend::PostgreSQL)->Name("Layer/postgresql/memory")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strncmp(argv[1], kFirstReadOption, std::strlen(kFirstReadOption)) == 0)
        return RunFirstReadChild(argv[1] + std::strlen(kFirstReadOption));
    Rows(); // the rows to write, built before any timed work
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
