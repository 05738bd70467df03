#include "framework/data/kxDialect.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

class SQLiteDialectImpl final : public TkxDialect {
public:
    TkxBackend Backend() const override { return TkxBackend::SQLite; }
    QString Name() const override { return QStringLiteral("sqlite"); }
    QStringList SessionSetup() const override
    {
        return {QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("PRAGMA busy_timeout = 30000"),
                QStringLiteral("PRAGMA case_sensitive_like = ON"), QStringLiteral("PRAGMA synchronous = NORMAL")};
    }
    QString Placeholder(int n) const override { return u'?' + QString::number(n); }
    QString DateTimeLiteral(const QDateTime& value) const override
    {
        return u'\'' + value.toString(kDateTimeFormat) + u'\'';
    }
    QString EndOfDayLiteral(const QDate& date) const override
    {
        return u'\'' + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59.999'");
    }
    QString DatePart(TkxDatePart part, const QString& e) const override
    {
        auto f = [&](const char* fmt) { return QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(fmt), e); };
        switch (part) {
        case TkxDatePart::Year: return f("%Y");
        case TkxDatePart::Month: return f("%m");
        case TkxDatePart::Day: return f("%d");
        case TkxDatePart::DayOfYear: return f("%j");
        case TkxDatePart::Hour: return f("%H");
        case TkxDatePart::Minute: return f("%M");
        case TkxDatePart::Second: return f("%S");
        case TkxDatePart::Quarter: return QStringLiteral("((%1 + 2) / 3)").arg(f("%m"));
        case TkxDatePart::Weekday: return QStringLiteral("(((%1 + 6) % 7) + 1)").arg(f("%w"));
        case TkxDatePart::Week:
            // ISO week: the week of the Thursday of the date's week.
            return QStringLiteral("((CAST(strftime('%j', date(%1, '-3 days', 'weekday 4')) AS INTEGER) - 1) / 7 + 1)").arg(e);
        }
        return {};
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
    QString IdentityColumn(const QString& name) const override
    {
        return QuoteIdentifier(name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }
};

class PostgreSQLDialectImpl final : public TkxDialect {
public:
    TkxBackend Backend() const override { return TkxBackend::PostgreSQL; }
    QString Name() const override { return QStringLiteral("postgresql"); }
    QStringList SessionSetup() const override
    {
        return {QStringLiteral("SET client_encoding = 'UTF8'"), QStringLiteral("SET DateStyle = 'ISO, DMY'"),
                QStringLiteral("SET extra_float_digits = 1")};
    }
    QString Placeholder(int n) const override { return u'$' + QString::number(n); }
    QString DateTimeLiteral(const QDateTime& value) const override
    {
        return QStringLiteral("TIMESTAMP '") + value.toString(kDateTimeFormat) + u'\'';
    }
    QString EndOfDayLiteral(const QDate& date) const override
    {
        return QStringLiteral("TIMESTAMP '") + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59.999999'");
    }
    QString DatePart(TkxDatePart part, const QString& e) const override
    {
        auto f = [&](const char* field) { return QStringLiteral("CAST(EXTRACT(%1 FROM %2) AS INTEGER)").arg(QLatin1String(field), e); };
        switch (part) {
        case TkxDatePart::Year: return f("YEAR");
        case TkxDatePart::Quarter: return f("QUARTER");
        case TkxDatePart::Month: return f("MONTH");
        case TkxDatePart::Day: return f("DAY");
        case TkxDatePart::DayOfYear: return f("DOY");
        case TkxDatePart::Week: return f("WEEK");
        case TkxDatePart::Weekday: return f("ISODOW");
        case TkxDatePart::Hour: return f("HOUR");
        case TkxDatePart::Minute: return f("MINUTE");
        case TkxDatePart::Second: return QStringLiteral("CAST(FLOOR(EXTRACT(SECOND FROM %1)) AS INTEGER)").arg(e);
        }
        return {};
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
    QString IdentityColumn(const QString& name) const override
    {
        return QuoteIdentifier(name) + QStringLiteral(" INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }
};

} // namespace

QString TkxDialect::FloatLiteral(double value) const
{
    return QString::number(value, 'g', 15);
}

QString TkxDialect::TextLiteral(const QString& text) const
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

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
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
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
    if (plain.match(name).hasMatch() && !reserved.contains(name.toLower())) return name;
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

QString TkxDialect::CreateTempTable(const QString& name, const QString& columns) const
{
    return QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(QuoteIdentifier(name), columns);
}

QString TkxDialect::Upsert(const QString& table, const QStringList& columns, const QStringList& keyColumns) const
{
    QStringList cols, params, keys, sets;
    for (const QString& c : columns) {
        cols << QuoteIdentifier(c);
        params << u':' + c;
        if (!keyColumns.contains(c, Qt::CaseInsensitive))
            sets << QuoteIdentifier(c) + QStringLiteral(" = excluded.") + QuoteIdentifier(c);
    }
    for (const QString& k : keyColumns) keys << QuoteIdentifier(k);
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) ")
                      .arg(QuoteIdentifier(table), cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")),
                           keys.join(QStringLiteral(", ")));
    sql += sets.isEmpty() ? QStringLiteral("DO NOTHING") : QStringLiteral("DO UPDATE SET ") + sets.join(QStringLiteral(", "));
    return sql;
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
