// The bulk path of the database layer: many rows written into one table
// with few round trips. Rows are gathered and sent as multi-row INSERT
// statements, prepared once per size, as many rows per statement as the
// connection's dialect allows. Imports, company copies and batch processes
// write through it.
#pragma once

#include "framework/data/kxVariant.h"

#include <QString>
#include <QStringList>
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
