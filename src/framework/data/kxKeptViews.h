// Views that the database keeps as tables, the portable form of an indexed
// view: a declared view (TkxViewDecl) whose rows group the rows of one
// source table by columns that table has too (a document's totals by its
// key) can be registered as kept. Its rows are then stored in a table of the
// view's name, filled from the view's SELECT when it is created, indexed on
// the group columns and kept by triggers of the source table on both
// backends: every insert, update or delete of a source row computes its
// group's rows again. Reading one group costs an index lookup, whatever the
// size of the source; writing a source row costs reading its group.
// CreateViews and RebuildView (kxSchema.h) create and rebuild kept views like
// the others; the SELECT stays readable as the view Name + "_Fuente".
#pragma once

#include <QString>
#include <QStringList>

class TkxConnection;
struct TkxViewDecl;

// Registers the view of that name (a library's, from its Register) as kept
// from the source table, grouped by the columns. `readColumns`, when given,
// are every other source column the view's SELECT reads: an update of a
// source row that changes none of them nor a group column then leaves the
// view as it is, and one that keeps the row in its group computes that
// group once (the writes of a document's quantities cost nothing there).
void RegisterKeptView(const QString& view, const QString& sourceTable, const QStringList& groupColumns,
                      const QStringList& readColumns = {});
bool IsKeptView(const QString& view);

// Creates the kept view (helper view, table, index, triggers) when its table
// does not exist yet; inside the caller's transaction.
void CreateKeptView(TkxConnection& connection, const TkxViewDecl& view);
// Drops the kept view with its triggers (none is no error) and creates it
// again; inside the caller's transaction.
void RebuildKeptView(TkxConnection& connection, const TkxViewDecl& view);
