// Cost of the database layer: the same work done straight on the client
// libraries (the raw side) and through the layer, timed in turn in one run
// (kxBenchAlternate.h); each case reports both medians and their ratio.
//
// - insert/<backend>: 100,000 rows of eight mixed columns written in one
//   transaction. Raw: one prepared statement (sqlite3_bind_*, or
//   PQexecPrepared with text values). Layer: TkxDBCommand with named
//   parameters. A new table each run, made untimed.
// - read/<backend>/<rows>: a table of 100,000 or 1,000,000 rows of the same
//   eight columns read whole, again and again in one process (a window
//   opened again). Raw: the statement stepped, every row kept as a plain
//   struct (int64, QString, Money, QDateTime, double, optional, int64,
//   QString) in a vector that the program keeps from read to read, then the
//   kept rows walked and summed. Layer: a new TkxQuery opened (it keeps its
//   rows), every field of every row read and summed, the query closed and
//   freed. Per row figures (ns/row) show whether a read stays flat from
//   100,000 to 1,000,000 rows. KX_BENCH_NO_POOL=1 runs the program without
//   the pool of row and text blocks (kxBlockPool.h), as it was before it:
//   every read takes fresh memory.
// - first_read/<backend>/<rows>: the same read once in a new process: each
//   run starts this program again, which connects (untimed), reads once
//   (timed, the same code as above) and writes its time.
// - memory/<backend>: bytes per row the read values take while held: the
//   plain structs against a query left open (the allocator's count).
//
// The raw SQLite handle is opened with the driver's flags and pragmas; the
// raw PostgreSQL connection with the dialect's session settings
// (kxBenchRaw.h). The rows to write are built before any timed work.
// PostgreSQL runs use libpq's environment (PGHOST, PGPORT, PGUSER,
// PGDATABASE) and are skipped when no server answers.
#include "framework/data/kxBlockPool.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxUtils.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const int kInsertRows = BenchSize(100000, 1000);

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
        r.reserve(kInsertRows);
        const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
        for (int i = 0; i < kInsertRows; ++i) {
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
    bool Same(const ReadTotals& o) const
    {
        return Ids == o.Ids && TextChars == o.TextChars && MoneyUnits == o.MoneyUnits && StampMs == o.StampMs &&
               Nulls == o.Nulls && Rows == o.Rows && std::fabs(Ratios - o.Ratios) <= 1e-6 * std::fabs(Ratios);
    }
};

// Bytes the allocator hands out now (heap and mapped blocks), less the
// blocks that the pool of row and text blocks keeps for later rows: in use
// by no rows.
int64_t AllocatedBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return int64_t(m.uordblks) + int64_t(m.hblkhd) - int64_t(kxBlockPool::Kept() * kxBlockPool::kBlockBytes);
}

const char* kCreateTable =
    "CREATE TABLE %2 (id INTEGER, name VARCHAR(60), amount NUMERIC(19,4), stamp %1, ratio DOUBLE PRECISION, "
    "blank INTEGER, qty INTEGER, note VARCHAR(60))";

QString CreateTableSql(TkxBackend backend, const QString& table)
{
    return QString::fromLatin1(kCreateTable)
        .arg(backend == TkxBackend::SQLite ? QStringLiteral("TIMESTAMP") : QStringLiteral("TIMESTAMP(3)"), table);
}

// The read tables: `rows` rows of the same columns, written by one statement.
QString FillReadTableSql(TkxBackend backend, const QString& table, int rows)
{
    if (backend == TkxBackend::SQLite)
        return QStringLiteral("INSERT INTO %1 WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < %2) "
                              "SELECT x + 1, 'Cliente número ' || (x + 1), (x * 12345 % 1000000000 - 5000) / 10000.0, "
                              "strftime('%Y-%m-%d %H:%M:%f', '2024-01-01 08:00:00', '+' || (x * 60.123) || ' seconds'), "
                              "x * 0.37, NULL, x % 100, 'Nota ñ€ ' || x FROM c")
            .arg(table)
            .arg(rows - 1);
    return QStringLiteral("INSERT INTO %1 SELECT x + 1, 'Cliente número ' || (x + 1), (x::bigint * 12345 % 1000000000 - 5000) / 10000.0, "
                          "TIMESTAMP '2024-01-01 08:00:00' + x * INTERVAL '60.123 seconds', x * 0.37, NULL, x % 100, "
                          "'Nota ñ€ ' || x FROM generate_series(0, %2) AS x")
        .arg(table)
        .arg(rows - 1);
}

QString ReadTable(int rows) { return QStringLiteral("rows%1").arg(rows); }
QString SelectSql(const QString& table)
{
    return QStringLiteral("SELECT id, name, amount, stamp, ratio, blank, qty, note FROM %1").arg(table);
}

// Fast text helpers of the raw code: what a careful hand-written program
// would do.
inline int Digits(const char* p, int n)
{
    int v = 0;
    for (int k = 0; k < n; ++k) v = v * 10 + (p[k] - '0');
    return v;
}

// "yyyy-mm-dd hh:mm:ss[.f[f[f]]]" (PostgreSQL leaves out trailing zeros of
// the fraction).
QDateTime ParseStamp(const char* p, int len)
{
    if (len < 19) return {};
    int ms = 0;
    if (len > 20 && p[19] == '.') {
        const int digits = std::min(len - 20, 3);
        ms = Digits(p + 20, digits);
        for (int k = digits; k < 3; ++k) ms *= 10;
    }
    return QDateTime(QDate(Digits(p, 4), Digits(p + 5, 2), Digits(p + 8, 2)), QTime(Digits(p + 11, 2), Digits(p + 14, 2), Digits(p + 17, 2), ms));
}

int FormatStamp(const QDateTime& dt, char* buf)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return std::snprintf(buf, 32, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                         t.second(), t.msec());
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

// ---------------------------------------------------------------------------
// The databases: a SQLite file and a PostgreSQL schema, each with its read
// tables, made once per run; raw handles and layer connections on them.

struct Database {
    TkxBackend Backend;
    QTemporaryDir Dir;
    QString File;       // SQLite
    std::string Schema; // PostgreSQL
    sqlite3* Lite = nullptr;
    PGconn* Pg = nullptr;
    std::string Error;
    std::map<int, bool> Filled;

    explicit Database(TkxBackend backend) : Backend(backend)
    {
        if (backend == TkxBackend::SQLite) {
            File = Dir.filePath(QStringLiteral("bench.db"));
            Lite = kxBenchRaw::OpenSqlite(File);
            return;
        }
        Pg = kxBenchRaw::OpenPg(std::string(), &Error);
        if (!Pg) return;
        Schema = "kxbench_" + std::to_string(QCoreApplication::applicationPid());
        kxBenchRaw::PgExec(Pg, "DROP SCHEMA IF EXISTS " + Schema + " CASCADE; CREATE SCHEMA " + Schema + "; SET search_path TO " + Schema);
    }
    ~Database()
    {
        if (Lite) sqlite3_close(Lite);
        if (Pg) {
            if (!Schema.empty()) kxBenchRaw::PgExec(Pg, "DROP SCHEMA IF EXISTS " + Schema + " CASCADE");
            PQfinish(Pg);
        }
    }
    bool Ok() const { return Error.empty(); }
    void Exec(const QString& sql) const
    {
        if (Lite) kxBenchRaw::SqliteExec(Lite, sql.toUtf8().constData());
        else kxBenchRaw::PgExec(Pg, sql.toStdString());
    }
    // A new empty table of the eight columns.
    void NewTable(const QString& table) const
    {
        Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        Exec(CreateTableSql(Backend, table));
    }
    // The read table of `rows` rows.
    QString ReadTableOf(int rows)
    {
        const QString table = ReadTable(rows);
        if (Filled[rows]) return table;
        NewTable(table);
        Exec(QStringLiteral("BEGIN"));
        Exec(FillReadTableSql(Backend, table, rows));
        Exec(QStringLiteral("COMMIT"));
        Exec(QStringLiteral("ANALYZE %1").arg(table));
        Filled[rows] = true;
        return table;
    }
    std::unique_ptr<TkxConnection> Connect() const
    {
        auto conn = std::make_unique<TkxConnection>();
        conn->SetBackend(Backend);
        conn->SetServer(QString()); // libpq's environment
        conn->SetPort(0);
        conn->SetUserName(QString());
        conn->SetDatabase(Backend == TkxBackend::SQLite ? File : QString());
        conn->SetSchema(QString::fromStdString(Schema));
        conn->Open();
        return conn;
    }
};

Database& DatabaseOf(TkxBackend backend)
{
    static std::map<int, std::unique_ptr<Database>> made;
    auto& db = made[int(backend)];
    if (!db) db = std::make_unique<Database>(backend);
    return *db;
}

const char* BackendName(TkxBackend backend) { return backend == TkxBackend::SQLite ? "sqlite" : "postgresql"; }

// ---------------------------------------------------------------------------
// Raw work

void RawSqliteInsertRows(sqlite3* db, const QString& table)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, QStringLiteral("INSERT INTO %1 VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)").arg(table).toUtf8().constData(), -1,
                       &st, nullptr);
    kxBenchRaw::SqliteExec(db, "BEGIN");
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
    kxBenchRaw::SqliteExec(db, "COMMIT");
    sqlite3_finalize(st);
}

void RawPgInsertRows(PGconn* conn, const QString& table)
{
    PQclear(PQprepare(conn, "ins", QStringLiteral("INSERT INTO %1 VALUES ($1, $2, $3, $4, $5, $6, $7, $8)").arg(table).toUtf8().constData(),
                      8, nullptr));
    kxBenchRaw::PgExec(conn, "BEGIN");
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
    kxBenchRaw::PgExec(conn, "COMMIT");
    kxBenchRaw::PgExec(conn, "DEALLOCATE ins");
}

// Every row of the table as plain values, kept in `kept` (emptied first).
void RawSqliteRead(sqlite3* db, const QString& table, std::vector<PlainRow>& kept)
{
    kept.clear();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, SelectSql(table).toUtf8().constData(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        kept.push_back({sqlite3_column_int64(st, 0),
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1)),
                        Money::FromUnits(std::llround(sqlite3_column_double(st, 2) * Money::Scale)),
                        ParseStamp(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), sqlite3_column_bytes(st, 3)),
                        sqlite3_column_double(st, 4),
                        sqlite3_column_type(st, 5) == SQLITE_NULL ? std::nullopt : std::optional<int64_t>(sqlite3_column_int64(st, 5)),
                        sqlite3_column_int64(st, 6),
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 7)), sqlite3_column_bytes(st, 7))});
    }
    sqlite3_finalize(st);
}

// The same on PostgreSQL: the statement prepared once per connection
// ("sel_<table>"), on the first read.
void RawPgRead(PGconn* conn, const QString& table, std::vector<PlainRow>& kept)
{
    kept.clear();
    const std::string name = "sel_" + table.toStdString();
    static std::set<std::pair<PGconn*, std::string>> prepared;
    if (prepared.insert({conn, name}).second)
        PQclear(PQprepare(conn, name.c_str(), SelectSql(table).toUtf8().constData(), 0, nullptr));
    PGresult* res = PQexecPrepared(conn, name.c_str(), 0, nullptr, nullptr, nullptr, 0);
    const int n = PQntuples(res);
    kept.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        double ratio = 0;
        std::from_chars(PQgetvalue(res, i, 4), PQgetvalue(res, i, 4) + PQgetlength(res, i, 4), ratio);
        kept.push_back({ParseInt(PQgetvalue(res, i, 0), PQgetlength(res, i, 0)),
                        QString::fromUtf8(PQgetvalue(res, i, 1), PQgetlength(res, i, 1)),
                        Money::FromUnits(ParseMoneyUnits(PQgetvalue(res, i, 2), PQgetlength(res, i, 2))),
                        ParseStamp(PQgetvalue(res, i, 3), PQgetlength(res, i, 3)),
                        ratio,
                        PQgetisnull(res, i, 5) ? std::nullopt : std::optional<int64_t>(ParseInt(PQgetvalue(res, i, 5), PQgetlength(res, i, 5))),
                        ParseInt(PQgetvalue(res, i, 6), PQgetlength(res, i, 6)),
                        QString::fromUtf8(PQgetvalue(res, i, 7), PQgetlength(res, i, 7))});
    }
    PQclear(res);
}

void RawRead(Database& db, const QString& table, std::vector<PlainRow>& kept)
{
    if (db.Lite) RawSqliteRead(db.Lite, table, kept);
    else RawPgRead(db.Pg, table, kept);
}

ReadTotals SumKept(const std::vector<PlainRow>& kept)
{
    ReadTotals totals;
    for (const PlainRow& r : kept) totals.Add(r);
    return totals;
}

// ---------------------------------------------------------------------------
// Through the layer: TkxDBCommand with named parameters, TkxQuery to read.

void LayerInsertRows(TkxConnection& conn, const QString& table)
{
    TkxDBCommand cmd;
    cmd.SetConnection(&conn);
    cmd.SetCommandText(QStringLiteral("INSERT INTO %1 (id, name, amount, stamp, ratio, blank, qty, note) "
                                      "VALUES (:id, :name, :amount, :stamp, :ratio, :blank, :qty, :note)")
                           .arg(table));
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

// The rows of the table through a new query and its fields, as a window
// reads them: opened (the query keeps the rows), walked, closed.
ReadTotals LayerReadRows(TkxConnection& conn, const QString& table)
{
    ReadTotals totals;
    TkxQuery q;
    q.SetConnection(&conn);
    q.SetSQLText(SelectSql(table));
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
    return totals;
}

// ---------------------------------------------------------------------------
// The cases

void Insert(benchmark::State& state, TkxBackend backend)
{
    Database& db = DatabaseOf(backend);
    if (!db.Ok()) return state.SkipWithError(db.Error.c_str());
    auto conn = db.Connect();
    const QString table = QStringLiteral("bench_insert");
    RunAlternating(state,
                   {"raw",
                    [&](TBenchClock& clock) {
                        db.NewTable(table);
                        clock.Start();
                        if (db.Lite) RawSqliteInsertRows(db.Lite, table);
                        else RawPgInsertRows(db.Pg, table);
                        clock.Stop();
                    }},
                   {"layer", [&](TBenchClock& clock) {
                        db.NewTable(table);
                        clock.Start();
                        LayerInsertRows(*conn, table);
                        clock.Stop();
                    }},
                   false);
}

void Read(benchmark::State& state, TkxBackend backend, int rows)
{
    Database& db = DatabaseOf(backend);
    if (!db.Ok()) return state.SkipWithError(db.Error.c_str());
    const QString table = db.ReadTableOf(rows);
    auto conn = db.Connect();
    std::vector<PlainRow> kept; // the raw program keeps its array from read to read
    ReadTotals raw, layer;
    RunAlternating(state, TimedSide("raw", [&] {
                       RawRead(db, table, kept);
                       raw = SumKept(kept);
                   }),
                   TimedSide("layer", [&] { layer = LayerReadRows(*conn, table); }));
    if (raw.Rows != rows || !raw.Same(layer) || layer.Nulls != rows) return state.SkipWithError("the sides read other values");
    state.counters["raw_ns/row"] = state.counters["raw_ms"] * 1e6 / rows;
    state.counters["layer_ns/row"] = state.counters["layer_ms"] * 1e6 / rows;
}

// ---------------------------------------------------------------------------
// The first read in a new process. The parent makes the table; each run
// starts this program again as a child that connects (not timed), reads the
// table once (timed) and writes the seconds on its output.

constexpr const char* kFirstReadOption = "--kx-first-read=";

// In the child: "<raw|layer>:<sqlite|postgresql>:<file or schema>:<rows>".
int RunFirstReadChild(const std::string& request)
{
    const QStringList parts = QString::fromStdString(request).split(u':');
    if (parts.size() != 4) return 2;
    const bool raw = parts[0] == QLatin1String("raw");
    const bool sqlite = parts[1] == QLatin1String("sqlite");
    const int rows = parts[3].toInt();
    const QString table = ReadTable(rows);
    using Clock = std::chrono::steady_clock;
    Clock::time_point start, stop;
    ReadTotals totals;
    if (raw) {
        std::vector<PlainRow> kept;
        if (sqlite) {
            sqlite3* db = kxBenchRaw::OpenSqlite(parts[2]);
            start = Clock::now();
            RawSqliteRead(db, table, kept);
            totals = SumKept(kept);
            stop = Clock::now();
            sqlite3_close(db);
        } else {
            PGconn* conn = kxBenchRaw::OpenPg(parts[2].toStdString());
            if (!conn) return 2;
            start = Clock::now();
            RawPgRead(conn, table, kept);
            totals = SumKept(kept);
            stop = Clock::now();
            PQfinish(conn);
        }
    } else {
        TkxConnection conn;
        conn.SetBackend(sqlite ? TkxBackend::SQLite : TkxBackend::PostgreSQL);
        conn.SetServer(QString());
        conn.SetPort(0);
        conn.SetUserName(QString());
        conn.SetDatabase(sqlite ? parts[2] : QString());
        conn.SetSchema(sqlite ? QString() : parts[2]);
        conn.Open();
        start = Clock::now();
        totals = LayerReadRows(conn, table);
        stop = Clock::now();
    }
    if (totals.Rows != rows || totals.Nulls != rows) return 3;
    std::printf("%.9f\n", std::chrono::duration<double>(stop - start).count());
    return 0;
}

// In the parent: one child, its reported time added to the clock; false
// when the child failed.
bool RunFirstReadChildProcess(const std::string& request, TBenchClock& clock)
{
    const QString command = QStringLiteral("'%1' '%2%3'").arg(QCoreApplication::applicationFilePath(),
                                                               QLatin1String(kFirstReadOption), QString::fromStdString(request));
    FILE* out = popen(command.toUtf8().constData(), "r");
    double seconds = -1;
    if (!out || std::fscanf(out, "%lf", &seconds) != 1) seconds = -1;
    if (out && pclose(out) != 0) seconds = -1;
    if (seconds < 0) return false;
    clock.Add(seconds);
    return true;
}

void FirstRead(benchmark::State& state, TkxBackend backend, int rows)
{
    Database& db = DatabaseOf(backend);
    if (!db.Ok()) return state.SkipWithError(db.Error.c_str());
    db.ReadTableOf(rows);
    const std::string where = backend == TkxBackend::SQLite ? db.File.toStdString() : db.Schema;
    const std::string tail = std::string(":") + BackendName(backend) + ":" + where + ":" + std::to_string(rows);
    bool failed = false;
    auto side = [&](const char* name) {
        return TBenchSide{name, [&, name](TBenchClock& clock) { failed |= !RunFirstReadChildProcess(name + tail, clock); }};
    };
    RunAlternating(state, side("raw"), side("layer"), false);
    if (failed) state.SkipWithError("a child process failed");
}

// ---------------------------------------------------------------------------
// Memory: bytes per row that the read values take, as the allocator counts
// them while the rows are held. The raw side keeps them in a vector of plain
// structs sized for the rows; the layer's is a query left open.

void Memory(benchmark::State& state, TkxBackend backend)
{
    Database& db = DatabaseOf(backend);
    if (!db.Ok()) return state.SkipWithError(db.Error.c_str());
    const int kRows = BenchSize(100000, 1000);
    const QString table = db.ReadTableOf(kRows);
    auto conn = db.Connect();
    double raw = 0, layer = 0;
    for (auto _ : state) {
        {
            const int64_t before = AllocatedBytes();
            std::vector<PlainRow> kept;
            kept.reserve(kRows);
            RawRead(db, table, kept);
            raw = double(AllocatedBytes() - before) / double(kept.size());
        }
        {
            const int64_t before = AllocatedBytes();
            TkxQuery q;
            q.SetConnection(conn.get());
            q.SetSQLText(SelectSql(table));
            q.Open();
            layer = double(AllocatedBytes() - before) / double(q.RecordCount());
            q.Close();
        }
    }
    state.counters["raw_B/row"] = raw;
    state.counters["layer_B/row"] = layer;
    state.counters["ratio"] = raw > 0 ? layer / raw : 0;
}

void RegisterCases()
{
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = BackendName(backend);
        benchmark::RegisterBenchmark(("insert/" + b).c_str(), Insert, backend)
            ->Iterations(BenchIterations(4))->Unit(benchmark::kMillisecond)->UseManualTime();
        for (int rows : BenchSize<std::vector<int>>({100000, 1000000}, {1000})) {
            const std::string n = std::to_string(rows);
            benchmark::RegisterBenchmark(("read/" + b + "/" + n).c_str(), Read, backend, rows)
                ->Iterations(BenchIterations(rows > 100000 ? 6 : 10))->Unit(benchmark::kMillisecond)->UseManualTime();
        }
        for (int rows : BenchSize<std::vector<int>>({100000, 1000000}, {1000})) {
            const std::string n = std::to_string(rows);
            benchmark::RegisterBenchmark(("first_read/" + b + "/" + n).c_str(), FirstRead, backend, rows)
                ->Iterations(BenchIterations(rows > 100000 ? 4 : 6))->Unit(benchmark::kMillisecond)->UseManualTime();
        }
        benchmark::RegisterBenchmark(("memory/" + b).c_str(), Memory, backend)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strncmp(argv[1], kFirstReadOption, std::strlen(kFirstReadOption)) == 0)
        return RunFirstReadChild(argv[1] + std::strlen(kFirstReadOption));
    if (qEnvironmentVariableIntValue("KX_BENCH_NO_POOL") == 1) kxBlockPool::SetKeepLimit(0);
    Rows(); // the rows to write, built before any timed work
    RegisterCases();
    BenchInitialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BenchRunSpecified();
    benchmark::Shutdown();
    return BenchExitCode();
}
