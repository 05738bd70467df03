// The mark a database keeps of its last preparation at the program's start
// (the table _SchemaMark, one row): the fingerprint of the statements that
// preparation ran (the tables with their indexes, the views, the row
// triggers, as the program declares them) and the count of objects its
// schema held afterwards. A start that would run the same statements on a
// database holding the same count of objects skips the preparation: a new
// program version, another program version's preparation (which writes its
// own fingerprint) or an object dropped or added since make the start
// prepare the database again.
#pragma once

#include <QString>
#include <QStringList>

class TkxConnection;

// The fingerprint of a preparation's statements (SHA-256, in hexadecimal).
QString SchemaFingerprint(const QStringList& statements);

// The objects of the connection's schema: its tables, indexes, views,
// sequences and triggers (SQLite's own tables left out; on PostgreSQL a
// trigger's function goes only with its trigger).
int SchemaObjectCount(TkxConnection& connection);

// Whether the database holds the mark of `fingerprint` with the schema's
// present count of objects and a row in each of `tablesWithRows`, read in
// one statement; false when it holds no mark (nor its table).
bool SchemaMarkMatches(TkxConnection& connection, const QString& fingerprint, const QStringList& tablesWithRows = {});

// Records `fingerprint` with the schema's present count of objects, in
// place of the mark there was; inside the preparation's transaction.
void WriteSchemaMark(TkxConnection& connection, const QString& fingerprint);

// Inside the caller's transaction, until it ends: waits while another
// connection prepares the same database (the same schema on PostgreSQL, an
// advisory lock of its name); then re-reading the mark tells whether that
// one has prepared it. On SQLite the transaction's own write lock (BEGIN
// IMMEDIATE) does it, and this takes nothing more.
void LockSchemaPreparation(TkxConnection& connection);
