// Table declarations: every table of the program is declared once, in C++.
// The declaration is the one source of the table: the CREATE statements of
// either backend (through the connection's dialect) and the typed fields of
// the table's data components (kxDBComponent.h) both come from it.
#pragma once

#include "framework/data/kxTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class TkxConnection;
class TkxDialect;

struct TkxColumnDecl {
    QString Name;
    TFieldType Type = TFieldType::Unknown;
    int Size = 0;          // characters of a String column (0: the dialect's default)
    bool NotNull = false;
    // Default as a portable SQL expression ("0", "''"); the token "NOW"
    // stands for the current local date and time of the backend. Empty: none.
    QString Default;
    // The database numbers the rows (at most one identity column per table).
    bool Identity = false;
    // Database version in which the column first appeared (0: with its table).
    int Version = 0;
    // Database version in which the column took its present type (0: it
    // always had it), and the type and size it had before.
    int RetypedIn = 0;
    TFieldType FormerType = TFieldType::Unknown;
    int FormerSize = 0;
    // A String column whose values compare and sort byte by byte on every
    // backend (codes such as account numbers): COLLATE "C" on PostgreSQL,
    // SQLite's own comparison.
    bool ByteOrder = false;
    // Database version in which the column took its present name (0: it
    // always had it), and the name it had before.
    int RenamedIn = 0;
    QString FormerName;
    // A stored generated column: the database computes it from the row's
    // other columns by this expression (SQL both backends read); the data
    // layer never writes it. Empty: a plain column.
    QString Generated;
    // Database version in which a plain column became generated (0: it
    // always was); the upgrade to it keeps the rows.
    int GeneratedIn = 0;
};

struct TkxIndexDecl {
    QString Name; // unique in the database; empty: "IX_<table>_<columns>"
    QStringList Columns;
    bool Unique = false;
    // The columns compared without letter case (the index is on their
    // lower-case form, as the dialect's case-insensitive comparison is).
    bool IgnoreCase = false;
};

struct TkxTableDecl {
    QString Name;
    QList<TkxColumnDecl> Columns;
    // Empty with an identity column: the identity column is the key.
    QStringList PrimaryKey;
    QList<TkxIndexDecl> Indexes;
    struct ForeignKey {
        QStringList Columns;
        QString RefTable;
        QStringList RefColumns;
        bool Cascade = false; // deleting the referenced row deletes this one
        // Database version in which the key was added to an existing table
        // (0: with the table). That version's Upgrades of the table run
        // before the key, to remove the rows it would refuse.
        int Version = 0;
        // Changing the referenced key changes this one's to the same values.
        bool CascadeUpdate = false;
    };
    // A table that references another is declared after it.
    QList<ForeignKey> ForeignKeys;
    // Keys the table had until a version: the upgrade to DroppedIn removes
    // them, keeping every row (the rows they would have deleted or refused
    // from then on stay).
    struct FormerForeignKey {
        ForeignKey Key;
        int DroppedIn = 0;
    };
    QList<FormerForeignKey> FormerForeignKeys;
    // Rows belong to a company: the Smallint column "Empresa" says which,
    // and data components select and fill it themselves.
    bool PerCompany = false;
    // Database version in which the table first appeared (0: the first).
    int Version = 0;
    // Statements in the SQL both backends read that the upgrade to a
    // version runs on the table's rows after its columns of that version
    // are in place (to fill new columns from the old ones).
    struct Upgrade {
        int Version = 0;
        QString Sql;
    };
    QList<Upgrade> Upgrades;
    // Statements in the dialect's own SQL that come with the table wherever
    // its creation statements go, after the table and its indexes: what a
    // declaration cannot say (an index on expressions, the triggers that
    // keep a table of sums in step with the tables it sums). Each must
    // leave alone what exists already, as the table's creation does: they
    // run again at every start. nullptr: none.
    QStringList (*Companions)(const TkxDialect& dialect) = nullptr;
};

// A view of the database: a SELECT over declared tables, written in the SQL
// both backends read, with the names of its columns. A library declares its
// views beside its tables (TkxLibrary::Views); a new database creates them
// after every table. A sum of money in it is written ViewSumMoney(expr):
// the view is made with the dialect's exact sum (TkxDialect::SumMoney).
struct TkxViewDecl {
    QString Name;
    QStringList Columns;
    QString Select;
};
QString ViewSumMoney(const QString& expr);

// Shorthands for declarations: a column, the same with a default (a
// portable SQL expression, see TkxColumnDecl::Default), the same not null,
// the same numbered by the database, the same first present in a version.
TkxColumnDecl SchemaColumn(const char* name, TFieldType type, int size = 0);
TkxColumnDecl WithDefault(TkxColumnDecl column, const char* value, bool notNull = false);
TkxColumnDecl NotNull(TkxColumnDecl column);
TkxColumnDecl AsIdentity(TkxColumnDecl column);
TkxColumnDecl Since(int version, TkxColumnDecl column);
// The column whose type became its present one in `version`; before it was
// formerType (of formerSize characters for a String). The upgrade to that
// version keeps every row, converting the values (CAST).
TkxColumnDecl Retyped(int version, TFieldType formerType, int formerSize, TkxColumnDecl column);
// The column that compares in byte order (TkxColumnDecl::ByteOrder).
TkxColumnDecl InByteOrder(TkxColumnDecl column);
// The column named formerName until `version`; the upgrade to that version
// renames it, keeping its values.
TkxColumnDecl Renamed(int version, const char* formerName, TkxColumnDecl column);
// The column computed and stored by the database from the expression
// (TkxColumnDecl::Generated); a plain column until `since` when not 0.
TkxColumnDecl GeneratedAs(const char* expression, TkxColumnDecl column, int since = 0);
// A table named name with those columns and key; a table of one company's
// rows (perCompany) gets a first column "Empresa", also first in its key
// when it has one. For the tests' and benchmarks' throw-away tables: the
// program's schema files fill a TkxTableDecl member by member
// (docs/where.md, "Declaring a table").
TkxTableDecl DeclareTable(const char* name, QList<TkxColumnDecl> columns, QStringList key, bool perCompany);

// The column of a declaration by name (letter case ignored); nullptr when absent.
const TkxColumnDecl* FindColumn(const TkxTableDecl& table, const QString& name);
// The table of a list by name (letter case ignored); nullptr when absent.
const TkxTableDecl* FindTable(const QList<TkxTableDecl>& tables, const QString& name);
// The same, throwing EDatabaseError "La tabla <name> no está declarada"
// when absent: for the data component of a table its library declares.
const TkxTableDecl& TableOf(const QList<TkxTableDecl>& tables, const QString& name);
// The key of a data component on the table: the primary key less the
// company column of a per-company table, as a ";"-list.
QString ComponentKeyFields(const TkxTableDecl& table);

// The tables of the framework itself (_Audit, _CustomerDCFields, _CustomerDCEvents,
// _Modules, _ModulesUser, _SchemaMark).
const QList<TkxTableDecl>& FrameworkTables();
// One of them by name (TableOf over FrameworkTables()).
const TkxTableDecl& FrameworkTable(const QString& name);

// The table as a database of that version has it: without the columns
// (or the table: no columns) that came later, with the former types of
// the columns retyped later, and with the foreign keys dropped later.
TkxTableDecl TableAtVersion(const TkxTableDecl& table, int version);
// The statements that bring the table from version - 1 to `version`: the
// columns added in it, the types changed in it and the foreign keys added
// or dropped in it (a table whose columns change type or whose keys change
// is rebuilt on SQLite, its rows copied over), then the table's
// Upgrades of that version. Empty when nothing of the table changed then;
// the table itself must exist before `version`.
QStringList UpgradeTableStatements(const TkxDialect& dialect, const TkxTableDecl& table, int version);

// The statements that create the table and its indexes when they do not
// exist yet. Throws EDatabaseError on a declaration that cannot be built
// (no columns, two identity columns, a key or index naming no column, a
// per-company table without its Smallint "Empresa" column).
QStringList CreateTableStatements(const TkxDialect& dialect, const TkxTableDecl& table);

// The statement that creates the view when it does not exist.
QString CreateViewStatement(const TkxDialect& dialect, const TkxViewDecl& view);
// Creates the views that do not exist yet, in one transaction (or inside the
// caller's open transaction); their tables must exist.
void CreateViews(TkxConnection& connection, const QList<TkxViewDecl>& views);
// Drops the view (none is no error) and creates it again.
void RebuildView(TkxConnection& connection, const TkxViewDecl& view);

// Creates the tables that do not exist yet, with their indexes, in one
// transaction (or inside the caller's open transaction). Existing tables
// are left as they are.
void CreateTables(TkxConnection& connection, const QList<TkxTableDecl>& tables);
