/*
 * Gathers rows in memory and writes them to a table in batches. TkxBulkInserter and TkxBulkUpdater
 * hold the values flat, row after row, and send them when m_rowsPerStatement rows are there, as
 * one array literal per column if the dialect has SQL for that, else as single values.
 * TkxBatchedInserts and TkxBatchedUpdates take over a table query's InsertBracket or UpdateWriter,
 * group its records by the columns they write and hand each group to its own inserter or updater.
 * Rows short of a full batch wait for Flush.
 */
#include "framework/data/kxBulkInsert.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <cmath>

namespace {

// A value as an element of an array literal: quoted, with backslashes and
// quotes escaped; NULL for null.
void AppendElement(QString& out, const Variant& v)
{
    // Room for a 64-bit integer (at most 20 characters) and for a double of 17 digits (at most
    // 24).
    char buf[40];
    switch (v.Type()) {
    case TVarType::Unassigned:
    case TVarType::Null: out += QLatin1String("NULL"); return;
    case TVarType::Bool: out += *v.AsBoolPtr() ? u'1' : u'0'; return;
    case TVarType::Int: {
        const auto r = std::to_chars(buf, buf + sizeof buf, *v.AsIntPtr());
        out += QLatin1String(buf, int(r.ptr - buf));
        return;
    }
    case TVarType::Double: {
        const double d = *v.AsDoublePtr();
        if (std::isnan(d)) out += QLatin1String("NaN");
        else if (std::isinf(d)) out += d > 0 ? QLatin1String("Infinity") : QLatin1String("-Infinity");
        else {
            // Seventeen significant digits read back as the same double, and to_chars writes a
            // decimal point whatever the locale.
            const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 17);
            out += QLatin1String(buf, int(r.ptr - buf));
        }
        return;
    }
    case TVarType::Money: out += v.AsMoneyPtr()->ToSqlText(); return;
    case TVarType::DateTime: {
        const QDateTime& dt = *v.AsDateTimePtr();
        // An invalid date becomes NULL without quotes; inside quotes it would be read as a text.
        if (!dt.isValid()) {
            out += QLatin1String("NULL");
            return;
        }
        const int n = DateTimeToStorageChars(dt, buf);
        out += u'"';
        out += QLatin1String(buf, n);
        out += u'"';
        return;
    }
    case TVarType::Blob:
        // Two backslashes go out because the array parser removes one, leaving the \x that opens
        // PostgreSQL's hex form: the bytes 0A FF become "\\x0aff".
        out += QLatin1String("\"\\\\x");
        out += QLatin1String(v.AsBlobPtr()->toHex());
        out += u'"';
        return;
    case TVarType::String: break;
    case TVarType::Array: throw EDBEngineError(QStringLiteral("Un parámetro no puede tomar una lista de valores"));
    }
    const QStringView text = v.StringView();
    if (text.contains(QChar(0)))
        throw EDBEngineError(QStringLiteral("Un valor contiene un carácter nulo, que un texto no admite."));
    // Quotes keep an empty text, the word NULL, commas and braces from being read as array syntax.
    out += u'"';
    // Runs of characters with nothing to escape go in one append.
    qsizetype desde = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch != u'"' && ch != u'\\') continue;
        // For a"b the quote is met at i = 1: a is appended, then the backslash and the quote, and
        // desde becomes 2, so b goes with the tail after the loop.
        out += text.mid(desde, i - desde);
        out += u'\\';
        out += ch;
        desde = i + 1;
    }
    out += text.mid(desde);
    out += u'"';
}

// The array literal of column `column` of `rows` rows of `width` values
// each, kept row after row.
Variant ArrayOfColumn(const std::vector<Variant>& values, int rows, int width, int column)
{
    QString array;
    array.reserve(rows * 12);
    array += u'{';
    for (int r = 0; r < rows; ++r) {
        if (r) array += u',';
        // With a width of 3, column 1 of row 2 is at 2 * 3 + 1 = 7.
        AppendElement(array, values[size_t(r * width + column)]);
    }
    array += u'}';
    return Variant(std::move(array));
}

} // namespace

TkxBulkInserter::TkxBulkInserter(TkxConnection& connection, const QString& table, const QStringList& columns)
    : m_connection(connection), m_table(table), m_columns(columns)
{
    // Checked before the column count is used as a divisor below.
    if (m_columns.isEmpty())
        throw EDatabaseError(QStringLiteral("No hay columnas que escribir en la tabla %1").arg(table));
    const TkxDialect& d = connection.Dialect();
    // If a dialect allowed 1000 rows and 999 parameters, 10 columns would give min(1000, 99) = 99
    // rows. The floor of 1 matters because Add sends when its count equals this number, which it
    // could never do with 0.
    m_rowsPerStatement = std::max(1, std::min(d.MaxRowsPerInsert(), d.MaxParameters() / int(m_columns.size())));
    if (d.MaxRowsPerArrayInsert() > 0) {
        // The columns' types, as the database reports them.
        QStringList names;
        for (const QString& c : m_columns) names << d.QuoteIdentifier(c);
        connection.Driver().SetStatementTimeout(connection.CommandTimeout());
        // The condition is never true, so no rows come back, only the description of the columns,
        // in the order of m_columns.
        std::unique_ptr<TkxDbStatement> probe = connection.Driver().Prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(names.join(u','), d.QuoteIdentifier(table)));
        probe->Execute();
        QList<TFieldType> types;
        for (int c = 0; c < probe->ColumnCount(); ++c) types << probe->Column(c).Type;
        probe->Reset();
        m_arraySql = d.ArrayRowsInsert(table, m_columns, types);
        // The array form binds one parameter per column however many rows there are, so the
        // parameter limit no longer divides the batch.
        if (!m_arraySql.isEmpty()) m_rowsPerStatement = d.MaxRowsPerArrayInsert();
    }
    m_pending.reserve(size_t(m_rowsPerStatement) * size_t(m_columns.size()));
}

TkxBulkInserter::~TkxBulkInserter()
{
    // An exception leaving a destructor would end the program.
    try {
        Flush();
    } catch (...) {
    }
}

void TkxBulkInserter::Add(const VariantList& row)
{
    // Values are found by position alone, so a row of another length would shift all those after
    // it.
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
    // Send waits only for the batch before its own; this waits for the last one.
    FinishSent();
}

TkxDbStatement& TkxBulkInserter::StatementFor(int rows)
{
    if (!m_arraySql.isEmpty()) {
        // The text does not depend on the number of rows, so one statement serves full and partial
        // batches alike.
        if (!m_full) m_full = m_connection.Driver().Prepare(m_arraySql);
        return *m_full;
    }
    // With 100 rows per statement, 250 rows use m_full twice and then m_partial prepared for 50.
    // Another partial size replaces that one.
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
            // Numbers run on across the rows: with 3 columns, the second value of the second row
            // is number 5, which Send binds at index 4.
            sql += d.Placeholder(++n);
        }
        sql += QLatin1Char(')');
    }
    // If Prepare throws, the slot stays empty and the next call prepares again instead of taking a
    // statement of the wrong size.
    slot.reset();
    slot = m_connection.Driver().Prepare(sql);
    if (rows != m_rowsPerStatement) m_partialRows = rows;
    return *slot;
}

void TkxBulkInserter::Send(int rows)
{
    const int columns = int(m_columns.size());
    // The batch is made ready while the server still writes the last one.
    VariantList values;
    if (!m_arraySql.isEmpty()) {
        for (int c = 0; c < columns; ++c) values << ArrayOfColumn(m_pending, rows, columns, c);
    } else {
        values.reserve(rows * columns);
        for (int k = 0; k < rows * columns; ++k) values << std::move(m_pending[size_t(k)]);
    }
    // The gathered rows are dropped also when a statement fails: they were
    // the batch the error speaks of, or one after it.
    m_pending.clear();
    m_pendingRows = 0;
    // Must come before StatementFor and Bind: the batch under way may be using the very statement
    // they would replace or rebind. An error of that batch comes out here.
    FinishSent();
    m_connection.Driver().SetStatementTimeout(m_connection.CommandTimeout());
    TkxDbStatement& st = StatementFor(rows);
    for (int k = 0; k < values.size(); ++k) st.Bind(k, values[k]);
    st.Send();
    m_sent = &st;
    m_written += rows;
}

void TkxBulkInserter::FinishSent()
{
    if (!m_sent) return;
    TkxDbStatement* sent = m_sent;
    // Forgotten before Finish, which may throw, so that a later Flush or the destructor does not
    // wait for the same batch again.
    m_sent = nullptr;
    sent->Finish();
    sent->Reset();
}

// ------------------------------------------------------------ TkxBulkUpdater

TkxBulkUpdater::TkxBulkUpdater(TkxConnection& connection, const QString& table, const QStringList& keys,
                               const QStringList& columns, const QStringList& checks, const QString& condition)
    : m_connection(connection), m_table(table), m_keys(keys), m_checks(checks), m_columns(columns)
{
    if (m_keys.isEmpty() || m_columns.isEmpty())
        throw EDatabaseError(QStringLiteral("No hay clave o columnas que cambiar en la tabla %1").arg(table));
    const TkxDialect& d = connection.Dialect();
    // This order of keys, checks and columns is shared by the types, the placeholders and the rows
    // given to Add.
    const QStringList all = m_keys + m_checks + m_columns;
    QStringList names;
    for (const QString& c : all) names << d.QuoteIdentifier(c);
    connection.Driver().SetStatementTimeout(connection.CommandTimeout());
    std::unique_ptr<TkxDbStatement> probe =
        connection.Driver().Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(names.join(u','), d.QuoteIdentifier(table)));
    probe->Execute();
    QList<TFieldType> types;
    for (int c = 0; c < probe->ColumnCount(); ++c) types << probe->Column(c).Type;
    probe->Reset();
    m_sql = d.ArrayRowsUpdate(table, m_keys, m_checks, m_columns, types, condition);
    m_arrays = !m_sql.isEmpty();
    if (m_arrays) {
        m_rowsPerStatement = d.MaxRowsPerArrayInsert();
    } else {
        // Gathered until Flush, inside the caller's transaction.
        m_rowsPerStatement = 1000;
        QStringList sets, where;
        int n = 0;
        for (const QString& k : m_keys) where << d.QuoteIdentifier(k) + QStringLiteral(" = ") + d.Placeholder(++n);
        // A plain = is never true for null, so a check on a null value would miss its row.
        for (const QString& k : m_checks) where << d.NullSafeEquals(d.QuoteIdentifier(k), d.Placeholder(++n));
        // Columns are numbered last although SET stands first in the text: with one key, one check
        // and one column, SET holds number 3 and WHERE 1 and 2, so Send can bind a row straight
        // through.
        for (const QString& c : m_columns) sets << d.QuoteIdentifier(c) + QStringLiteral(" = ") + d.Placeholder(++n);
        // The parentheses keep an OR inside the condition from undoing the key and the checks.
        if (!condition.isEmpty()) where << u'(' + condition + u')';
        m_sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(d.QuoteIdentifier(table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    }
    m_pending.reserve(size_t(m_rowsPerStatement) * size_t(all.size()));
}

// Unlike the inserter's, this destructor writes nothing: rows not flushed are lost.
TkxBulkUpdater::~TkxBulkUpdater() = default;

void TkxBulkUpdater::Add(const VariantList& row)
{
    const int width = int(m_keys.size() + m_checks.size() + m_columns.size());
    if (row.size() != width)
        throw EDatabaseError(
            QStringLiteral("La fila tiene %1 valores y la tabla %2 recibe %3").arg(row.size()).arg(m_table).arg(width));
    for (const Variant& v : row) m_pending.push_back(v);
    if (++m_pendingRows == m_rowsPerStatement) Send();
}

int64_t TkxBulkUpdater::Flush()
{
    if (m_pendingRows > 0) Send();
    // Includes the full batches that Add already sent since the last Flush.
    const int64_t changed = m_changed;
    m_changed = 0;
    return changed;
}

void TkxBulkUpdater::Clear()
{
    m_pending.clear();
    m_pendingRows = 0;
    m_changed = 0;
}

void TkxBulkUpdater::Send()
{
    const int width = int(m_keys.size() + m_checks.size() + m_columns.size());
    const int rows = m_pendingRows;
    std::vector<Variant> values;
    // The rows leave m_pending before anything runs, so a batch that fails is not sent again by
    // the next call.
    values.swap(m_pending);
    m_pending.reserve(values.capacity());
    m_pendingRows = 0;
    m_connection.Driver().SetStatementTimeout(m_connection.CommandTimeout());
    if (!m_statement) m_statement = m_connection.Driver().Prepare(m_sql);
    TkxDbStatement& st = *m_statement;
    try {
        if (m_arrays) {
            for (int c = 0; c < width; ++c) st.Bind(c, ArrayOfColumn(values, rows, width, c));
            st.Execute();
            m_changed += st.RowsAffected();
            st.Reset();
        } else {
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < width; ++c) st.Bind(c, values[size_t(r * width + c)]);
                st.Execute();
                m_changed += st.RowsAffected();
                st.Reset();
            }
        }
    } catch (...) {
        // Leaves the statement, which is kept for later batches, ready to be bound again.
        st.Reset();
        throw;
    }
}

// ------------------------------------------------------------ TkxBatchedInserts

TkxBatchedInserts::TkxBatchedInserts(TkxTableQuery& query) : m_query(query), m_previous(std::move(query.InsertBracket))
{
    // The query now holds a pointer to this object, so the query must outlive it.
    m_query.InsertBracket = [this](TRowValues& values, const std::function<void()>& insert) { Keep(values, insert); };
}

// Puts back what the constructor found, so objects nested on one query must go in reverse order of
// creation.
TkxBatchedInserts::~TkxBatchedInserts() { m_query.InsertBracket = std::move(m_previous); }

void TkxBatchedInserts::Keep(TRowValues& values, const std::function<void()>& insert)
{
    QList<TField*> fields, generated;
    m_query.InsertFields(values, fields, generated);
    if (m_previous || !generated.isEmpty() || fields.isEmpty()) {
        Flush();
        if (m_previous) m_previous(values, insert);
        else insert();
        return;
    }
    // Groups match only on the same fields in the same order, since that order becomes the
    // inserter's columns.
    auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const TGroup& g) { return g.fields == fields; });
    if (group == m_groups.end()) {
        m_groups.push_back(TGroup{fields, nullptr, {}});
        group = m_groups.end() - 1;
    }
    VariantList row;
    row.reserve(fields.size());
    for (const TField* f : fields) row << values[f->Index()];
    group->rows.push_back(std::move(row));
    ++m_pending;
}

void TkxBatchedInserts::Flush()
{
    if (m_pending == 0) return;
    m_pending = 0;
    // The rows leave the groups first: after an error none is written again.
    std::vector<std::vector<VariantList>> rows;
    rows.reserve(m_groups.size());
    for (TGroup& g : m_groups) rows.push_back(std::exchange(g.rows, {}));
    // Order holds within a group, not between groups: records kept as A1, B1, A2 are written A1,
    // A2, B1.
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (rows[i].empty()) continue;
        TGroup& g = m_groups[i];
        if (!g.inserter) {
            QStringList columns;
            for (const TField* f : g.fields) columns << f->FieldName();
            // Made at the group's first write and kept, so later flushes reuse its prepared
            // statements.
            g.inserter = std::make_unique<TkxBulkInserter>(m_query.RequireConnection(), m_query.WrittenTableName(), columns);
        }
        for (const VariantList& row : rows[i]) g.inserter->Add(row);
        // Waits for this group's last batch before the next group uses the same connection.
        g.inserter->Flush();
    }
}

// ------------------------------------------------------------ TkxBatchedUpdates

TkxBatchedUpdates::TkxBatchedUpdates(TkxTableQuery& query) : m_query(query), m_previous(std::move(query.UpdateWriter))
{
    m_keys = m_query.GetPrimaryKeyList();
    TField* company = m_query.FindField(QStringLiteral("Empresa"));
    if (company && !company->Calculated() && !m_keys.contains(company)) m_keys.prepend(company);
    m_query.UpdateWriter = [this](TRowValues& values, const TRowValues& original) { Keep(values, original); };
}

TkxBatchedUpdates::~TkxBatchedUpdates() { m_query.UpdateWriter = std::move(m_previous); }

void TkxBatchedUpdates::Keep(TRowValues& values, const TRowValues& original)
{
    QList<TField*> fields;
    for (TField* f : m_query.Fields())
        if (!f->Calculated() && !f->Generated() && !(values[f->Index()] == original[f->Index()])) fields << f;
    // A record posted with no changed value is not kept, nor counted in Pending.
    if (fields.isEmpty()) return;
    if (m_keys.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: estos datos son de solo lectura: no se pueden modificar.").arg(m_query.Name()));
    QString key;
    // The null character keeps the parts apart: without it the keys 1, 23 and 12, 3 would both
    // read 123. The original values are used because the stored row is still found by them.
    for (const TField* k : std::as_const(m_keys)) key += original[k->Index()].ToString() + QChar(0);
    // Groups are written one after another, not in the order of posting, so two kept changes of
    // one row could be applied in the wrong order or miss on their checks.
    if (m_kept.contains(key)) throw EDatabaseError(QStringLiteral("%1: un registro guardado dos veces sin escribir.").arg(m_query.Name()));
    auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const TGroup& g) { return g.fields == fields; });
    if (group == m_groups.end()) {
        QStringList keys, columns;
        for (const TField* k : std::as_const(m_keys)) keys << k->FieldName();
        for (const TField* f : std::as_const(fields)) columns << f->FieldName();
        // The changed columns are passed twice, as the columns to set and as the checks on their
        // old values.
        m_groups.push_back(TGroup{
            fields, std::make_unique<TkxBulkUpdater>(m_query.RequireConnection(), m_query.WrittenTableName(), keys, columns, columns)});
        group = m_groups.end() - 1;
    }
    VariantList row;
    // Key 7 with a value going from 10 to 12 gives the row 7, 10, 12: key, check, new value.
    row.reserve(m_keys.size() + 2 * fields.size());
    for (const TField* k : std::as_const(m_keys)) row << original[k->Index()];
    for (const TField* f : std::as_const(fields)) row << original[f->Index()];
    for (const TField* f : std::as_const(fields)) row << values[f->Index()];
    group->updater->Add(row);
    m_kept.insert(key);
    ++m_pending;
}

bool TkxBatchedUpdates::Flush()
{
    const int64_t kept = std::exchange(m_pending, 0);
    m_kept.clear();
    int64_t changed = 0;
    try {
        for (TGroup& g : m_groups) changed += g.updater->Flush();
    } catch (...) {
        // Groups not reached yet still hold rows, and those done may hold counts; both would leak
        // into the next Flush.
        for (TGroup& g : m_groups) g.updater->Clear();
        throw;
    }
    // Each record kept stands for one row, so 5 kept and 4 changed means that one no longer
    // matched.
    return changed == kept;
}

