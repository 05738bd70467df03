#include "framework/data/kxDBQuery.h"

#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBTrace.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

const QString kDashes = QStringLiteral("----------------------");

void TraceElapsed(const QElapsedTimer& timer)
{
    const double ms = timer.nsecsElapsed() / 1e6;
    SQLTrace().Add(QString::number(ms, 'g', 15) + QStringLiteral(" ms"));
    SQLTrace().Add(kDashes);
}

} // namespace

// ------------------------------------------------------------ parameters

TkxParam* TkxParams::FindParam(const QString& name) const
{
    QStringView n(name);
    if (n.startsWith(u':')) n = n.mid(1);
    for (const auto& p : m_items) // the exact spelling first: the common case, and cheap
        if (p->Name() == n) return p.get();
    for (const auto& p : m_items)
        if (p->Name().compare(n, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

namespace {
// Parameters made from a statement's names share their characters with
// them: the same characters are the same name without a comparison.
bool SameName(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Neither backend keeps a NUL inside a text alike: a value bound to the
// named parameter is refused, naming it.
void CheckNoNul(const Variant& value, const QString& name)
{
    if (value.Type() == TVarType::String && value.StringView().contains(QChar(0)))
        throw EDBEngineError(QStringLiteral("El parámetro %1 contiene un carácter nulo, que un texto no admite.").arg(name));
}
} // namespace

void TkxParams::BindTo(const QStringList& names, TkxDbStatement& statement) const
{
    for (int i = 0; i < names.size(); ++i) {
        const TkxParam* p = i < Count() && SameName(m_items[i]->Name(), names[i]) ? m_items[i].get() : FindParam(names[i]);
        static const Variant unset;
        const Variant& value = p ? p->Value() : unset;
        CheckNoNul(value, names[i]);
        statement.Bind(i, value);
    }
}

TkxParam& TkxParams::ParamByName(const QString& name) const
{
    if (TkxParam* p = FindParam(name)) return *p;
    throw EDatabaseError(QStringLiteral("No existe el parámetro %1.").arg(name));
}

void TkxParams::Assign(const QStringList& names)
{
    std::vector<std::unique_ptr<TkxParam>> items;
    for (const QString& n : names) {
        auto p = std::make_unique<TkxParam>(n);
        if (TkxParam* old = FindParam(n)) p->SetValue(old->Value());
        items.push_back(std::move(p));
    }
    m_items = std::move(items);
}

// ------------------------------------------------------------ TkxQuery

TkxQuery::TkxQuery(QObject* owner) : TDataSet(owner) {}

TkxQuery::~TkxQuery()
{
    Close();
}

void TkxQuery::SetConnection(TkxConnection* connection)
{
    if (connection == m_connection) return;
    Close();
    m_connection = connection;
}

void TkxQuery::SetSQL(const QStringList& lines)
{
    Close();
    m_sql = lines;
    m_sqlText = lines.join(u'\n');
    m_prepared.reset();
    m_columnMaps.clear();
    // A field leaves its dataset when it goes; one freed by its user is skipped.
    for (const QPointer<TField>& f : std::as_const(m_defaultFields)) delete f.data();
    m_defaultFields.clear();
    // Names only depend on the text: parse with any dialect.
    m_params.Assign(ParseNamedParams(m_sqlText, SQLiteDialect()).Names);
}

void TkxQuery::AddSQL(const QString& line)
{
    QStringList l = m_sql;
    l << line;
    SetSQL(l);
}

void TkxQuery::SetCursorType(int type)
{
    if (type >= 0 && type <= 4) m_cursorType = type;
}

void RerunQuery(TkxQuery& query)
{
    if (!query.Active()) {
        query.Open();
        return;
    }
    try {
        query.Close();
        query.Open();
    } catch (...) {
        query.Close();
        query.Open();
    }
}

TkxConnection& TkxQuery::RequireConnection()
{
    if (m_connection) return *m_connection;
    // A query without connection makes its own.
    if (!m_ownConnection) m_ownConnection = std::make_unique<TkxConnection>();
    return *m_ownConnection;
}

void TkxQuery::BindParams(TkxConnection::Prepared& p)
{
    m_params.BindTo(p.Names, *p.Statement);
}

std::shared_ptr<TkxConnection::Prepared> TkxQuery::Statement(TkxConnection& conn)
{
    if (m_preparedOn == &conn)
        if (auto p = m_prepared.lock()) return p;
    auto p = conn.PrepareShared(SQLText());
    m_prepared = p;
    m_preparedOn = &conn;
    return p;
}

const std::vector<int>& TkxQuery::ColumnMapFor(const std::shared_ptr<TkxConnection::Prepared>& prepared)
{
    for (ColumnMap& m : m_columnMaps) {
        const std::shared_ptr<TkxConnection::Prepared> p = m.For.lock();
        if (p == prepared && m.Fields == FieldsVersion()) return m.ColumnOfValue;
    }
    // Data fields in order, each with its column.
    const TkxDbStatement& st = *prepared->Statement;
    const int cols = st.ColumnCount();
    std::vector<int> columnOfValue;
    for (TField* f : Fields()) {
        if (f->Calculated()) continue;
        int found = -1;
        for (int c = 0; c < cols; ++c)
            if (st.Column(c).Name.compare(f->FieldName(), Qt::CaseInsensitive) == 0) { found = c; break; }
        if (found < 0) throw EDatabaseError(QStringLiteral("%1: no existe el campo %2.").arg(Name(), f->FieldName()));
        columnOfValue.push_back(found);
        // String fields may be declared without a size: they take the column's.
        if (f->Size() == 0 && st.Column(found).Size > 0 &&
            (f->DataType() == TFieldType::String || f->DataType() == TFieldType::Memo))
            f->SetSize(st.Column(found).Size);
    }
    // Few statements per query: the oldest map (or one of a freed
    // statement) makes room.
    constexpr size_t kMaxMaps = 8;
    auto slot = std::find_if(m_columnMaps.begin(), m_columnMaps.end(), [](const ColumnMap& m) { return m.For.expired(); });
    if (slot == m_columnMaps.end()) {
        if (m_columnMaps.size() >= kMaxMaps) m_columnMaps.erase(m_columnMaps.begin());
        slot = m_columnMaps.insert(m_columnMaps.end(), ColumnMap{});
    }
    *slot = ColumnMap{prepared, FieldsVersion(), std::move(columnOfValue)};
    return slot->ColumnOfValue;
}

void TkxQuery::InternalOpen()
{
    TkxConnection& conn = RequireConnection();
    const bool tracing = SQLTrace().Active();
    QElapsedTimer timer;
    // Opened from another query's statement: already run, on its first row.
    const bool onFirstRow = m_openFrom != nullptr;
    if (tracing && !onFirstRow) {
        timer.start();
        SQLTrace().Add((m_infoOnly ? QStringLiteral("[InfoQuery]: ") : QString()) + SQLText());
    }
    const std::shared_ptr<TkxConnection::Prepared> prepared = onFirstRow ? m_openFrom : Statement(conn);
    TkxConnection::Prepared& p = *prepared;
    TkxDbStatement& st = *p.Statement;
    try {
        if (!onFirstRow) {
            BindParams(p);
            conn.Driver().SetStatementTimeout(m_commandTimeout);
            st.Execute();
        }
        const int cols = st.ColumnCount();
        // The statement may serve another query too: each open says its own types.
        for (int c = 0; c < cols; ++c)
            st.DeclareColumnType(c, c < static_cast<int>(m_columnTypes.size()) ? m_columnTypes[c] : TFieldType::Unknown);
        // Fields: those declared are bound by name; without declared data
        // fields, one default field per column.
        bool declared = false;
        for (TField* f : Fields()) declared |= !f->Calculated();
        if (!declared) {
            for (int c = 0; c < cols; ++c) {
                const TkxColumnInfo& ci = st.Column(c);
                TField* f = CreateDefaultField(this, ci.Type == TFieldType::Unknown ? TFieldType::String : ci.Type);
                f->SetFieldName(ci.Name);
                f->SetSize(ci.Size);
                f->SetDataSet(this);
                m_defaultFields << f;
            }
        }
        const std::vector<int>& columnOfValue = ColumnMapFor(prepared);
        const int slotCount = Fields().size();
        if (!m_infoOnly) {
            // As many rows as this query or the last one on the same
            // statement read: a window opened again does not grow its rows.
            m_records.reserve(std::max(m_lastRecordCount, p.LastRowCount));
            bool pending = onFirstRow;
            while ((m_maxRecords == 0 || static_cast<int>(m_records.size()) < m_maxRecords) && (pending || st.Next())) {
                pending = false;
                // Room for every field (calculated ones stay unassigned).
                TRecord& rec = m_records.emplace_back();
                rec.Values = m_rowStore.Row(slotCount);
                Variant* out = rec.Values.data();
                for (int c : columnOfValue) *out++ = st.RowValue(c, m_texts);
            }
        }
        st.Reset();
        m_lastRecordCount = m_records.size();
        if (!m_infoOnly) p.LastRowCount = m_records.size();
    } catch (...) {
        st.Reset();
        throw;
    }
    if (AfterOpenCursor) AfterOpenCursor(this);
    if (tracing && !onFirstRow) TraceElapsed(timer);
}

bool TkxQuery::OpenFrom(TkxQuery& source)
{
    TkxConnection& conn = source.RequireConnection();
    const bool tracing = SQLTrace().Active();
    QElapsedTimer timer;
    if (tracing) {
        timer.start();
        SQLTrace().Add(source.SQLText());
    }
    std::shared_ptr<TkxConnection::Prepared> prepared = source.Statement(conn);
    TkxDbStatement& st = *prepared->Statement;
    try {
        source.BindParams(*prepared);
        conn.Driver().SetStatementTimeout(source.m_commandTimeout);
        st.Execute();
        if (!st.Next()) {
            st.Reset();
            if (tracing) TraceElapsed(timer);
            return false;
        }
    } catch (...) {
        st.Reset();
        throw;
    }
    struct Done {
        TkxQuery& Query;
        std::shared_ptr<TkxConnection::Prepared> Prepared; // alive until reset
        ~Done()
        {
            Query.m_openFrom.reset();
            Prepared->Statement->Reset(); // nothing left to free once the open read the rows
        }
    } done{*this, prepared};
    m_openFrom = std::move(prepared);
    Close();
    Open();
    if (tracing) TraceElapsed(timer);
    return true;
}

void TkxQuery::OpenInfoOnly()
{
    m_infoOnly = true;
    try {
        Open();
    } catch (...) {
        m_infoOnly = false;
        throw;
    }
    m_infoOnly = false;
}

int TkxQuery::ExecSQL()
{
    TkxConnection& conn = RequireConnection();
    const bool tracing = SQLTrace().Active();
    QElapsedTimer timer;
    if (tracing) {
        timer.start();
        SQLTrace().Add(SQLText());
    }
    const std::shared_ptr<TkxConnection::Prepared> prepared = Statement(conn);
    TkxConnection::Prepared& p = *prepared;
    BindParams(p);
    conn.Driver().SetStatementTimeout(m_commandTimeout);
    try {
        p.Statement->Execute();
        m_rowsAffected = static_cast<int>(p.Statement->RowsAffected());
        p.Statement->Reset();
    } catch (...) {
        p.Statement->Reset();
        throw;
    }
    if (tracing) TraceElapsed(timer);
    return m_rowsAffected;
}

// ------------------------------------------------------------ TkxTableQuery

// One update statement per shape, and where each of its parameters takes
// its value from: the field's index, and whether it is the value read
// (to match) or the new one.
struct TkxTableQuery::TUpdateCache {
    struct TSource {
        int Field;
        bool Original;
    };
    struct TStatement {
        QString Text;
        // The connection's statement of the text, held weakly (a closed
        // connection frees it), bound straight from the record's values.
        std::weak_ptr<TkxConnection::Prepared> Prepared;
        std::vector<TSource> Sources; // in the order of the statement's parameters
    };
    QString Table;
    TkxConnection* Connection = nullptr;
    uint64_t FieldsVersion = 0;
    QList<TField*> Keys;
    QList<TField*> Match; // the key, after the company the row was read with
    QByteArray Shape;     // the last post's, its room kept for the next
    QHash<QByteArray, std::shared_ptr<TStatement>> Statements;
};

TkxTableQuery::TkxTableQuery(QObject* owner) : TkxQuery(owner)
{
    SetCursorType(2); // keyset
}

TkxTableQuery::~TkxTableQuery() = default;

void TkxTableQuery::SetPrimaryKeyFields(const QString& names)
{
    m_pkText = names.trimmed();
    m_pkFields.clear();
    if (m_pkText.isEmpty()) return;
    if (Fields().isEmpty() && !Active()) {
        // Resolved when the query opens and its fields exist.
        m_pkResolved = false;
        return;
    }
    ResolveKeyFields();
}

void TkxTableQuery::ResolveKeyFields()
{
    m_pkFields.clear();
    m_pkResolved = true;
    for (const QString& n : m_pkText.split(u';', Qt::SkipEmptyParts)) {
        TField* f = FindField(n.trimmed());
        if (!f) throw EDatabaseError(QStringLiteral("PrimaryKeyField %1 not Found.").arg(n.trimmed()));
        m_pkFields << f;
    }
}

const QList<TField*>& TkxTableQuery::GetPrimaryKeyList()
{
    if (!m_pkResolved) ResolveKeyFields();
    return m_pkFields;
}

Variant TkxTableQuery::GetPKValues()
{
    const QList<TField*>& keys = GetPrimaryKeyList();
    if (keys.isEmpty()) return VarArrayOf({Variant()});
    if (keys.size() == 1) return keys.first()->Value();
    VariantList values;
    for (TField* f : keys) values << f->Value();
    return VarArrayOf(values);
}

void TkxTableQuery::InternalOpen()
{
    TkxQuery::InternalOpen();
    if (m_pkText.isEmpty()) return;
    // The key fields stay resolved while the text (and so the fields made
    // for its result) stays the same.
    if (!m_pkResolved || m_pkFields.isEmpty() || m_pkForText != SQLText()) {
        ResolveKeyFields();
        m_pkForText = SQLText();
    }
}

QString TkxTableQuery::EffectiveTableName() const
{
    if (!m_tableName.isEmpty()) return m_tableName;
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+(\\[[^\\]]+\\]|\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(SQLText());
    if (!m.hasMatch()) return {};
    QString t = m.captured(1);
    if (t.startsWith(u'[') || t.startsWith(u'"')) t = t.mid(1, t.size() - 2);
    return t;
}

namespace {

// "col = :p" or "col IS NULL" for the WHERE of an update or delete.
QString MatchCondition(const TkxDialect& d, const QString& column, const Variant& value, const QString& param)
{
    if (value.IsEmpty()) return d.QuoteIdentifier(column) + QStringLiteral(" IS NULL");
    return d.QuoteIdentifier(column) + QStringLiteral(" = :") + param;
}

// The company column of a per-company table when the row's key leaves it
// out (the data components key such rows by their code alone): a write
// then also matches the company the row was read with, so that it reaches
// that company's row only, and through the index that leads with it.
TField* CompanyKeyField(const TDataSet& dataSet, const QList<TField*>& keys)
{
    TField* f = dataSet.FindField(QStringLiteral("Empresa"));
    return f && !f->Calculated() && !keys.contains(f) ? f : nullptr;
}

} // namespace

void TkxTableQuery::InsertFields(const TRowValues& values, QList<TField*>& written, QList<TField*>& generated)
{
    for (TField* f : Fields()) {
        if (f->Calculated()) continue;
        const Variant& v = values[f->Index()];
        // An identity column, a generated column, or a key left empty
        // for the database to fill: its value comes back with the insert.
        if (f->Generated() || (v.IsEmpty() && (f->DataType() == TFieldType::AutoInc || GetPrimaryKeyList().contains(f)))) {
            generated << f;
            continue;
        }
        if (v.IsEmpty()) continue; // the column's default applies
        written << f;
    }
}

void TkxTableQuery::InternalPost(TRecord& record, bool inserting)
{
    if (PostBracket) PostBracket(record.Values, inserting, [&] { WritePost(record, inserting); });
    else WritePost(record, inserting);
}

void TkxTableQuery::WritePost(TRecord& record, bool inserting)
{
    const QString table = EffectiveTableName();
    if (table.isEmpty()) throw EDatabaseError(QStringLiteral("%1: estos datos son de solo lectura: no se pueden modificar.").arg(Name()));
    // PostgreSQL would cut a text at a NUL and SQLite keep it: neither is
    // stored, and the field is named.
    for (TField* f : Fields()) {
        const Variant& v = record.Values[f->Index()];
        if (!f->Calculated() && v.Type() == TVarType::String && v.StringView().contains(QChar(0)))
            throw EDBEngineError(QStringLiteral("El campo %1 contiene un carácter nulo, que un texto no admite.").arg(f->FieldName()));
    }
    TkxConnection& conn = RequireConnection();
    const TkxDialect& d = conn.Dialect();

    if (inserting) {
        const auto insert = [&] {
            TkxDBCommand cmd;
            cmd.SetConnection(&conn);
            std::vector<std::pair<QString, Variant>> values;
            QStringList cols, params;
            QList<TField*> written, generated;
            InsertFields(record.Values, written, generated);
            int n = 0;
            for (TField* f : written) {
                const QString p = QStringLiteral("v%1").arg(n++);
                cols << d.QuoteIdentifier(f->FieldName());
                params << u':' + p;
                values.emplace_back(p, record.Values[f->Index()]);
            }
            QString sql = QStringLiteral("INSERT INTO %1 ").arg(d.QuoteIdentifier(table));
            sql += cols.isEmpty() ? QStringLiteral("DEFAULT VALUES")
                                  : QStringLiteral("(%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
            if (!generated.isEmpty()) {
                // Identity values come back with the insert.
                QStringList ret;
                for (TField* f : generated) ret << d.QuoteIdentifier(f->FieldName());
                sql += QStringLiteral(" RETURNING ") + ret.join(QStringLiteral(", "));
                TkxQuery q;
                q.SetConnection(&conn);
                q.SetSQLText(sql);
                for (auto& [name, v] : values) q.ParamByName(name).SetValue(v);
                q.Open();
                for (int k = 0; k < generated.size(); ++k) record.Values[generated[k]->Index()] = q.Fields()[k]->Value();
                return;
            }
            cmd.SetCommandText(sql);
            for (auto& [name, v] : values) cmd.ParamByName(name).SetValue(v);
            cmd.Execute();
        };
        if (InsertBracket) InsertBracket(record.Values, insert);
        else insert();
        return;
    }

    if (UpdateWriter) {
        UpdateWriter(record.Values, record.Original);
        return;
    }
    // Update: the changed columns, found by key and by their original values.
    const QList<TField*>& keys = GetPrimaryKeyList();
    if (!m_updates) m_updates = std::make_unique<TUpdateCache>();
    TUpdateCache& cache = *m_updates;
    if (cache.Table != table || cache.Connection != &conn || cache.FieldsVersion != FieldsVersion() || cache.Keys != keys) {
        cache.Statements.clear();
        cache.Table = table;
        cache.Connection = &conn;
        cache.FieldsVersion = FieldsVersion();
        cache.Keys = keys;
        cache.Match = keys;
        if (TField* company = CompanyKeyField(*this, keys)) cache.Match.prepend(company);
    }
    const QList<TField*>& match = cache.Match;
    // The shape: per field, unchanged (0), changed from a value (1) or
    // from null (2); per matched key field, a value (1) or null (2).
    QByteArray& shape = cache.Shape;
    shape.resize(Fields().size() + match.size());
    char* at = shape.data();
    bool changed = false;
    for (TField* f : Fields()) {
        *at = 0;
        if (!f->Calculated() && !f->Generated()) {
            const Variant& old = record.Original[f->Index()];
            if (!(record.Values[f->Index()] == old)) *at = old.IsEmpty() ? 2 : 1;
        }
        changed |= *at++ != 0;
    }
    if (!changed) return;
    if (keys.isEmpty()) throw EDatabaseError(QStringLiteral("%1: estos datos son de solo lectura: no se pueden modificar.").arg(Name()));
    for (TField* k : match) *at++ = record.Original[k->Index()].IsEmpty() ? 2 : 1;

    std::shared_ptr<TUpdateCache::TStatement>& statement = cache.Statements[shape];
    if (!statement) {
        // Written once per shape: the SET of the changed columns, the WHERE
        // of their values read and of the key.
        auto built = std::make_shared<TUpdateCache::TStatement>();
        QStringList sets, where;
        QHash<QString, TUpdateCache::TSource> sources;
        int n = 0;
        for (qsizetype i = 0; i < Fields().size(); ++i) {
            TField* f = Fields()[i];
            const char c = shape.at(i);
            if (c == 0) continue;
            const QString p = QStringLiteral("n%1").arg(n);
            const QString o = QStringLiteral("o%1").arg(n++);
            sets << d.QuoteIdentifier(f->FieldName()) + QStringLiteral(" = :") + p;
            sources.insert(p, {f->Index(), false});
            if (c == 2) {
                where << d.QuoteIdentifier(f->FieldName()) + QStringLiteral(" IS NULL");
            } else {
                where << d.QuoteIdentifier(f->FieldName()) + QStringLiteral(" = :") + o;
                sources.insert(o, {f->Index(), true});
            }
        }
        for (TField* k : match) {
            const QString p = QStringLiteral("k%1").arg(n++);
            if (record.Original[k->Index()].IsEmpty()) {
                where << d.QuoteIdentifier(k->FieldName()) + QStringLiteral(" IS NULL");
            } else {
                where << d.QuoteIdentifier(k->FieldName()) + QStringLiteral(" = :") + p;
                sources.insert(p, {k->Index(), true});
            }
        }
        built->Text = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(d.QuoteIdentifier(table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
        const std::shared_ptr<TkxConnection::Prepared> prepared = conn.PrepareShared(built->Text);
        for (const QString& name : prepared->Names) {
            const auto source = sources.constFind(name);
            if (source == sources.constEnd()) throw EDatabaseError(QStringLiteral("%1: no existe el parámetro %2.").arg(Name(), name));
            built->Sources.push_back(*source);
        }
        built->Prepared = prepared;
        statement = std::move(built);
    }
    // A handle of its own: a handler run by the update may post again.
    const std::shared_ptr<TUpdateCache::TStatement> run = statement;
    if (SQLTrace().Active()) SQLTrace().Add(run->Text);
    std::shared_ptr<TkxConnection::Prepared> prepared = run->Prepared.lock();
    if (!prepared) {
        prepared = conn.PrepareShared(run->Text);
        run->Prepared = prepared;
    }
    TkxDbStatement& st = *prepared->Statement;
    for (size_t i = 0; i < run->Sources.size(); ++i) {
        const TUpdateCache::TSource& from = run->Sources[i];
        const Variant& value = from.Original ? record.Original[from.Field] : record.Values[from.Field];
        CheckNoNul(value, prepared->Names.at(qsizetype(i)));
        st.Bind(int(i), value);
    }
    conn.Driver().SetStatementTimeout(DefaultCommandTimeout);
    int64_t rows = 0;
    try {
        st.Execute();
        rows = st.RowsAffected();
        st.Reset();
    } catch (...) {
        st.Reset();
        throw;
    }
    if (rows == 0)
        throw EDBRowNotFound(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
}

void TkxTableQuery::InternalDelete(TRecord& record)
{
    const QString table = EffectiveTableName();
    const QList<TField*>& keys = GetPrimaryKeyList();
    if (table.isEmpty() || keys.isEmpty()) throw EDatabaseError(QStringLiteral("%1: estos datos son de solo lectura: no se pueden modificar.").arg(Name()));
    TkxConnection& conn = RequireConnection();
    const TkxDialect& d = conn.Dialect();
    const TRowValues& src = record.Original.empty() ? record.Values : record.Original;
    QStringList where;
    std::vector<std::pair<QString, Variant>> values;
    int n = 0;
    QList<TField*> match = keys;
    if (TField* company = CompanyKeyField(*this, keys)) match.prepend(company);
    for (TField* k : match) {
        const QString p = QStringLiteral("k%1").arg(n++);
        where << MatchCondition(d, k->FieldName(), src[k->Index()], p);
        if (!src[k->Index()].IsEmpty()) values.emplace_back(p, src[k->Index()]);
    }
    TkxDBCommand cmd;
    cmd.SetConnection(&conn);
    cmd.SetCommandText(QStringLiteral("DELETE FROM %1 WHERE %2").arg(d.QuoteIdentifier(table), where.join(QStringLiteral(" AND "))));
    for (auto& [name, v] : values) cmd.ParamByName(name).SetValue(v);
    const auto remove = [&] {
        if (cmd.Execute() == 0)
            throw EDBRowNotFound(
                QStringLiteral("Row cannot be located for deleting. Some values may have been changed since it was last read."));
    };
    if (DeleteBracket) DeleteBracket(src, remove);
    else remove();
}

// ------------------------------------------------------------ TkxDataQuery

const char* const DataSetEventNames[16] = {
    "BeforeEdit", "AfterEdit", "BeforeInsert", "AfterInsert", "BeforeDelete", "AfterDelete",
    "BeforePost", "AfterPost", "BeforeCancel", "AfterCancel", "OnDataChange", "OnNewRecord",
    "BeforeScroll", "AfterScroll", "BeforeOpen", "AfterOpen",
};

void TkxDataQuery::SetEventHandler(int code, Handler handler)
{
    if (code >= 0 && code < 16) m_handlers[code] = std::move(handler);
}

void TkxDataQuery::SetEventHandlers(const Handler& handler)
{
    for (Handler& h : m_handlers) h = handler;
}

void TkxDataQuery::DoEvent(TDataSetEvent event)
{
    TkxTableQuery::DoEvent(event);
    const int code = static_cast<int>(event);
    if (m_handlers[code]) m_handlers[code](code);
}
