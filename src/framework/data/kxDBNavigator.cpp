#include "framework/data/kxDBNavigator.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxErrors.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"

#include <vector>

namespace {

// A single value or text counts as a one-element array.
VariantList AsList(const Variant& v)
{
    return v.IsArray() ? v.ToArray() : VariantList{v};
}

// Shapes kept at most: the four directions of a key, for a couple of
// companies.
constexpr size_t kMaxShapes = 8;

} // namespace

// Everything that decides the statement's text. Comparing it costs far less
// than building the text, which a record window would otherwise do on every
// step.
struct TkxSQLNavigator::Shapes {
    struct Shape {
        QString Table;
        QList<TField*> Keys;
        QStringList Operators; // per position; empty: no condition there
        bool Condition = false;
        bool Descending = false;
        int Company = -1;      // -1: no company condition
        bool WholeRow = false; // every column, or the key's only
        bool operator==(const Shape&) const = default;
    };
    struct Entry {
        Shape Key;
        TkxQuery* Query;
    };
    std::vector<Entry> Entries;
};

TkxSQLNavigator::TkxSQLNavigator(QObject* owner)
    : QObject(owner), m_shapes(std::make_unique<Shapes>()), m_query(new TkxQuery(this))
{
    m_query->SetName(QStringLiteral("qNavigator"));
}

TkxSQLNavigator::~TkxSQLNavigator() = default;

void TkxSQLNavigator::SetConnection(TkxConnection* connection)
{
    if (connection == m_connection) return;
    m_connection = connection;
    // Statements are prepared per connection: start again.
    for (const Shapes::Entry& e : m_shapes->Entries)
        if (e.Query != m_query) delete e.Query;
    m_shapes->Entries.clear();
    delete m_query;
    m_query = new TkxQuery(this);
    m_query->SetName(QStringLiteral("qNavigator"));
    m_query->SetConnection(connection);
}

bool TkxSQLNavigator::First(const QList<TField*>& keyFields, const Variant& values, const Variant& operators)
{
    return SelectNeighbour(keyFields, values, operators, false);
}

bool TkxSQLNavigator::Next(const QList<TField*>& keyFields, const Variant& values, const Variant& operators)
{
    return SelectNeighbour(keyFields, values, operators, false);
}

bool TkxSQLNavigator::Last(const QList<TField*>& keyFields, const Variant& values, const Variant& operators)
{
    return SelectNeighbour(keyFields, values, operators, true);
}

bool TkxSQLNavigator::Prior(const QList<TField*>& keyFields, const Variant& values, const Variant& operators)
{
    return SelectNeighbour(keyFields, values, operators, true);
}

TkxQuery* TkxSQLNavigator::ShapeQuery(const QList<TField*>& keyFields, const Variant& values, const Variant& operators,
                                      bool descending, bool wholeRow)
{
    const VariantList vals = AsList(values);
    const VariantList ops = AsList(operators);
    // A condition names a key field by position: more positions than key
    // fields is the same programming error as mismatched counts.
    const bool hasCondition = !values.IsEmpty();
    if (vals.size() != ops.size() || (hasCondition && ops.size() > keyFields.size()))
        throw EkxBase(QStringLiteral("Navigator Select Where: Invalid Number of Arguments"));

    Shapes::Shape shape;
    shape.Table = TableName;
    shape.Keys = keyFields;
    shape.Condition = hasCondition;
    shape.Descending = descending;
    shape.Company = PerCompany ? CurrentCompany() : -1;
    shape.WholeRow = wholeRow;
    VariantList bound;
    if (hasCondition) {
        for (int i = 0; i < ops.size(); ++i) {
            shape.Operators << ops[i].ToString();
            if (!shape.Operators.last().isEmpty()) bound << vals[i];
        }
    }

    // The query of this shape, or a new one with its statement.
    TkxQuery* query = nullptr;
    std::vector<Shapes::Entry>& entries = m_shapes->Entries;
    for (const Shapes::Entry& e : entries)
        if (e.Key == shape) {
            query = e.Query;
            break;
        }
    if (!query) {
        QStringList names, order;
        for (TField* f : keyFields) {
            names << f->FieldName();
            order << f->FieldName() + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        }
        // Condition: the key positions with an operator, then the company.
        QString where;
        if (hasCondition) {
            where = QStringLiteral("   Where ");
            bool any = false;
            for (int i = 0; i < shape.Operators.size(); ++i) {
                const QString& op = shape.Operators[i];
                if (op.isEmpty()) continue;
                if (any) where += QStringLiteral(" AND ");
                where += names[i] + u' ' + op + QStringLiteral(" :@") + names[i];
                any = true;
            }
        }
        if (shape.Company >= 0) {
            where += where.isEmpty() ? QStringLiteral("   Where ") : QStringLiteral(" AND ");
            where += QStringLiteral(" Empresa = ") + QString::number(shape.Company);
        }
        QStringList lines{QStringLiteral("Select ") + (wholeRow ? QStringLiteral("*") : names.join(QStringLiteral(", "))),
                          QStringLiteral("   From ") + QuoteTableName(TableName)};
        if (!where.isEmpty()) lines << where;
        lines << QStringLiteral("   Order By ") + order.join(QStringLiteral(", "));
        // One row: the dialect's limit closes the statement.
        lines << QStringLiteral("  ") + (m_connection ? *m_connection : m_query->RequireConnection()).Dialect().Limit(1);

        if (entries.empty() && m_query->GetSQL().isEmpty()) {
            query = m_query; // the first shape takes the query made with the navigator
        } else {
            if (entries.size() >= kMaxShapes) {
                if (entries.front().Query == m_query) m_query = nullptr;
                delete entries.front().Query;
                entries.erase(entries.begin());
            }
            query = new TkxQuery(this);
            query->SetName(QStringLiteral("qNavigator"));
            query->SetConnection(m_connection);
        }
        query->SetSQL(lines);
        entries.push_back({shape, query});
    }
    m_query = query;

    TkxParams& params = query->Params();
    for (int i = 0; i < params.Count(); ++i) params.Item(i).SetValue(i < bound.size() ? bound[i] : Variant());
    return query;
}

void TkxSQLNavigator::TakeKey(const QList<TField*>& fields)
{
    // The key values of the row: one value, or an array in key order.
    if (fields.size() == 1) {
        Value = fields.first()->Value();
    } else {
        VariantList key;
        for (TField* f : fields) key << f->Value();
        Value = VarArrayOf(key);
    }
}

bool TkxSQLNavigator::SelectNeighbour(const QList<TField*>& keyFields, const Variant& values, const Variant& operators,
                                      bool descending)
{
    TkxQuery* query = ShapeQuery(keyFields, values, operators, descending, false);
    // A failed step must not look like the end of the table: the error
    // reaches the user (or the caller), and the step finds nothing.
    try {
        query->Close();
        query->Open();
    } catch (...) {
        query->Close();
        ReportOrThrow(std::current_exception());
        return false;
    }
    if (query->RecordCount() == 0) return false;
    TakeKey(query->Fields());
    return true;
}

bool TkxSQLNavigator::StepTo(TkxQuery& target, const QList<TField*>& keyFields, const Variant& values,
                             const Variant& operators, bool descending)
{
    TkxQuery* query = ShapeQuery(keyFields, values, operators, descending, true);
    bool found = false;
    try {
        found = target.OpenFrom(*query);
    } catch (...) {
        // Source failed (target untouched), or target's own open: the latter
        // left target closed, and its error is the caller's.
        if (!target.Active()) throw;
        ReportOrThrow(std::current_exception());
        return false;
    }
    if (found) TakeKey(keyFields);
    return found;
}
