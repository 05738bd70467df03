#include "kxDBNavigator.h"

#include "kxDB.h"
#include "kxDBComponent.h"
#include "kxDBUtils.h"
#include "kxErrors.h"
#include "kxExceptions.h"
#include "kxSession.h"

namespace {

// A single value or text counts as a one-element array.
VariantList AsList(const Variant& v)
{
    return v.IsArray() ? v.ToArray() : VariantList{v};
}

} // namespace

TkxSQLNavigator::TkxSQLNavigator(QObject* owner) : QObject(owner), m_query(new TkxQuery(this))
{
    m_query->SetName(QStringLiteral("qNavigator"));
}

TkxSQLNavigator::~TkxSQLNavigator() = default;

void TkxSQLNavigator::SetConnection(TkxConnection* connection)
{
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

bool TkxSQLNavigator::SelectNeighbour(const QList<TField*>& keyFields, const Variant& values, const Variant& operators,
                                      bool descending)
{
    const VariantList vals = AsList(values);
    const VariantList ops = AsList(operators);
    // A condition names a key field by position: more positions than key
    // fields is the same programming error as mismatched counts.
    const bool hasCondition = !values.IsEmpty();
    if (vals.size() != ops.size() || (hasCondition && ops.size() > keyFields.size()))
        throw EkxBase(QStringLiteral("Navigator Select Where: Invalid Number of Arguments"));

    QStringList names, order;
    for (TField* f : keyFields) {
        names << f->FieldName();
        order << f->FieldName() + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }

    // Condition: the key positions with an operator, then the company.
    QString where;
    VariantList bound;
    if (hasCondition) {
        where = QStringLiteral("   Where ");
        bool any = false;
        for (int i = 0; i < ops.size(); ++i) {
            const QString op = ops[i].ToString();
            if (op.isEmpty()) continue;
            if (any) where += QStringLiteral(" AND ");
            const QString& name = names[i];
            where += name + u' ' + op + QStringLiteral(" :@") + name;
            bound << vals[i];
            any = true;
        }
    }
    if (PerCompany) {
        where += where.isEmpty() ? QStringLiteral("   Where ") : QStringLiteral(" AND ");
        where += QStringLiteral(" Empresa = ") + QString::number(CurrentCompany());
    }

    TkxConnection* conn = m_query->Connection();
    QStringList lines{QStringLiteral("Select ") + names.join(QStringLiteral(", ")),
                      QStringLiteral("   From ") + QuoteTableName(TableName)};
    if (!where.isEmpty()) lines << where;
    lines << QStringLiteral("   Order By ") + order.join(QStringLiteral(", "));
    // One row: the dialect's limit closes the statement.
    lines << QStringLiteral("  ") + (conn ? conn->Dialect() : ActiveDialect()).Limit(1);

    // The same text reuses the query and the connection's prepared statement;
    // only the parameter values change.
    if (lines != m_query->GetSQL()) {
        // The query keeps the fields of its first result: other key columns
        // need a new query.
        const QList<TField*>& fields = m_query->Fields();
        bool sameColumns = fields.isEmpty() || fields.size() == names.size();
        for (int i = 0; sameColumns && i < fields.size(); ++i)
            sameColumns = fields[i]->FieldName().compare(names[i], Qt::CaseInsensitive) == 0;
        if (!sameColumns) {
            delete m_query;
            m_query = new TkxQuery(this);
            m_query->SetName(QStringLiteral("qNavigator"));
            m_query->SetConnection(conn);
        }
        m_query->SetSQL(lines);
    }
    TkxParams& params = m_query->Params();
    for (int i = 0; i < params.Count(); ++i) params.Item(i).SetValue(i < bound.size() ? bound[i] : Variant());

    // A failed step must not look like the end of the table: the error
    // reaches the user (or the caller), and the step finds nothing.
    try {
        m_query->Close();
        m_query->Open();
    } catch (...) {
        m_query->Close();
        ReportOrThrow(std::current_exception());
        return false;
    }
    if (m_query->RecordCount() == 0) return false;
    Value = GetFieldValues(m_query, names.join(u';'));
    return true;
}
