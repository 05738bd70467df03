// Table declarations: every table of the program is declared once, in C++,
// and created from that declaration on either backend through the
// connection's dialect.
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
};

struct TkxIndexDecl {
    QString Name; // unique in the database; empty: "IX_<table>_<columns>"
    QStringList Columns;
    bool Unique = false;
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
    };
    // A table that references another is declared after it.
    QList<ForeignKey> ForeignKeys;
};

// Shorthands for declarations: a column, the same with a default (a
// portable SQL expression, see TkxColumnDecl::Default), the same not null.
TkxColumnDecl SchemaColumn(const char* name, TFieldType type, int size = 0);
TkxColumnDecl WithDefault(TkxColumnDecl column, const char* value, bool notNull = false);
TkxColumnDecl NotNull(TkxColumnDecl column);

// The tables of the framework itself (_Audit, _CustomerDCFields, _CustomerDCEvents,
// _Modules, _ModulesUser).
const QList<TkxTableDecl>& FrameworkTables();

// Registry of the tables of each subsystem, filled at start-up by explicit
// calls (RegisterSchema(u"framework"_s, FrameworkTables()) ...). A second
// registration of a subsystem replaces its tables.
void RegisterSchema(const QString& subsystem, QList<TkxTableDecl> tables);
// Names of the registered subsystems, in order of registration.
QStringList RegisteredSubsystems();
// The tables of a subsystem (empty when not registered).
QList<TkxTableDecl> RegisteredTables(const QString& subsystem);

// The statements that create the table and its indexes when they do not
// exist yet. Throws EDatabaseError on a declaration that cannot be built
// (no columns, two identity columns, a key or index naming no column).
QStringList CreateTableStatements(const TkxDialect& dialect, const TkxTableDecl& table);

// Creates the tables that do not exist yet, with their indexes, in one
// transaction (or inside the caller's open transaction). Existing tables
// are left as they are.
void CreateTables(TkxConnection& connection, const QList<TkxTableDecl>& tables);
