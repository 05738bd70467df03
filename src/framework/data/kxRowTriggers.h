// Row triggers a library contributes: statements in the SQL both backends
// read that the database runs after every insert, change or delete of a row
// of one table, so that rows another table keeps in step (the stock
// movements of document lines, say) are written by the database itself,
// whoever writes the table. A library registers them from its Register; a
// new database gets them after its tables and views, and the upgrade to the
// version that brought them creates them (and fills their rows for the rows
// already there).
//
// In the statements NEW.<column> is the row as written and OLD.<column> the
// row as it was; "{NOW}" stands for the backend's current local date and
// time. Each statement ends with ";".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TkxConnection;
class TkxDialect;

// On PostgreSQL a trigger function keeps the plans of its statements for the
// session: planned while the tables were small (a new company, a long run in
// one transaction) they would read the tables whole ever after, a cost that
// grows with every row. A trigger's statements find their rows by key, so
// its function runs without sequential scans where an index serves. It reads
// the tables of the schema it was made in, whatever the search path of the
// session whose statement fires it.
inline constexpr const char* kKeyedTriggerFunctionSettings = "SET enable_seqscan = off SET search_path FROM CURRENT";

struct TkxRowTriggerDecl {
    // Unique in the database: it names the triggers (Name + "_I", "_U",
    // "_D") and, on PostgreSQL, their function (Name + "_F").
    QString Name;
    // The table whose row writes run it.
    QString Table;
    // After a row is inserted (NEW), changed (OLD and NEW), deleted (OLD);
    // empty: nothing on that event.
    QString OnInsert;
    QString OnUpdate;
    QString OnDelete;
    // The change statements run only when one of these columns changed its
    // value (NULL to a value counts); empty: on any change.
    QStringList UpdateOf;
    // ... and none of these changed its value (empty: no such condition):
    // two declarations on one table split its changes between them.
    QStringList UpdateUnchanged;
    // Run once when the triggers are created on a database whose table has
    // rows already: brings what they keep up to those rows. Must leave what
    // exists alone (it may run on a database that has it). Empty: nothing.
    QString Fill;
    // The database version that brought them.
    int Version = 0;
    // The later version that changed their statements (0: none): the
    // upgrade to it writes them again.
    int RewrittenIn = 0;
};

// Adds the triggers to those of the program (a declaration of the same name
// is replaced).
void RegisterRowTrigger(const TkxRowTriggerDecl& trigger);
// The registered triggers, in order of registration.
QList<TkxRowTriggerDecl> RegisteredRowTriggers();

// The statements that drop the triggers (none is no error) and create them
// again, then their Fill, for the backend of the dialect.
QStringList RowTriggerStatements(const TkxDialect& dialect, const TkxRowTriggerDecl& trigger);
// Creates every registered trigger missing from the database, with its
// Fill, in one transaction (or inside the caller's open one); those there
// are left alone.
void CreateRowTriggers(TkxConnection& connection);
// Drops and creates every registered trigger again, with its Fill.
void RebuildRowTriggers(TkxConnection& connection);
