// Every difference between the SQL of the two backends lives in a dialect
// object, so that the rest of the program writes one SQL text for both.
#pragma once

#include "framework/data/kxTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TkxDialect {
public:
    virtual ~TkxDialect() = default;
    virtual TkxBackend Backend() const = 0;
    // "sqlite" or "postgresql".
    virtual QString Name() const = 0;

    // Statements run on every new connection before any other (foreign
    // keys, journal, busy time-out, date style ...).
    virtual QStringList SessionSetup() const = 0;

    // Placeholder of the 1-based parameter number n in native SQL.
    virtual QString Placeholder(int n) const = 0;

    // Literal of a date and time (milliseconds kept).
    virtual QString DateTimeLiteral(const QDateTime& value) const = 0;
    // Literal of the last instant of the date's day.
    virtual QString EndOfDayLiteral(const QDate& date) const = 0;
    // Expression of the current local date and time.
    virtual QString Now() const = 0;

    // Case-insensitive comparisons of text (upper and lower case of every
    // letter, accented ones included).
    QString EqualsCI(const QString& left, const QString& right) const;
    QString LikeCI(const QString& expr, const QString& pattern) const;

    // The clause that ends a SELECT whose rows the transaction locks until
    // it ends (" FOR UPDATE"); empty where a write transaction holds the
    // whole database from its start (SQLite).
    virtual QString ForUpdate() const { return {}; }

    // The statement that opens a transaction whose reads all see one
    // snapshot of the database (what other connections commit meanwhile
    // stays out of every read until it ends); ended by COMMIT.
    virtual QString BeginReadSnapshot() const { return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }

    // Statements run at the start of that transaction and undone at its
    // end: settings for the large grouped reads it is opened for.
    virtual QStringList ReadSnapshotSetup() const { return {}; }

    // A second connection reading the snapshot of a first one: the query
    // that gives the first one's snapshot a name (empty where a snapshot
    // cannot be handed over), and the statement the second one runs first
    // in its own read-snapshot transaction to take it.
    virtual QString SnapshotExportQuery() const { return {}; }
    virtual QString SnapshotImport(const QString& name) const
    {
        (void)name;
        return {};
    }
    // Where a snapshot cannot be handed over: a statement that makes a
    // read-snapshot transaction take its snapshot at once.
    virtual QString SnapshotStartQuery() const { return {}; }

    // The SQL of a number text moved on by a step: `text` is an expression
    // of a text made of capital letters A to Z, then digits (anything after
    // them is dropped), `step` one of an integer. The result keeps the
    // letters and writes the digits' value plus the step (0 when below)
    // right-aligned in as many digits as there were, with zeros, whole when
    // longer ("A000999" and 1 give "A001000", "99" and 1 "100", "" and 1
    // "1"). Valid for texts of up to 18 digits.
    virtual QString NextNumberText(const QString& text, const QString& step) const = 0;

    // Money in SQL, exact to the fourth decimal whatever the number of rows
    // or writes (SQLite keeps decimal columns as binary doubles and would
    // add them as such; PostgreSQL's numeric adds exactly as it stands).
    // SumMoney: the aggregate SUM of amounts over a group's rows (null over
    // no rows or only nulls); every sum of money columns in SQL is written
    // with it. AddMoney: left + right, for a kept total added to row after
    // row (Debe = Debe + the line's amount). On SQLite the result is a whole
    // number, a double that reads back as the exact amount, or, from 2^39
    // (549,755 million) on, the amount's decimal text; the layer reads each
    // as the amount. (A kept total stored in a NUMERIC column of SQLite
    // stays exact below that bound only: the column holds a double.)
    virtual QString SumMoney(const QString& expr) const { return QStringLiteral("SUM(%1)").arg(expr); }
    virtual QString AddMoney(const QString& left, const QString& right) const
    {
        return QStringLiteral("(%1 + %2)").arg(left, right);
    }

    // The month (1-12) and the quarter (1-4) of a date expression, as whole
    // numbers (the place of SQL Server's DATEPART(m, ...) and DATEPART(q, ...)).
    virtual QString MonthOf(const QString& expr) const
    {
        return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(expr);
    }
    virtual QString QuarterOf(const QString& expr) const
    {
        return QStringLiteral("CAST(EXTRACT(QUARTER FROM %1) AS INTEGER)").arg(expr);
    }
    // The year and the week of the year of a date expression, as whole
    // numbers; weeks start on Monday and week 1 is the
    // one that holds 1 January (SQL Server's DATEPART(wk, ...) after SET
    // DATEFIRST 1), without any setting of the server's.
    virtual QString YearOf(const QString& expr) const
    {
        return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(expr);
    }
    virtual QString WeekOf(const QString& expr) const
    {
        return QStringLiteral("((CAST(EXTRACT(DOY FROM %1) AS INTEGER) + CAST(EXTRACT(ISODOW FROM DATE_TRUNC('year', %1)) AS "
                              "INTEGER) - 2) / 7 + 1)")
            .arg(expr);
    }
    // The year and month of a date expression as the text "2024/ 3" (the
    // month padded to two places with a blank), with the day too when
    // asked ("2024/ 3/ 5"): one date formatting a row instead of a number
    // per part.
    virtual QString YearMonthText(const QString& expr, bool withDay) const
    {
        return QStringLiteral("REPLACE(TO_CHAR(%1, '%2'), '/0', '/ ')")
            .arg(expr, withDay ? QStringLiteral("YYYY/MM/DD") : QStringLiteral("YYYY/MM"));
    }
    // The text of a whole-number expression, to compare it with a text
    // column (PostgreSQL compares no number with a text): 7 gives '7'.
    QString IntegerAsText(const QString& expr) const { return QStringLiteral("CAST(%1 AS TEXT)").arg(expr); }

    // " LIMIT n" to end a SELECT with (the place of SQL Server's TOP).
    QString Limit(int rows) const;

    // A name as SQL writes it: plain names as they stand, others quoted ("Mi
    // Tabla"). Both backends quote alike, so it needs no dialect object.
    static QString QuoteIdentifier(const QString& name);

    // Column declarations for CREATE TABLE.
    virtual QString ColumnType(TFieldType type, int size = 0) const = 0;
    // The definition of a column the database numbers: "<name> <type>
    // <identity>", with the key clause when `isKey`. `type` is Integer or
    // Largeint; a backend may widen it (SQLite numbers rows in 64 bits).
    virtual QString IdentityColumn(const QString& name, TFieldType type, bool isKey) const = 0;
    // True where only the table's key column can be numbered by the
    // database (SQLite): an identity column is then always the key.
    virtual bool IdentityIsAlwaysKey() const { return false; }

    // The words that start the creation of a view left as it is when it
    // exists ("CREATE VIEW IF NOT EXISTS"; where the backend has no such
    // clause, one that replaces it by the same definition).
    virtual QString CreateViewIfMissing() const { return QStringLiteral("CREATE VIEW IF NOT EXISTS"); }

    // Bulk writes (kxBulkInsert.h): the most parameters one statement may
    // bind, and the most rows one multi-row INSERT carries.
    virtual int MaxParameters() const = 0;
    virtual int MaxRowsPerInsert() const = 0;
    // Where the server takes a batch of rows as one array per column: the
    // statement that inserts the rows of the arrays bound as its
    // parameters (one per column, in order; each array's elements typed as
    // the column's type says), and how many rows one carries. Empty: the
    // backend has no arrays, and rows go as multi-row VALUES lists.
    virtual QString ArrayRowsInsert(const QString& table, const QStringList& columns, const QList<TFieldType>& types) const
    {
        (void)table;
        (void)columns;
        (void)types;
        return {};
    }
    virtual int MaxRowsPerArrayInsert() const { return 0; }
    // The same for changes by key (kxBulkInsert.h, TkxBulkUpdater): the
    // statement that sets `columns` of the rows of `table` whose `keys`
    // match and whose `checks` still hold the values given (NullSafeEquals),
    // from the arrays bound as its parameters (the keys', the checks', then
    // the columns', in order, each typed as `types` says), and that meet
    // `condition` (a fixed text on the table's columns) when one is given.
    // Empty: one prepared UPDATE per row.
    virtual QString ArrayRowsUpdate(const QString& table, const QStringList& keys, const QStringList& checks,
                                    const QStringList& columns, const QList<TFieldType>& types,
                                    const QString& condition = {}) const
    {
        (void)condition;
        (void)table;
        (void)keys;
        (void)checks;
        (void)columns;
        (void)types;
        return {};
    }
    // `left` and `right` equal, or both null.
    virtual QString NullSafeEquals(const QString& left, const QString& right) const = 0;
    // A condition that `expr` (a text) is one of the texts of the parameter
    // `param` (":NAME"), which is bound to TextListValue of the texts.
    virtual QString InTextList(const QString& expr, const QString& param) const = 0;
    virtual QString TextListValue(const QStringList& texts) const = 0;
    // The same for whole numbers: `expr` (an integer column, its index still
    // used) is one of the numbers of `param`, bound to TextListValue of the
    // numbers written as texts.
    virtual QString InIntegerList(const QString& expr, const QString& param) const = 0;

    // A SELECT of one column: the names of the base tables (no views) of the
    // connection's database, or of its schema, ordered by name.
    virtual QString BaseTablesQuery() const = 0;

    // Server sessions (empty texts: the backend has none). SessionsQuery
    // gives the client sessions of the connection's database, one row each:
    // ID, Status, Login, HostName, BlockByID, DBName, Command, LastBatch,
    // ProgramName, CPUTime, DiskIO. SessionCommandQuery (parameter
    // PARAM_ID) the statement a session is running, no row when it runs
    // none. SessionKillQuery (PARAM_ID, PARAM_APP) ends that session when
    // its application name is PARAM_APP (letter case aside) and gives one
    // row when it did.
    virtual QString SessionsQuery() const { return {}; }
    virtual QString SessionCommandQuery() const { return {}; }
    virtual QString SessionKillQuery() const { return {}; }

    // The planner's statistics of a table (empty texts: the backend's
    // plans keep none that go stale). PlannerRowsQuery (parameter
    // PARAM_TABLE) gives one row: the rows the statistics count, below 0
    // when never gathered; RefreshStatisticsStatement gathers them again,
    // skipping a table another session holds for the same purpose.
    virtual QString PlannerRowsQuery() const { return {}; }
    virtual QString RefreshStatisticsStatement(const QString& table) const
    {
        Q_UNUSED(table);
        return {};
    }
};

const TkxDialect& SQLiteDialect();
const TkxDialect& PostgreSQLDialect();
const TkxDialect& DialectOf(TkxBackend backend);
