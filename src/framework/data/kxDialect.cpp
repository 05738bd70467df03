#include "framework/data/kxDialect.h"

#include <QSet>

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// Texts quoted with '"' and separated by commas between `open` and
// `close`, '"' and '\\' escaped with '\\' (and control characters as
// \\uXXXX in JSON): a JSON array or an array literal of PostgreSQL.
QString QuotedTexts(const QStringList& texts, QChar open, QChar close, bool json)
{
    QString out(open);
    for (int i = 0; i < texts.size(); ++i) {
        if (i) out += u',';
        out += u'"';
        for (const QChar ch : texts[i]) {
            if (ch == u'"' || ch == u'\\') out += u'\\';
            if (json && ch.unicode() < 0x20) out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            else out += ch;
        }
        out += u'"';
    }
    return out + close;
}

class SQLiteDialectImpl final : public TkxDialect {
public:
    TkxBackend Backend() const override { return TkxBackend::SQLite; }
    QString Name() const override { return QStringLiteral("sqlite"); }
    // A sort larger than the page cache (the account statement's year of
    // lines, newest first) is sorted in parts on up to four helper threads
    // while the statement goes on reading, instead of all on the caller's.
    QStringList SessionSetup() const override
    {
        return {QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("PRAGMA busy_timeout = 30000"),
                QStringLiteral("PRAGMA case_sensitive_like = ON"), QStringLiteral("PRAGMA synchronous = NORMAL"),
                QStringLiteral("PRAGMA threads = 4")};
    }
    QString Placeholder(int n) const override { return u'?' + QString::number(n); }
    // A deferred transaction reads one snapshot of the WAL from its first read.
    QString BeginReadSnapshot() const override { return QStringLiteral("BEGIN DEFERRED"); }
    QString SnapshotStartQuery() const override { return QStringLiteral("SELECT count(*) FROM sqlite_master"); }
    QString DateTimeLiteral(const QDateTime& value) const override
    {
        return u'\'' + value.toString(kDateTimeFormat) + u'\'';
    }
    QString EndOfDayLiteral(const QDate& date) const override
    {
        return u'\'' + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59.999'");
    }
    QString Now() const override { return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')"); }
    QString ColumnType(TFieldType type, int size) const override
    {
        switch (type) {
        case TFieldType::String: return size > 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("VARCHAR(255)");
        case TFieldType::Smallint:
        case TFieldType::Boolean:
        case TFieldType::Word: return QStringLiteral("SMALLINT");
        case TFieldType::Integer:
        case TFieldType::AutoInc: return QStringLiteral("INTEGER");
        case TFieldType::Largeint: return QStringLiteral("BIGINT");
        case TFieldType::Float: return QStringLiteral("DOUBLE PRECISION");
        case TFieldType::Currency:
        case TFieldType::BCD: return QStringLiteral("NUMERIC(19,4)");
        case TFieldType::Date: return QStringLiteral("DATE");
        case TFieldType::Time: return QStringLiteral("TIME");
        case TFieldType::DateTime: return QStringLiteral("TIMESTAMP");
        case TFieldType::Memo: return QStringLiteral("TEXT");
        case TFieldType::Blob: return QStringLiteral("BLOB");
        case TFieldType::Unknown: break;
        }
        return QStringLiteral("TEXT");
    }
    // SQLite numbers rows only in an INTEGER PRIMARY KEY column (64-bit).
    QString IdentityColumn(const QString& name, TFieldType, bool) const override
    {
        return QuoteIdentifier(name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    bool IdentityIsAlwaysKey() const override { return true; }
    // SQLITE_MAX_VARIABLE_NUMBER of SQLite 3.32 and later.
    int MaxParameters() const override { return 32766; }
    int MaxRowsPerInsert() const override { return 50; }
    // A function of the driver's (kx_next_number).
    QString NextNumberText(const QString& text, const QString& step) const override
    {
        return QStringLiteral("kx_next_number(%1, %2)").arg(text, step);
    }
    // Functions of the driver's, which add the doubles of the decimal
    // columns as fixed-point integers (MoneyTotal).
    QString SumMoney(const QString& expr) const override { return QStringLiteral("kx_sum_money(%1)").arg(expr); }
    QString MonthOf(const QString& expr) const override
    {
        return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(expr);
    }
    QString QuarterOf(const QString& expr) const override
    {
        return QStringLiteral("((CAST(strftime('%m', %1) AS INTEGER) + 2) / 3)").arg(expr);
    }
    QString YearOf(const QString& expr) const override
    {
        return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(expr);
    }
    QString YearMonthText(const QString& expr, bool withDay) const override
    {
        return QStringLiteral("REPLACE(strftime('%1', %2), '/0', '/ ')")
            .arg(withDay ? QStringLiteral("%Y/%m/%d") : QStringLiteral("%Y/%m"), expr);
    }
    // %w of the year's first day: 0 Sunday ... 6 Saturday.
    QString WeekOf(const QString& expr) const override
    {
        return QStringLiteral("((CAST(strftime('%j', %1) AS INTEGER) - 1 + (CAST(strftime('%w', %1, 'start of year') AS "
                              "INTEGER) + 6) % 7) / 7 + 1)")
            .arg(expr);
    }
    QString AddMoney(const QString& left, const QString& right) const override
    {
        return QStringLiteral("kx_money_add(%1, %2)").arg(left, right);
    }
    // The list as a JSON array, read by the JSON functions SQLite carries.
    QString InTextList(const QString& expr, const QString& param) const override
    {
        return QStringLiteral("%1 IN (SELECT value FROM json_each(%2))").arg(expr, param);
    }
    QString TextListValue(const QStringList& texts) const override { return QuotedTexts(texts, u'[', u']', true); }
    QString InIntegerList(const QString& expr, const QString& param) const override
    {
        return QStringLiteral("%1 IN (SELECT CAST(value AS INTEGER) FROM json_each(%2))").arg(expr, param);
    }
    QString NullSafeEquals(const QString& left, const QString& right) const override
    {
        return QStringLiteral("%1 IS %2").arg(left, right);
    }
    QString BaseTablesQuery() const override
    {
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name");
    }
};

// Element types of the arrays that every column of the family takes on
// assignment.
QString ArrayElementType(TFieldType type)
{
    switch (type) {
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::AutoInc:
    case TFieldType::Largeint: return QStringLiteral("BIGINT");
    case TFieldType::Boolean: return QStringLiteral("BOOLEAN");
    case TFieldType::Float: return QStringLiteral("DOUBLE PRECISION");
    case TFieldType::Currency:
    case TFieldType::BCD: return QStringLiteral("NUMERIC");
    case TFieldType::Date:
    case TFieldType::DateTime: return QStringLiteral("TIMESTAMP(3)");
    case TFieldType::Time: return QStringLiteral("TIME");
    case TFieldType::Blob: return QStringLiteral("BYTEA");
    default: return QStringLiteral("TEXT");
    }
}

class PostgreSQLDialectImpl final : public TkxDialect {
public:
    TkxBackend Backend() const override { return TkxBackend::PostgreSQL; }
    QString Name() const override { return QStringLiteral("postgresql"); }
    QString CreateViewIfMissing() const override { return QStringLiteral("CREATE OR REPLACE VIEW"); }
    // Room for the grouping of a year's invoices to hash in memory
    // rather than sort on disk, and no compiling of the statements to
    // machine code: the grouped reads of a year pass the server's cost
    // threshold of that compiling, which then takes longer than the whole
    // grouping without it (seconds against one). For this transaction only.
    QStringList ReadSnapshotSetup() const override
    {
        return {QStringLiteral("SET LOCAL work_mem = '64MB'"), QStringLiteral("SET LOCAL jit = off")};
    }
    QString SnapshotExportQuery() const override { return QStringLiteral("SELECT pg_export_snapshot()"); }
    // The name is the server's own, checked to be one ("0000000A-0000001B-1").
    QString SnapshotImport(const QString& name) const override
    {
        for (const QChar c : name)
            if (!(c.isDigit() || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f') || c == u'-')) return {};
        return name.isEmpty() ? QString() : QStringLiteral("SET TRANSACTION SNAPSHOT '") + name + u'\'';
    }
    QString BaseTablesQuery() const override
    {
        return QStringLiteral("SELECT table_name FROM information_schema.tables "
                              "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name");
    }
    QString SessionsQuery() const override
    {
        return QStringLiteral(
            "SELECT pid AS ID, COALESCE(state, '') AS Status, COALESCE(usename, '') AS Login, "
            "COALESCE(client_hostname, host(client_addr), 'local') AS HostName, "
            "array_to_string(pg_blocking_pids(pid), ',') AS BlockByID, COALESCE(datname, '') AS DBName, "
            "CASE WHEN state = 'active' THEN upper(split_part(btrim(query), ' ', 1)) ELSE 'AWAITING COMMAND' END AS Command, "
            "COALESCE(to_char(COALESCE(state_change, backend_start), 'DD/MM/YYYY HH24:MI:SS'), '') AS LastBatch, "
            "COALESCE(application_name, '') AS ProgramName, 0 AS CPUTime, 0 AS DiskIO "
            "FROM pg_stat_activity WHERE datname = current_database() AND backend_type = 'client backend'");
    }
    QString SessionCommandQuery() const override
    {
        return QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = :PARAM_ID AND state = 'active'");
    }
    QString PlannerRowsQuery() const override
    {
        return QStringLiteral("SELECT CAST(reltuples AS bigint) FROM pg_class WHERE oid = to_regclass(CAST(:PARAM_TABLE AS text))");
    }
    QString RefreshStatisticsStatement(const QString& table) const override
    {
        return QStringLiteral("ANALYZE (SKIP_LOCKED) ") + QuoteIdentifier(table);
    }
    QString SessionKillQuery() const override
    {
        return QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                              "WHERE pid = :PARAM_ID AND upper(application_name) = upper(:PARAM_APP) "
                              "AND datname = current_database()");
    }
    // The server's compiled code is never inlined nor optimised: the
    // program's large statements (the reports over every product or
    // movement) are sorts, hashes and index scans, and once the planner's
    // estimate passes the server's thresholds those two steps alone cost
    // seconds that the run never wins back; the plain compiling of the
    // expressions and row reading stays.
    QStringList SessionSetup() const override
    {
        return {QStringLiteral("SET client_encoding = 'UTF8'"), QStringLiteral("SET DateStyle = 'ISO, DMY'"),
                QStringLiteral("SET extra_float_digits = 1"), QStringLiteral("SET jit_inline_above_cost = -1"),
                QStringLiteral("SET jit_optimize_above_cost = -1")};
    }
    QString Placeholder(int n) const override { return u'$' + QString::number(n); }
    QString ForUpdate() const override { return QStringLiteral(" FOR UPDATE"); }
    // The protocol numbers parameters in 16 bits.
    int MaxParameters() const override { return 65535; }
    int MaxRowsPerInsert() const override { return 100; }
    QString ArrayRowsInsert(const QString& table, const QStringList& columns, const QList<TFieldType>& types) const override
    {
        QStringList names, arrays;
        for (int c = 0; c < columns.size(); ++c) {
            names << QuoteIdentifier(columns[c]);
            arrays << QStringLiteral("unnest(CAST($%1 AS %2[]))").arg(c + 1).arg(ArrayElementType(types.value(c)));
        }
        return QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM ROWS FROM (%3)")
            .arg(QuoteIdentifier(table), names.join(u','), arrays.join(u','));
    }
    int MaxRowsPerArrayInsert() const override { return 2000; }
    QString ArrayRowsUpdate(const QString& table, const QStringList& keys, const QStringList& checks,
                            const QStringList& columns, const QList<TFieldType>& types,
                            const QString& condition) const override
    {
        QStringList names, arrays, sets, where;
        const QStringList all = keys + checks + columns;
        for (int c = 0; c < all.size(); ++c) {
            names << QStringLiteral("c%1").arg(c);
            arrays << QStringLiteral("unnest(CAST($%1 AS %2[]))").arg(c + 1).arg(ArrayElementType(types.value(c)));
            const QString column = QuoteIdentifier(all[c]);
            const QString value = QStringLiteral("v.c%1").arg(c);
            if (c < keys.size()) where << QStringLiteral("t.%1 = %2").arg(column, value);
            else if (c < keys.size() + checks.size()) where << NullSafeEquals(QStringLiteral("t.") + column, value);
            else sets << QStringLiteral("%1 = %2").arg(column, value);
        }
        // The rows' columns are named c0, c1, ...: the condition's names are the table's.
        if (!condition.isEmpty()) where << u'(' + condition + u')';
        return QStringLiteral("UPDATE %1 AS t SET %2 FROM ROWS FROM (%3) AS v(%4) WHERE %5")
            .arg(QuoteIdentifier(table), sets.join(u','), arrays.join(u','), names.join(u','),
                 where.join(QStringLiteral(" AND ")));
    }
    QString InTextList(const QString& expr, const QString& param) const override
    {
        // "TEXT ARRAY": brackets would read as a quoted name to the
        // parameters' parser.
        return QStringLiteral("%1 = ANY(CAST(%2 AS TEXT ARRAY))").arg(expr, param);
    }
    QString TextListValue(const QStringList& texts) const override { return QuotedTexts(texts, u'{', u'}', false); }
    QString InIntegerList(const QString& expr, const QString& param) const override
    {
        return QStringLiteral("%1 = ANY(CAST(%2 AS BIGINT ARRAY))").arg(expr, param);
    }
    QString NullSafeEquals(const QString& left, const QString& right) const override
    {
        return QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(left, right);
    }
    QString NextNumberText(const QString& text, const QString& step) const override
    {
        const QString digits = QStringLiteral("substring(%1 from '^[A-Z]*([0-9]*)')").arg(text);
        const QString number =
            QStringLiteral("CAST(GREATEST(CAST(COALESCE(NULLIF(%1, ''), '0') AS BIGINT) + (%2), 0) AS TEXT)").arg(digits, step);
        return QStringLiteral("(substring(%1 from '^[A-Z]*') || CASE WHEN length(%2) >= length(%3) THEN %2 "
                              "ELSE lpad(%2, length(%3), '0') END)")
            .arg(text, number, digits);
    }
    QString DateTimeLiteral(const QDateTime& value) const override
    {
        return QStringLiteral("TIMESTAMP '") + value.toString(kDateTimeFormat) + u'\'';
    }
    QString EndOfDayLiteral(const QDate& date) const override
    {
        return QStringLiteral("TIMESTAMP '") + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59.999999'");
    }
    QString Now() const override { return QStringLiteral("LOCALTIMESTAMP"); }
    QString ColumnType(TFieldType type, int size) const override
    {
        switch (type) {
        case TFieldType::String: return size > 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("VARCHAR(255)");
        case TFieldType::Smallint:
        case TFieldType::Boolean:
        case TFieldType::Word: return QStringLiteral("SMALLINT");
        case TFieldType::Integer:
        case TFieldType::AutoInc: return QStringLiteral("INTEGER");
        case TFieldType::Largeint: return QStringLiteral("BIGINT");
        case TFieldType::Float: return QStringLiteral("DOUBLE PRECISION");
        case TFieldType::Currency:
        case TFieldType::BCD: return QStringLiteral("NUMERIC(19,4)");
        case TFieldType::Date: return QStringLiteral("DATE");
        case TFieldType::Time: return QStringLiteral("TIME");
        case TFieldType::DateTime: return QStringLiteral("TIMESTAMP(3)");
        case TFieldType::Memo: return QStringLiteral("TEXT");
        case TFieldType::Blob: return QStringLiteral("BYTEA");
        case TFieldType::Unknown: break;
        }
        return QStringLiteral("TEXT");
    }
    QString IdentityColumn(const QString& name, TFieldType type, bool isKey) const override
    {
        QString def = QuoteIdentifier(name) + u' ' + ColumnType(type == TFieldType::Largeint ? type : TFieldType::Integer, 0) +
                      QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
        if (isKey) def += QStringLiteral(" PRIMARY KEY");
        return def;
    }
};

} // namespace

QString TkxDialect::EqualsCI(const QString& left, const QString& right) const
{
    return QStringLiteral("LOWER(%1) = LOWER(%2)").arg(left, right);
}

QString TkxDialect::LikeCI(const QString& expr, const QString& pattern) const
{
    return QStringLiteral("LOWER(%1) LIKE LOWER(%2)").arg(expr, pattern);
}

QString TkxDialect::Limit(int rows) const
{
    return QStringLiteral(" LIMIT ") + QString::number(rows);
}

QString TkxDialect::QuoteIdentifier(const QString& name)
{
    // Plain names stay unquoted, so that they match whatever letter case
    // the table was declared in (PostgreSQL folds unquoted names, SQLite
    // ignores their case); other names, and reserved words, are quoted.
    static const QSet<QString> reserved = {
        QStringLiteral("all"), QStringLiteral("and"), QStringLiteral("as"), QStringLiteral("asc"),
        QStringLiteral("between"), QStringLiteral("by"), QStringLiteral("case"), QStringLiteral("check"),
        QStringLiteral("column"), QStringLiteral("constraint"), QStringLiteral("create"), QStringLiteral("cross"),
        QStringLiteral("default"), QStringLiteral("delete"), QStringLiteral("desc"), QStringLiteral("distinct"),
        QStringLiteral("drop"), QStringLiteral("else"), QStringLiteral("end"), QStringLiteral("except"),
        QStringLiteral("exists"), QStringLiteral("false"), QStringLiteral("for"), QStringLiteral("foreign"),
        QStringLiteral("from"), QStringLiteral("full"), QStringLiteral("group"), QStringLiteral("having"),
        QStringLiteral("in"), QStringLiteral("index"), QStringLiteral("inner"), QStringLiteral("insert"),
        QStringLiteral("intersect"), QStringLiteral("into"), QStringLiteral("is"), QStringLiteral("join"),
        QStringLiteral("key"), QStringLiteral("left"), QStringLiteral("like"), QStringLiteral("limit"),
        QStringLiteral("not"), QStringLiteral("null"), QStringLiteral("offset"), QStringLiteral("on"),
        QStringLiteral("or"), QStringLiteral("order"), QStringLiteral("outer"), QStringLiteral("primary"),
        QStringLiteral("references"), QStringLiteral("right"), QStringLiteral("select"), QStringLiteral("set"),
        QStringLiteral("table"), QStringLiteral("then"), QStringLiteral("to"), QStringLiteral("true"),
        QStringLiteral("union"), QStringLiteral("unique"), QStringLiteral("update"), QStringLiteral("user"),
        QStringLiteral("using"), QStringLiteral("values"), QStringLiteral("when"), QStringLiteral("where"),
        QStringLiteral("with"),
    };
    // Plain: an ASCII letter or underscore, then letters, digits and
    // underscores (checked by hand: this runs for every column of every
    // statement a data component writes).
    const auto plain = [](const QString& text) {
        if (text.isEmpty()) return false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
            if (!letter && !(i > 0 && c >= u'0' && c <= u'9')) return false;
        }
        return true;
    };
    // Reserved words are short: a longer name is not looked up.
    if (plain(name) && (name.size() > 10 || !reserved.contains(name.toLower()))) return name;
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

const TkxDialect& SQLiteDialect()
{
    static const SQLiteDialectImpl d;
    return d;
}

const TkxDialect& PostgreSQLDialect()
{
    static const PostgreSQLDialectImpl d;
    return d;
}

const TkxDialect& DialectOf(TkxBackend backend)
{
    return backend == TkxBackend::PostgreSQL ? PostgreSQLDialect() : SQLiteDialect();
}
