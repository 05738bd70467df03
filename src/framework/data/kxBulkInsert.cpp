#include "framework/data/kxBulkInsert.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"

#include <algorithm>

TkxBulkInserter::TkxBulkInserter(TkxConnection& connection, const QString& table, const QStringList& columns)
    : m_connection(connection), m_table(table), m_columns(columns)
{
    if (m_columns.isEmpty())
        throw EDatabaseError(QStringLiteral("No hay columnas que escribir en la tabla %1").arg(table));
    const TkxDialect& d = connection.Dialect();
    m_rowsPerStatement = std::max(1, std::min(d.MaxRowsPerInsert(), d.MaxParameters() / int(m_columns.size())));
    m_pending.reserve(size_t(m_rowsPerStatement) * size_t(m_columns.size()));
}

TkxBulkInserter::~TkxBulkInserter()
{
    try {
        Flush();
    } catch (...) {
    }
}

void TkxBulkInserter::Add(const VariantList& row)
{
    if (row.size() != m_columns.size())
        throw EDatabaseError(QStringLiteral("La fila tiene %1 valores y la tabla %2 recibe %3 columnas")
                                 .arg(row.size())
                                 .arg(m_table)
                                 .arg(m_columns.size()));
    for (const Variant& v : row) m_pending.push_back(v);
    if (++m_pendingRows == m_rowsPerStatement) Send(m_pendingRows);
}

void TkxBulkInserter::Flush()
{
    if (m_pendingRows > 0) Send(m_pendingRows);
}

TkxDbStatement& TkxBulkInserter::StatementFor(int rows)
{
    std::unique_ptr<TkxDbStatement>& slot = rows == m_rowsPerStatement ? m_full : m_partial;
    if (slot && (rows == m_rowsPerStatement || m_partialRows == rows)) return *slot;
    const TkxDialect& d = m_connection.Dialect();
    QString sql = QStringLiteral("INSERT INTO ") + d.QuoteIdentifier(m_table) + QStringLiteral(" (");
    for (int c = 0; c < m_columns.size(); ++c) {
        if (c) sql += QLatin1Char(',');
        sql += d.QuoteIdentifier(m_columns[c]);
    }
    sql += QStringLiteral(") VALUES ");
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        sql += r ? QStringLiteral(",(") : QStringLiteral("(");
        for (int c = 0; c < m_columns.size(); ++c) {
            if (c) sql += QLatin1Char(',');
            sql += d.Placeholder(++n);
        }
        sql += QLatin1Char(')');
    }
    slot.reset();
    slot = m_connection.Driver().Prepare(sql);
    if (rows != m_rowsPerStatement) m_partialRows = rows;
    return *slot;
}

void TkxBulkInserter::Send(int rows)
{
    m_connection.Driver().SetStatementTimeout(m_connection.CommandTimeout());
    TkxDbStatement& st = StatementFor(rows);
    const int count = rows * int(m_columns.size());
    for (int k = 0; k < count; ++k) st.Bind(k, m_pending[size_t(k)]);
    // The gathered rows are dropped also when the statement fails: they
    // were the batch the error speaks of.
    m_pending.clear();
    m_pendingRows = 0;
    st.Execute();
    st.Reset();
    m_written += rows;
}
