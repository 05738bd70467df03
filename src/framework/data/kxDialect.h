// Every difference between the SQL of the two backends lives in a dialect
// object, so that the rest of the program writes one SQL text for both.
#pragma once

#include "framework/data/kxTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

enum class TkxDatePart { Year, Quarter, Month, Day, DayOfYear, Week, Weekday, Hour, Minute, Second };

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
    // Decimal literal with a point and up to 15 significant digits.
    QString FloatLiteral(double value) const;
    // Quoted text literal ('' doubles a quote). Only for texts that the
    // program itself writes: user input always travels as a parameter.
    QString TextLiteral(const QString& text) const;

    // Integer expression of a part of a date: weekday 1 = Monday .. 7 =
    // Sunday; week is the ISO 8601 week.
    virtual QString DatePart(TkxDatePart part, const QString& expr) const = 0;
    // Expression of the current local date and time.
    virtual QString Now() const = 0;

    // Case-insensitive comparisons of text (upper and lower case of every
    // letter, accented ones included).
    QString EqualsCI(const QString& left, const QString& right) const;
    QString LikeCI(const QString& expr, const QString& pattern) const;

    // " LIMIT n" to end a SELECT with (the place of SQL Server's TOP).
    QString Limit(int rows) const;

    // A name as SQL writes it: plain names as they stand, others quoted ("Mi
    // Tabla"). Both backends quote alike, so it needs no dialect object.
    static QString QuoteIdentifier(const QString& name);

    // Column declarations for CREATE TABLE.
    virtual QString ColumnType(TFieldType type, int size = 0) const = 0;
    // "<name> <integer identity primary key>".
    virtual QString IdentityColumn(const QString& name) const = 0;
    // CREATE TEMP TABLE statement.
    QString CreateTempTable(const QString& name, const QString& columns) const;
    // INSERT ... ON CONFLICT (keys) DO UPDATE SET ... with one placeholder
    // per column, in `columns` order, named as in the program's parameter
    // form (":name").
    QString Upsert(const QString& table, const QStringList& columns, const QStringList& keyColumns) const;
};

const TkxDialect& SQLiteDialect();
const TkxDialect& PostgreSQLDialect();
const TkxDialect& DialectOf(TkxBackend backend);
