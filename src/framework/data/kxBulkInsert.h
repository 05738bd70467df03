// The bulk path of the database layer: many rows written into one table
// with few round trips. Rows are gathered and sent as multi-row INSERT
// statements, prepared once per size, as many rows per statement as the
// connection's dialect allows. Imports, company copies and batch processes
// write through it.
#pragma once

#include "framework/data/kxVariant.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TkxConnection;
class TkxDbStatement;

class TkxBulkInserter {
public:
    // Rows of `columns` (names as the table declares them) into `table`.
    // Throws EDatabaseError when no column is given.
    TkxBulkInserter(TkxConnection& connection, const QString& table, const QStringList& columns);
    // Rows still gathered are written (errors then are swallowed: call
    // Flush first to see them).
    ~TkxBulkInserter();
    TkxBulkInserter(const TkxBulkInserter&) = delete;
    TkxBulkInserter& operator=(const TkxBulkInserter&) = delete;

    const QStringList& Columns() const { return m_columns; }
    // Adds one row: one value per column, in the order of Columns(). A
    // row of another length throws EDatabaseError and adds nothing. Full
    // batches are sent as they fill, and the program goes on while the
    // server writes one (the error of a batch comes with the next call):
    // until Flush, nothing else may run on the connection.
    void Add(const VariantList& row);
    // Sends the rows still gathered and waits until every batch is written.
    void Flush();
    // Rows sent to the database so far.
    int64_t RowsWritten() const { return m_written; }
    // Rows per statement: the dialect's limit of rows, and of parameters
    // divided by the columns.
    int RowsPerStatement() const { return m_rowsPerStatement; }

private:
    TkxDbStatement& StatementFor(int rows);
    void Send(int rows);
    void FinishSent();

    TkxConnection& m_connection;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement = 1;
    std::vector<Variant> m_pending; // rows gathered, column by column
    int m_pendingRows = 0;
    int64_t m_written = 0;
    std::unique_ptr<TkxDbStatement> m_full;    // the statement of a full batch
    std::unique_ptr<TkxDbStatement> m_partial; // the last one of another size
    int m_partialRows = 0;
    TkxDbStatement* m_sent = nullptr; // the batch the server may still be writing
    QString m_arraySql; // the backend's insert of one array per column, when it has one
};

// Rows of one table changed by key, many at a time: each row gives the
// values of the key columns, then those the row must still hold (the
// checks, compared null or not: a row changed meanwhile is left alone, and
// the count of rows changed tells), then the new values of the columns.
// A condition, when given, is a fixed text on the table's own columns (no
// value from outside: those go as checks) that a row must also meet to be
// changed, as the checks. Where the server takes arrays (PostgreSQL) the rows gathered go as one
// UPDATE per batch of rows (the dialect's ArrayRowsUpdate); elsewhere
// (SQLite, in the program's own process) each row runs one prepared UPDATE,
// as fast there. The caller holds the transaction the writes belong to.
class TkxBulkUpdater {
public:
    // Throws EDatabaseError when no key or no column is given.
    TkxBulkUpdater(TkxConnection& connection, const QString& table, const QStringList& keys, const QStringList& columns,
                   const QStringList& checks = {}, const QString& condition = {});
    ~TkxBulkUpdater();
    TkxBulkUpdater(const TkxBulkUpdater&) = delete;
    TkxBulkUpdater& operator=(const TkxBulkUpdater&) = delete;

    // One row: the keys' values, the checks', then the columns', in order. A row
    // of another length throws EDatabaseError and adds nothing. Full
    // batches are written as they fill.
    void Add(const VariantList& row);
    // Writes the rows still gathered; returns the rows the database
    // changed since the last Flush (or Clear).
    int64_t Flush();
    // Drops the rows gathered and not written (their transaction failed).
    void Clear();
    int Pending() const { return m_pendingRows; }

private:
    void Send();

    TkxConnection& m_connection;
    QString m_table;
    QStringList m_keys, m_checks, m_columns;
    QString m_sql;
    bool m_arrays = false;
    int m_rowsPerStatement = 1;
    std::vector<Variant> m_pending;
    int m_pendingRows = 0;
    int64_t m_changed = 0;
    std::unique_ptr<TkxDbStatement> m_statement;
};

class TkxTableQuery;
class TRowValues;
class TField;

// The new records of a table query gathered and written together: while it
// stands, each record the query inserts has gone through its rules as
// usual (they run before the write) and is kept, with the columns the
// query's own insert would write, instead of being written; Flush writes
// the records kept, those with the same columns together by multi-row
// statements (TkxBulkInserter). A record whose insert takes values back
// from the database (an identity, a generated column, a key left empty),
// or that another bracket of the query writes, is written at once, after
// those kept before it. Until Flush the records are not in the database:
// the caller flushes before it reads or edits one of them, and before it
// commits. Records not flushed when it goes are dropped (they belong to a
// transaction that failed); the query then writes its inserts itself again.
class TkxBatchedInserts {
public:
    explicit TkxBatchedInserts(TkxTableQuery& query);
    ~TkxBatchedInserts();
    TkxBatchedInserts(const TkxBatchedInserts&) = delete;
    TkxBatchedInserts& operator=(const TkxBatchedInserts&) = delete;

    // Records kept and not yet written.
    int Pending() const { return m_pending; }
    // Writes the records kept (each group in the order it was kept). An
    // error of the database comes out of it; the records are dropped then.
    void Flush();

private:
    void Keep(TRowValues& values, const std::function<void()>& insert);

    struct TGroup {
        QList<TField*> fields;
        std::unique_ptr<TkxBulkInserter> inserter;
        std::vector<VariantList> rows;
    };
    TkxTableQuery& m_query;
    std::function<void(TRowValues&, const std::function<void()>&)> m_previous;
    std::vector<TGroup> m_groups;
    int m_pending = 0;
};

// The updates of a table query gathered and written together: while it
// stands, each changed record the query posts has gone through its rules
// as usual and is kept, by key, with the columns it changes and the values
// they had when read, instead of being written; Flush writes the records
// kept, those that change the same columns together (TkxBulkUpdater), each
// found by its key (the company's column first when the key leaves it
// out) and by the values it replaces, as the query's own update finds it.
// Until Flush the changes are not in the database: the caller flushes
// before it reads one of them again, and before it commits. Changes not
// flushed when it goes are dropped; the query then writes its updates
// itself again. A record posted twice is refused (EDatabaseError): flush
// between the two.
class TkxBatchedUpdates {
public:
    explicit TkxBatchedUpdates(TkxTableQuery& query);
    ~TkxBatchedUpdates();
    TkxBatchedUpdates(const TkxBatchedUpdates&) = delete;
    TkxBatchedUpdates& operator=(const TkxBatchedUpdates&) = delete;

    // Records kept and not yet written.
    int Pending() const { return m_pending; }
    // Writes the records kept; true when the database changed every one of
    // them (false: a row changed meanwhile, or gone, was left alone). An
    // error of the database comes out of it; the records are dropped then.
    bool Flush();

private:
    void Keep(TRowValues& values, const TRowValues& original);

    struct TGroup {
        QList<TField*> fields;
        std::unique_ptr<TkxBulkUpdater> updater;
    };
    TkxTableQuery& m_query;
    std::function<void(TRowValues&, const TRowValues&)> m_previous;
    QList<TField*> m_keys;
    std::vector<TGroup> m_groups;
    QSet<QString> m_kept;
    int m_pending = 0;
};

