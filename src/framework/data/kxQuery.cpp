/*
 * Turns a description of a query (sources, columns, filters, joins, grouping and order) into one
 * SQL statement, runs it and ties the result fields back to the columns. PrepareQuery completes
 * the lists, has BuildSQL write the text and hands text and parameter values to the query; Open
 * then runs it and binds fields to columns by position. Names are resolved by Build, a short-lived
 * helper that looks them up in the sources and throws on an unknown one. Filter values gather in
 * m_params while the WHERE text is written, so text and values must come from the same build. At
 * least one source and a connection are needed first.
 */
#include "framework/data/kxQuery.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxSQL.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kIndent = QStringLiteral("    ");

// Cursor type of a forward-only cursor (the dataset library's numbering).
constexpr int kForwardOnlyCursor = 1;

// Table and field names are matched without regard to case throughout the lookups of the lists.
// Spaces count, so callers that accept loosely typed names trim them first.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A name that may stand for a component (and an SQL alias): a letter or
// underscore followed by letters, digits or underscores.
bool IsValidIdent(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

void CheckComponentName(const QString& name)
{
    if (!IsValidIdent(name))
        throw EComponentError(QStringLiteral("'%1' no es un nombre de Componente válido").arg(name));
}

// Blank parts are dropped and the rest trimmed: "Serie; ;Numero " gives Serie and Numero. JoinText
// relies on this when it compares the number of fields on both sides.
QStringList SplitFieldList(const QString& text)
{
    QStringList list;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty()) list << name;
    }
    return list;
}

bool IsDateTime(const TField* f)
{
    return f->DataType() == TFieldType::Date || f->DataType() == TFieldType::Time ||
           f->DataType() == TFieldType::DateTime;
}

QString JoinKeyword(uint8_t kind)
{
    switch (kind) {
    case 0: return QStringLiteral("LEFT JOIN");
    case 1: return QStringLiteral("RIGHT JOIN");
    case 2: return QStringLiteral("INNER JOIN");
    case 3: return QStringLiteral("FULL JOIN");
    default: return QString();
    }
}

// A result field of the query shows its numbers with the display format,
// as a data component's field does; its edit text stays plain.
void ShowNumbersWith(TField* f, const QString& format)
{
    f->SetDisplayFormat(format);
    // The handler reads the format from the field at each call, so a later SetDisplayFormat still
    // takes effect. A null field leaves the text as it came in. BCD values go through AsCurrency
    // rather than AsFloat, which keeps money out of binary floating point.
    f->OnGetText = [](TField* field, QString& text, bool displayText) {
        if (field->IsNull()) return;
        const QString format = displayText ? field->DisplayFormat() : QString();
        text = field->DataType() == TFieldType::BCD ? FormatCurr(format, field->AsCurrency()) : FormatFloat(format, field->AsFloat());
    };
}

// Being noreturn, this may end a path of a function that returns a value, as in FilterCondition,
// without a dummy return.
[[noreturn]] void UnknownField(const QString& field, const QString& table)
{
    throw EkxException(QStringLiteral("El campo \"%1\" no existe en la tabla \"%2\".").arg(field, table));
}

} // namespace

// ================================================================== sources

TkxDataComponent* TkxQuerySource::DataComponent() const
{
    return m_dataComponent;
}

QString TkxQuerySource::GetCaption() const
{
    if (!Caption.isEmpty()) return Caption;
    return m_dataComponent ? m_dataComponent->GetCaption() : QString();
}

TkxConnection* TkxQuerySource::GetConnection() const
{
    return m_dataComponent ? m_dataComponent->Connection() : nullptr;
}

// The source keeps only a pointer to the component, while the list owns the source itself. The
// returned pointer survives later additions, because the vector moves unique_ptrs and not the
// objects, and it ends with Delete or Clear. The same table may be added twice; Find then gives
// the first.
TkxQuerySource* TkxQuerySources::Add(TkxDataComponent* dataComponent, const QString& caption)
{
    if (!dataComponent) throw EkxBase(QStringLiteral("TkxQuerySources: ADataComponent is nil in Add Method"));
    auto source = std::make_unique<TkxQuerySource>();
    source->m_dataComponent = dataComponent;
    source->Caption = caption;
    m_items.push_back(std::move(source));
    return m_items.back().get();
}

TkxQuerySource* TkxQuerySources::Find(const QString& tableName) const
{
    for (const auto& s : m_items)
        if (s->DataComponent() && SameName(s->DataComponent()->TableName(), tableName)) return s.get();
    return nullptr;
}

// The index is not checked: it must lie between 0 and the count less one, as in the Delete of the
// other lists.
void TkxQuerySources::Delete(int i)
{
    m_items.erase(m_items.begin() + i);
}

// ================================================================== columns

QString TkxQueryCol::GetDisplayLabel() const
{
    if (!DisplayLabel.isEmpty()) return DisplayLabel;
    // The column's SQL text, as the select list writes it.
    auto q = [](const QString& name) { return TkxDialect::QuoteIdentifier(name); };
    if (m_colType == TkxQueryColType::qcExpression) return u'(' + m_expression + QStringLiteral(") AS ") + q(FieldName);
    if (!TableName.trimmed().isEmpty()) return q(TableName) + u'.' + q(FieldName);
    return FieldName;
}

void TkxQueryCol::Assign(const TkxQueryCol& other)
{
    FieldName = other.FieldName;
    TableName = other.TableName;
    m_colType = other.m_colType;
    m_expression = other.m_expression;
    // The label is taken resolved: a source column without one hands over its SQL text as a fixed
    // label, which no longer follows later changes of the names. The bound Field is not taken
    // over.
    DisplayLabel = other.GetDisplayLabel();
    DataType = other.DataType;
    DisplayFormat = other.DisplayFormat;
}

// The list takes ownership and the caller gets a borrowed pointer. The cached result list needs no
// reset here, since Open drops that cache before it binds fields to the columns.
TkxQueryCol* TkxQueryCols::Append(std::unique_ptr<TkxQueryCol> col)
{
    m_items.push_back(std::move(col));
    return m_items.back().get();
}

TkxQueryCol* TkxQueryCols::Add(const QString& tableName, const QString& fieldName)
{
    auto col = std::make_unique<TkxQueryCol>();
    col->TableName = tableName;
    col->FieldName = fieldName;
    return Append(std::move(col));
}

TkxQueryCol* TkxQueryCols::AddTyped(const QString& tableName, const QString& fieldName, TFieldType dataType,
                                    const QString& displayLabel)
{
    TkxQueryCol* col = Add(tableName, fieldName);
    col->DataType = dataType;
    col->DisplayLabel = displayLabel;
    return col;
}

TkxQueryCol* TkxQueryCols::AddExpression(const QString& name, const QString& expression, const QString& displayLabel,
                                         TFieldType dataType, const QString& displayFormat)
{
    // The name becomes the alias in the select list and the key by which group and order items
    // find the column, so a malformed one is refused before anything is added.
    CheckComponentName(name);
    auto col = std::make_unique<TkxQueryCol>();
    col->FieldName = name;
    col->m_colType = TkxQueryColType::qcExpression;
    col->m_expression = expression;
    col->DisplayLabel = displayLabel.isEmpty() ? name : displayLabel;
    col->DataType = dataType;
    if (!displayFormat.isEmpty()) col->DisplayFormat = displayFormat;
    return Append(std::move(col));
}

// Replaces the whole list by the component's primary key columns. A null component or one without
// a key leaves the list as it was, because both tests come before Clear.
void TkxQueryCols::AddFromDataComponent(TkxDataComponent* dataComponent)
{
    if (!dataComponent) return;
    const QStringList keys = SplitFieldList(dataComponent->GetPrimaryKeyFields());
    if (keys.isEmpty()) return;
    Clear();
    for (const QString& key : keys) Add(dataComponent->TableName(), key);
}

TkxQueryCol* TkxQueryCols::Find(const QString& tableName, const QString& fieldName) const
{
    for (const auto& c : m_items)
        if (SameName(c->TableName, tableName) && SameName(c->FieldName, fieldName)) return c.get();
    return nullptr;
}

void TkxQueryCols::Delete(int i)
{
    m_items.erase(m_items.begin() + i);
    // The cached result list may hold the field of the column just removed, so it has to be
    // collected again.
    ResetResultFieldList();
}

void TkxQueryCols::Clear()
{
    m_items.clear();
    ResetResultFieldList();
}

// Uses the names of the bound result fields, not those of the columns, so a second Codigo appears
// under the name the result gave it. Before Open has bound any field the text is empty.
QString TkxQueryCols::GetFieldNames() const
{
    QStringList names;
    for (const auto& c : m_items)
        if (c->Field) names << c->Field->FieldName();
    return names.join(u';');
}

// Collects the fields on the first call after an open and returns the cached list afterwards. The
// reference is to the member itself, so its contents change with a reset; the TField pointers in
// it die at the next Open or at a PrepareQuery with new text.
const QList<TField*>& TkxQueryCols::GetResultFieldList()
{
    const TkxQuery* query = m_maker ? m_maker->GetQuery() : nullptr;
    if (!query || !query->Active()) {
        ResetResultFieldList();
        return m_resultFields;
    }
    if (!m_resultFieldsBuilt) {
        // The bound fields themselves: two columns of the same name (Codigo
        // of two tables) keep their own fields.
        m_resultFields.clear();
        for (const auto& c : m_items)
            if (c->Field) m_resultFields << c->Field;
        m_resultFieldsBuilt = true;
    }
    return m_resultFields;
}

// A single result field gives its bare value, several give a list in column order: Serie A and
// Numero 7 give the list A, 7. With no active query or no bound field the result is an empty list,
// not a null value.
Variant TkxQueryCols::GetValues()
{
    const QList<TField*>& fields = GetResultFieldList();
    if (fields.size() == 1) return fields.first()->Value();
    VariantList values;
    for (TField* f : fields) values << f->Value();
    return Variant(std::move(values));
}

// ================================================================== filters

void TkxQueryFilter::Assign(const TkxQueryFilter& other)
{
    Expression = other.Expression;
    FieldName = other.FieldName;
    TableName = other.TableName;
    ExpressionIsSQL = other.ExpressionIsSQL;
    // The copy points at the same column object, which must outlive both filters.
    Column = other.Column;
}

// Adding the same field twice makes two filters, and Where joins both with AND. Find sees only the
// first of them.
TkxQueryFilter* TkxQueryFilters::Add(const QString& tableName, const QString& fieldName)
{
    auto f = std::make_unique<TkxQueryFilter>();
    f->TableName = tableName;
    f->FieldName = fieldName;
    m_items.push_back(std::move(f));
    return m_items.back().get();
}

TkxQueryFilter* TkxQueryFilters::Find(const QString& tableName, const QString& fieldName) const
{
    for (const auto& f : m_items)
        if (SameName(f->TableName, tableName) && SameName(f->FieldName, fieldName)) return f.get();
    return nullptr;
}

// Keeps the filters with their tables and fields and empties just their texts. An ordinary filter
// with blank text adds no condition, so the same set can be filled in again for the next build.
void TkxQueryFilters::ClearExpressions()
{
    for (const auto& f : m_items) f->Expression.clear();
}

void TkxQueryFilters::Delete(int i)
{
    m_items.erase(m_items.begin() + i);
}

// ================================================================== joins

TkxQueryJoin* TkxQueryJoins::Add(const QString& leftTable, const QString& leftFields, const QString& rightTable,
                                 const QString& rightFields, uint8_t kind)
{
    auto j = std::make_unique<TkxQueryJoin>();
    j->LeftTable = leftTable;
    j->LeftFields = leftFields;
    j->RightTable = rightTable;
    j->RightFields = rightFields;
    j->Kind = kind;
    m_items.push_back(std::move(j));
    return m_items.back().get();
}

// Pairs the two primary keys by position, so both must have the same number of fields or JoinText
// throws at the build. With a null component nothing is added and the result is null.
TkxQueryJoin* TkxQueryJoins::AddDataComponents(TkxDataComponent* left, TkxDataComponent* right, uint8_t kind)
{
    if (!left || !right) return nullptr;
    return Add(left->TableName(), left->GetPrimaryKeyFields(), right->TableName(), right->GetPrimaryKeyFields(), kind);
}

// JoinText recognises a direct join by its non-blank SQLDirect. Blank text would be taken for an
// ordinary join between tables without names, hence the refusal here.
TkxQueryJoin* TkxQueryJoins::AddSQLDirect(const QString& sql)
{
    if (sql.trimmed().isEmpty()) throw EkxBase(QStringLiteral("TkxQueryJoins- AddSQLDirect: sql is empty"));
    auto j = std::make_unique<TkxQueryJoin>();
    j->SQLDirect = sql;
    m_items.push_back(std::move(j));
    return m_items.back().get();
}

void TkxQueryJoins::Delete(int i)
{
    m_items.erase(m_items.begin() + i);
}

// ================================================================== group and order

void TkxQueryGroupItem::Assign(const TkxQueryGroupItem& other)
{
    TableName = other.TableName;
    FieldName = other.FieldName;
}

TkxQueryGroupItem* TkxQueryGroup::Add(const QString& tableName, const QString& fieldName)
{
    auto g = std::make_unique<TkxQueryGroupItem>();
    g->TableName = tableName;
    g->FieldName = fieldName;
    m_items.push_back(std::move(g));
    return m_items.back().get();
}

// The name serves Find, under an empty table name. In the statement Item writes the expression
// itself and not this name.
TkxQueryGroupItem* TkxQueryGroup::AddExpression(const QString& name, const QString& expression)
{
    CheckComponentName(name);
    TkxQueryGroupItem* g = Add(QString(), name);
    g->m_colType = TkxQueryColType::qcExpression;
    g->m_expression = expression;
    return g;
}

TkxQueryGroupItem* TkxQueryGroup::Find(const QString& tableName, const QString& fieldName) const
{
    for (const auto& g : m_items)
        if (SameName(g->TableName, tableName) && SameName(g->FieldName, fieldName)) return g.get();
    return nullptr;
}

void TkxQueryGroup::Delete(int i)
{
    m_items.erase(m_items.begin() + i);
}

void TkxQueryOrderItem::Assign(const TkxQueryOrderItem& other)
{
    TableName = other.TableName;
    FieldName = other.FieldName;
    Descendent = other.Descendent;
}

TkxQueryOrderItem* TkxQueryOrder::Add(const QString& tableName, const QString& fieldName, bool descending)
{
    auto o = std::make_unique<TkxQueryOrderItem>();
    o->TableName = tableName;
    o->FieldName = fieldName;
    o->Descendent = descending;
    m_items.push_back(std::move(o));
    return m_items.back().get();
}

void TkxQueryOrder::Delete(int i)
{
    m_items.erase(m_items.begin() + i);
}

// ================================================================== the statement

// One build of the statement: resolves every name of the description
// against the sources and writes it as the dialect quotes names.
struct TkxCustomQueryMaker::Build {
    // Both are references, so a Build must not outlive the maker or the dialect; each use makes a
    // fresh one on the stack. The methods are const, yet through m they do change the maker: Where
    // sets up the parser and fills m_params, and FilterCondition writes to the filters.
    TkxCustomQueryMaker& m;
    const TkxDialect& d;

    QString Q(const QString& name) const { return d.QuoteIdentifier(name); }

    TkxDataComponent* SourceOf(const QString& table) const
    {
        const TkxQuerySource* s = m.Sources.Find(table.trimmed());
        return s ? s->DataComponent() : nullptr;
    }

    // A derived table that a join names (its sub-select is program SQL).
    const TkxQueryJoin* SubSelectJoin(const QString& table) const
    {
        for (int i = 0; i < m.Joins.Count(); ++i) {
            const TkxQueryJoin* j = m.Joins.Items(i);
            if (!j->SubSelect.trimmed().isEmpty() && SameName(j->RightTable.trimmed(), table.trimmed())) return j;
        }
        return nullptr;
    }

    // The table's name as SQL writes it; an unknown table stops the build.
    QString Table(const QString& table) const
    {
        // A source wins over a derived table of the same name. The component's own spelling is
        // written, so " clientes " comes out as Clientes if the component is called that. A
        // derived table has no component to vouch for it, so its name must at least be a plain
        // identifier.
        if (TkxDataComponent* dc = SourceOf(table)) return Q(dc->TableName());
        if (SubSelectJoin(table) && IsValidIdent(table.trimmed())) return Q(table.trimmed());
        throw EkxException(QStringLiteral("La tabla \"%1\" no forma parte de la consulta.").arg(table));
    }

    // table.field of a source's field, or of a derived table's column (a
    // plain name); an unknown name stops the build.
    QString Qualified(const QString& table, const QString& field) const
    {
        // A source's field list settles whether the field exists. The columns of a derived table
        // are not known here, so only the form of the name can be checked and a wrong one surfaces
        // when the database runs the statement.
        if (TkxDataComponent* dc = SourceOf(table)) {
            if (TField* f = dc->FindField(field.trimmed())) return Q(dc->TableName()) + u'.' + Q(f->FieldName());
            UnknownField(field, dc->TableName());
        }
        const QString t = Table(table);
        if (!IsValidIdent(field.trimmed())) UnknownField(field, table);
        return t + u'.' + Q(field.trimmed());
    }

    // The computed column of the catalogue that stands for table.field.
    const TkxQueryCol* StandIn(const QString& table, const QString& field) const
    {
        // For example, a catalogue entry for Clientes.Saldo with the expression Debe - Haber lets
        // the description use Saldo like a stored field: SelectColumn writes (Debe - Haber) AS
        // Saldo and Item writes just Saldo. A real field of that name wins, because the callers
        // ask IsSourceField first.
        const TkxQueryCol* c = m.CalculatedColumns.Find(table, field);
        return c && c->ColType() == TkxQueryColType::qcExpression ? c : nullptr;
    }

    bool IsSourceField(const QString& table, const QString& field) const
    {
        TkxDataComponent* dc = SourceOf(table);
        return dc && dc->FindField(field.trimmed());
    }

    // A name without a table: the alias of an expression column of the
    // select list or the catalogue, or a field of one of the sources.
    QString Unqualified(const QString& field) const
    {
        const QString name = field.trimmed();
        // Aliases come before source fields, so a computed column hides a field of the same name.
        // The select list is searched before the catalogue, and the sources in the order they were
        // added.
        for (const TkxQueryCols* cols : {&m.Columns, &m.CalculatedColumns})
            for (int i = 0; i < cols->Count(); ++i) {
                const TkxQueryCol* c = cols->Items(i);
                if (c->ColType() == TkxQueryColType::qcExpression && SameName(c->FieldName, name)) return Q(c->FieldName);
            }
        for (int i = 0; i < m.Sources.Count(); ++i) {
            const TkxDataComponent* dc = m.Sources.Items(i)->DataComponent();
            if (const TField* f = dc ? dc->FindField(name) : nullptr) return Q(f->FieldName());
        }
        throw EkxException(QStringLiteral("El campo \"%1\" no existe en la consulta.").arg(field));
    }

    // The text of one select column.
    QString SelectColumn(const TkxQueryCol& c) const
    {
        if (c.ColType() == TkxQueryColType::qcExpression)
            return u'(' + c.Expression() + QStringLiteral(") AS ") + Q(c.FieldName);
        if (c.TableName.trimmed().isEmpty()) return Unqualified(c.FieldName);
        if (!IsSourceField(c.TableName, c.FieldName))
            if (const TkxQueryCol* s = StandIn(c.TableName, c.FieldName))
                return u'(' + s->Expression() + QStringLiteral(") AS ") + Q(s->FieldName);
        return Qualified(c.TableName, c.FieldName);
    }

    // A group or order item: its expression, its field, or the alias under
    // which the select list carries a stand-in column.
    QString Item(TkxQueryColType type, const QString& expression, const QString& table, const QString& field) const
    {
        // The expression is repeated in full rather than referred to by its alias.
        if (type == TkxQueryColType::qcExpression) return expression;
        if (table.trimmed().isEmpty()) return Unqualified(field);
        if (!IsSourceField(table, field))
            if (const TkxQueryCol* s = StandIn(table, field)) return Q(s->FieldName);
        return Qualified(table, field);
    }

    // The type a select column declares for its result: an expression's
    // (its own or the stand-in's); Unknown for a table's field, whose type
    // the database tells.
    TFieldType DeclaredType(const TkxQueryCol& c) const
    {
        if (c.ColType() == TkxQueryColType::qcExpression) return c.DataType;
        if (!c.TableName.trimmed().isEmpty() && !IsSourceField(c.TableName, c.FieldName))
            if (const TkxQueryCol* s = StandIn(c.TableName, c.FieldName)) return s->DataType;
        return TFieldType::Unknown;
    }

    // One entry per column, in the order of SelectList, with Unknown holding the place of plain
    // fields. The position is what ties a type to its result field, so no column may be skipped.
    std::vector<TFieldType> ColumnTypes() const
    {
        std::vector<TFieldType> types;
        for (int i = 0; i < m.Columns.Count(); ++i) types.push_back(DeclaredType(*m.Columns.Items(i)));
        return types;
    }

    // The select list. A field column whose name an earlier column already
    // gives is named apart ("Codigo_1"), so that whatever finds a result
    // field by its name (a report's columns, its drill-down) tells the
    // Codigo of two tables apart.
    QString SelectList() const
    {
        QString text;
        QSet<QString> names;
        for (int i = 0; i < m.Columns.Count(); ++i) {
            if (i > 0) {
                text += QStringLiteral(", ");
                // Breaks the line before the fifth, ninth and every further fourth column (i = 4,
                // 8 and so on).
                if (i % 4 == 0) text += kLineBreak + kIndent;
            }
            const TkxQueryCol& c = *m.Columns.Items(i);
            const QString column = SelectColumn(c);
            text += column;
            // A computed column has its alias already.
            const QString name = c.FieldName.trimmed();
            // The opening parenthesis marks a column that already ends in an alias; a second AS
            // would be invalid SQL. The names are kept in lower case, so Codigo and CODIGO count
            // as the same.
            if (names.contains(name.toLower()) && !column.startsWith(u'(')) {
                QString apart;
                // The condition does the work: it sets apart and tests it. With Codigo used by
                // three tables the second becomes Codigo_1; for the third, n = 1 is taken and n =
                // 2 gives Codigo_2.
                for (int n = 1; names.contains((apart = name + u'_' + QString::number(n)).toLower()); ++n) {}
                text += QStringLiteral(" AS ") + Q(apart);
                names.insert(apart.toLower());
            } else {
                names.insert(name.toLower());
            }
        }
        return text;
    }

    bool PerCompany(const QString& table) const
    {
        const TkxDataComponent* dc = SourceOf(table);
        return dc && dc->PerCompany();
    }

    QString JoinText(const TkxQueryJoin& j) const
    {
        // Direct SQL goes in whole, with its own keyword and condition; no company pair is added
        // to it.
        if (!j.SQLDirect.trimmed().isEmpty()) return j.SQLDirect;
        QString text = JoinKeyword(j.Kind);
        // The sub-select stands before the right table's name, which thereby becomes the alias
        // that the ON condition and the other clauses use.
        if (!j.SubSelect.trimmed().isEmpty()) text += QStringLiteral(" (") + kLineBreak + kIndent + j.SubSelect + QStringLiteral("    )");
        const QString left = Table(j.LeftTable);
        const QString right = Table(j.RightTable);
        text += u' ' + right + QStringLiteral(" ON");
        const QString separator = QStringLiteral(" AND") + kLineBreak + kIndent + kIndent;
        QStringList pairs;
        // Rows of different companies may share a key, so two per-company tables are also matched
        // on Empresa. A derived table has no component and gets no such pair.
        if (PerCompany(j.LeftTable) && PerCompany(j.RightTable))
            pairs << QStringLiteral(" (%1.Empresa = %2.Empresa)").arg(left, right);
        const QStringList leftFields = SplitFieldList(j.LeftFields);
        const QStringList rightFields = SplitFieldList(j.RightFields);
        // Fields are paired by position, so unequal lists would read past the shorter one or lose
        // a condition. For Serie;Numero on both sides of two per-company tables the ON clause gets
        // three pairs: Empresa, Serie and Numero.
        if (leftFields.size() != rightFields.size())
            throw EkxException(QStringLiteral("La unión de \"%1\" con \"%2\" no tiene el mismo número de campos en los dos lados.")
                                   .arg(j.LeftTable, j.RightTable));
        for (int i = 0; i < leftFields.size(); ++i)
            pairs << QStringLiteral(" (%1 = %2)").arg(Qualified(j.LeftTable, leftFields[i]), Qualified(j.RightTable, rightFields[i]));
        return text + pairs.join(separator);
    }

    QString From() const
    {
        // Without joins the tables are listed with commas, which combines every row of one with
        // every row of the others unless the filters tie them together.
        if (m.Joins.Count() == 0) {
            QStringList tables;
            for (int i = 0; i < m.Sources.Count(); ++i)
                if (const TkxDataComponent* dc = m.Sources.Items(i)->DataComponent()) tables << Q(dc->TableName());
            return tables.join(QStringLiteral(", "));
        }
        // A first join given as direct SQL names no left table: the first source then.
        const QString first = m.Joins.Items(0)->LeftTable.trimmed();
        // Only the first join's left table is written here; each later join adds just its right
        // table. Its left table must therefore already stand in the text, and a source that no
        // join names does not appear at all.
        QString text = first.isEmpty() ? Q(m.Sources.Items(0)->DataComponent()->TableName()) : Table(first);
        for (int i = 0; i < m.Joins.Count(); ++i) text += kLineBreak + kIndent + JoinText(*m.Joins.Items(i));
        return text;
    }

    // The text of an ExpressionIsSQL filter: the program's SQL after the field.
    QString SQLFilter(const TkxQueryFilter& f) const
    {
        // With Facturas, Fecha and the expression IS NOT NULL this gives Facturas.Fecha IS NOT
        // NULL, names quoted. The expression is neither parsed nor turned into parameters, so text
        // typed by a user belongs in an ordinary filter. Without a table or field the expression
        // must be a whole condition.
        if (!f.TableName.trimmed().isEmpty() && !f.FieldName.trimmed().isEmpty())
            return Qualified(f.TableName, f.FieldName) + u' ' + f.Expression;
        return f.Expression;
    }

    QString Parse(const QString& fieldText, TFieldType type, const QString& text, const QString& options, bool like,
                  const QString& label) const
    {
        // The parser is set up by Where, which must run first. It writes its values into m_params
        // and the condition into Result; a text it cannot read stops the whole build, with the
        // field's label in the message.
        TkxFieldFilterParser& parser = *m.m_parser;
        if (!parser.Parse(fieldText, type, text, *m.m_params, options, like))
            throw EkxException(QStringLiteral("Filtro ") + label + QStringLiteral(": ") + parser.ErrorMessage);
        return parser.Result;
    }

    QString FilterCondition(TkxQueryFilter& f) const
    {
        // Looked up again at every build, even for a blank filter, so that component and field
        // follow the current sources.
        f.DataComponent = SourceOf(f.TableName);
        f.Field = f.DataComponent ? f.DataComponent->FindField(f.FieldName.trimmed()) : nullptr;
        if (f.ExpressionIsSQL) {
            // Otherwise the bare field name would be left as a condition with nothing to compare
            // it to.
            if (f.DataComponent && f.Field && f.Expression.isEmpty()) return QString();
            return SQLFilter(f);
        }
        if (f.Expression.trimmed().isEmpty()) return QString();
        if (f.DataComponent && f.Field) {
            const TField* field = f.Field;
            // An option field keeps its list of options in DisplayFormat, so for this kind alone
            // the format is passed to the parser.
            const QString options = IsOptionField(field) ? field->DisplayFormat() : QString();
            const TkxFieldAnnex* annex = GetFieldAnnex(field);
            const bool like = field->DataType() == TFieldType::String && annex && annex->LikeSearch;
            return Parse(Q(f.DataComponent->TableName()) + u'.' + Q(field->FieldName()), field->DataType(), f.Expression,
                         options, like, field->DisplayLabel());
        }
        // Reached only when the filter's own table and field name no source field. The parser then
        // has no TField to ask, so type, options, LIKE search and label all come from the column,
        // whose DataType must be set accordingly.
        if (const TkxQueryCol* c = f.Column) {
            // A computed column is filtered on its expression; a field column on its field.
            QString fieldText;
            if (c->ColType() == TkxQueryColType::qcExpression)
                fieldText = u'(' + c->Expression() + u')';
            else if (!c->TableName.trimmed().isEmpty())
                fieldText = Qualified(c->TableName, c->FieldName);
            else
                fieldText = Unqualified(c->FieldName);
            return Parse(fieldText, c->DataType, f.Expression, c->OptionList, c->LikeSearch, c->DisplayLabel);
        }
        // A user's filter on a name that is not in the query is refused rather than dropped.
        if (f.DataComponent) UnknownField(f.FieldName, f.DataComponent->TableName());
        // Throws for an unknown table, which gives the more exact message. A derived table passes,
        // and then the field is the one refused.
        Table(f.TableName);
        UnknownField(f.FieldName, f.TableName);
    }

    QString Where() const
    {
        QStringList conditions;
        // Only the first source is restricted directly; the other per-company tables follow
        // through the Empresa pairs that JoinText writes.
        if (m.FilterByCompany && m.Sources.Count() > 0) {
            const TkxDataComponent* dc = m.Sources.Items(0)->DataComponent();
            if (dc && dc->PerCompany())
                conditions << Q(dc->TableName()) + QStringLiteral(".Empresa = ") + QString::number(m.Company);
        }
        // The parser is kept between builds, so it must be given the dialect each time: the maker
        // may have another connection by now.
        if (m.m_parser) m.m_parser->SetDialect(d);
        else m.m_parser = std::make_unique<TkxFieldFilterParser>(d);
        m.m_parser->QualifiedExpression = true;
        for (int i = 0; i < m.Filters.Count(); ++i) {
            const QString c = FilterCondition(*m.Filters.Items(i));
            if (!c.trimmed().isEmpty()) conditions << c;
        }
        QString text;
        // Each condition has its own parentheses because AND binds tighter than OR: a filter
        // giving A = 1 OR A = 2 next to B = 3 must become (A = 1 OR A = 2) AND (B = 3).
        for (int i = 0; i < conditions.size(); ++i) {
            if (i > 0) text += QStringLiteral(" AND") + kLineBreak + kIndent;
            text += u'(' + conditions[i] + u')';
        }
        return text;
    }

    QString GroupBy() const
    {
        QStringList items;
        for (int i = 0; i < m.GroupBy.Count(); ++i) {
            const TkxQueryGroupItem* g = m.GroupBy.Items(i);
            items << Item(g->ColType(), g->Expression(), g->TableName, g->FieldName);
        }
        return items.join(QStringLiteral(", "));
    }

    QString OrderBy() const
    {
        QStringList items;
        for (int i = 0; i < m.Order.Count(); ++i) {
            const TkxQueryOrderItem* o = m.Order.Items(i);
            items << Item(o->ColType(), o->Expression(), o->TableName, o->FieldName) +
                         (o->Descendent ? QStringLiteral(" DESC") : QString());
        }
        return items.join(QStringLiteral(", "));
    }
};

// ================================================================== the maker

TkxCustomQueryMaker::TkxCustomQueryMaker(QObject* owner)
    : QObject(owner),
      Sources(this),
      Filters(this),
      Order(this),
      Columns(this),
      ResultFields(this),
      Joins(this),
      GroupBy(this),
      CalculatedColumns(this),
      m_query(new TkxQuery(this)),
      m_constructor(new TkxSQLQueryConstructor(this)),
      m_params(std::make_unique<TkxSQLParamList>())
{
    m_query->SetName(QStringLiteral("QueryData"));
    // The untouched query's settings are noted so that SetForwardOnly(false) and
    // SetReadOnly(false) can put them back.
    m_defaultCursorType = m_query->CursorType();
    m_defaultReadOnly = m_query->ReadOnly();
    // Read once: a later change of the current company does not reach this maker unless Company is
    // assigned.
    Company = CurrentCompany();
}

TkxCustomQueryMaker::~TkxCustomQueryMaker() = default;

// The maker's own connection comes first, then that of the first source. The second choice lets
// WhereText and OrderByText work before PrepareQuery has settled the connection.
const TkxDialect& TkxCustomQueryMaker::Dialect() const
{
    if (m_connection) return m_connection->Dialect();
    if (Sources.Count() > 0)
        if (TkxConnection* c = Sources.Items(0)->GetConnection()) return c->Dialect();
    throw EkxBase(QStringLiteral("No Connection Defined"));
}

// Empties the description of the query but keeps the connection, the company and the catalogue of
// calculated columns, so that the maker can be described anew for the same database.
void TkxCustomQueryMaker::Clear()
{
    m_constructor->Clear();
    Top = 0;
    Sources.Clear();
    Filters.Clear();
    Order.Clear();
    Columns.Clear();
    ResultFields.Clear();
    Joins.Clear();
    SQLParams.clear();
    GroupBy.Clear();
}

QString TkxCustomQueryMaker::BuildSQL()
{
    const Build b{*this, Dialect()};
    // Where adds to this list, so values of an earlier build must go first or they would mix with
    // the new ones.
    m_params->Clear();
    m_constructor->Clear();
    // A negative Top counts as 0; cast straight to unsigned, -1 would ask for 4294967295 rows.
    m_constructor->Top = Top > 0 ? static_cast<quint32>(Top) : 0;
    m_constructor->Distinct = Distinct;
    m_constructor->AddSelect(b.SelectList());
    m_constructor->AddFrom(b.From());
    m_constructor->AddWhere(b.Where(), QStringLiteral("AND"));
    m_constructor->AddGroupBy(b.GroupBy());
    m_constructor->AddHaving(Having);
    m_constructor->AddOrderBy(b.OrderBy());
    const QString sql = m_constructor->GetSQL();
    return SQLPrefix.isEmpty() ? sql : SQLPrefix + kLineBreak + kLineBreak + sql;
}

// Gives the condition without the word WHERE, together with the values its parameters need. It
// refills the maker's own m_params on the way, but the query and its prepared text stay untouched.
QString TkxCustomQueryMaker::WhereText(TkxSQLParamList& params)
{
    const Build b{*this, Dialect()};
    m_params->Clear();
    const QString where = b.Where();
    params = *m_params;
    return where;
}

QString TkxCustomQueryMaker::OrderByText()
{
    const Build b{*this, Dialect()};
    return b.OrderBy();
}

void TkxCustomQueryMaker::DropResultFields()
{
    // The query's fields were made for the columns of the last statement:
    // they go, and the next open makes one per result column again.
    for (TkxQueryCols* cols : {&Columns, &ResultFields, &CalculatedColumns}) {
        // The columns let go of their fields before these are deleted, so no column or cached list
        // is left with a dangling pointer.
        for (int i = 0; i < cols->Count(); ++i) cols->Items(i)->Field = nullptr;
        cols->ResetResultFieldList();
    }
    // A copy of the list, so that the loop does not depend on what deleting a field does to the
    // query's own list.
    const QList<TField*> fields = m_query->Fields();
    qDeleteAll(fields);
}

// Brings query, parameters and column types in line with the description; changes made to it later
// need another call. The lists are completed before BuildSQL reads them, and the additions stay in
// Columns and GroupBy afterwards.
void TkxCustomQueryMaker::PrepareQuery(bool autoGroup)
{
    m_query->Close();
    if (Sources.Count() == 0) throw EkxBase(QStringLiteral("No Query Maker Table Sources defined"));
    // Result fields and order items must be in the select list.
    for (int i = 0; i < ResultFields.Count(); ++i) {
        const TkxQueryCol* c = ResultFields.Items(i);
        if (!Columns.Find(c->TableName, c->FieldName)) Columns.Add(c->TableName, c->FieldName);
    }
    for (int i = 0; i < Order.Count(); ++i) {
        const TkxQueryOrderItem* o = Order.Items(i);
        if (!Columns.Find(o->TableName, o->FieldName)) Columns.Add(o->TableName, o->FieldName);
    }
    // Runs after the additions above, so that columns added for the order are grouped as well.
    // GroupBy is rebuilt from every column not marked as an aggregate, replacing what the caller
    // had put there. A computed column without a table goes in by its name, which Item writes as
    // its alias.
    if (autoGroup) {
        GroupBy.Clear();
        for (int i = 0; i < Columns.Count(); ++i) {
            const TkxQueryCol* c = Columns.Items(i);
            if (!c->Aggregate) GroupBy.Add(c->TableName, c->FieldName);
        }
    }
    if (GroupBy.Count() > 0)
        for (int i = 0; i < Order.Count(); ++i) {
            const TkxQueryOrderItem* o = Order.Items(i);
            if (!GroupBy.Find(o->TableName, o->FieldName)) GroupBy.Add(o->TableName, o->FieldName);
        }
    // The first source's connection is kept from here on, so sources added later do not change it.
    if (!m_connection) m_connection = Sources.Items(0)->GetConnection();
    if (!m_connection) throw EkxBase(QStringLiteral("No Connection Defined"));
    m_query->SetConnection(m_connection);

    const QString sql = BuildSQL();
    // SQLite gives an expression no type: the result of a sum declared as
    // money must be money there too.
    m_query->SetColumnTypes(Build{*this, Dialect()}.ColumnTypes());
    // With the same text the prepared statement is kept and only the parameter values below
    // change, which spares a new preparation when just a filter value differs.
    if (!(m_prepared && sql == m_query->SQLText())) {
        // Cleared until the new text is in place: if setting it throws, the next call does not
        // mistake the half-changed query for a prepared one.
        m_prepared = false;
        DropResultFields();
        m_query->SetSQLText(sql);
        m_prepared = true;
    }
    // The filter values of this build (the text may be the same with new values).
    m_params->ApplyTo(m_query->Params());
    // Set after the filter values, so a program parameter wins over one of the same name.
    for (const auto& [name, value] : SQLParams) m_query->ParamByName(name).SetValue(value);
}

// Expects a preceding PrepareQuery and does nothing on a query that is already open.
void TkxCustomQueryMaker::Open()
{
    if (m_query->Active()) return;
    // Fields are made afresh by position on every open: a reopen would bind
    // them by name, and two columns may share one (Codigo of two tables).
    DropResultFields();
    m_query->Open();
    try {
        const QList<TField*>& fields = m_query->Fields();
        // SelectList writes exactly one result column per item, so index i means the same on both
        // sides. Columns added after PrepareQuery break this: a fifth column against four fields
        // ends in the error below.
        for (int i = 0; i < Columns.Count(); ++i) {
            TkxQueryCol* c = Columns.Items(i);
            // The empty message is never seen; the handler below replaces it, like any other
            // standard exception of this loop, by one that names the class.
            if (i >= fields.size()) throw EkxBase(QString());
            c->Field = fields[i];
            c->Field->SetDisplayLabel(c->GetDisplayLabel());
        }
    } catch (const std::exception&) {
        throw EkxBase(QString::fromLatin1(ClassName()) + QStringLiteral(": Error mapping Select Fields with Query Fields"));
    }
    // A result field shares the TField of its select column, so its label replaces the one just
    // set there.
    for (int i = 0; i < ResultFields.Count(); ++i) {
        TkxQueryCol* r = ResultFields.Items(i);
        const TkxQueryCol* c = Columns.Find(r->TableName, r->FieldName);
        if (c && c->Field) {
            r->Field = c->Field;
            r->Field->SetDisplayLabel(r->GetDisplayLabel());
        }
    }
    // Comes last, as the labels of the source fields are meant to replace those set above.
    if (m_applyFieldAttributes && m_query->Active()) ApplyAttributes();
}

void TkxCustomQueryMaker::Close()
{
    m_query->Close();
}

// Runs the prepared statement again without rebuilding it. The fields are made anew by Open, so
// TField pointers taken earlier are no longer valid.
void TkxCustomQueryMaker::Requery()
{
    if (!m_query->Active())
        throw EkxBase(QString::fromLatin1(ClassName()) + QStringLiteral(": Requery error Dataset is not active"));
    const int recNo = m_query->RecNo();
    m_query->Close();
    Open();
    // The position is restored by number, not by key: after rows were added or removed, record 5
    // may be another row. If only 4 are left, the cursor stays where Open put it.
    if (recNo > 0 && recNo <= m_query->RecordCount()) m_query->SetRecNo(recNo);
}

TkxParam& TkxCustomQueryMaker::ParamByName(const QString& name) const
{
    return m_query->ParamByName(name);
}

// Unlike Sources.Find, this compares the table name exactly, case included, and the first source
// that matches decides the result.
TField* TkxCustomQueryMaker::FindSourceField(const QString& tableName, const QString& fieldName) const
{
    for (int i = 0; i < Sources.Count(); ++i) {
        const TkxDataComponent* dc = Sources.Items(i)->DataComponent();
        if (dc && dc->TableName() == tableName) return dc->FindField(fieldName);
    }
    return nullptr;
}

// Switching it on takes effect at once on an open query. Switching it off leaves the attributes
// already applied until the fields are made again.
void TkxCustomQueryMaker::SetApplyFieldAttributes(bool flag)
{
    m_applyFieldAttributes = flag;
    if (flag && m_query->Active()) ApplyAttributes();
}

void TkxCustomQueryMaker::SetForwardOnly(bool flag)
{
    m_forwardOnly = flag;
    m_query->SetCursorType(flag ? kForwardOnlyCursor : m_defaultCursorType);
}

// False does not force the query to be writable; it returns to the setting the query was created
// with.
void TkxCustomQueryMaker::SetReadOnly(bool flag)
{
    m_readOnly = flag;
    m_query->SetReadOnly(flag ? true : m_defaultReadOnly);
}

void TkxCustomQueryMaker::ApplyAttributes()
{
    for (int i = 0; i < Columns.Count(); ++i) {
        const TkxQueryCol* c = Columns.Items(i);
        TField* f = c->Field;
        // Columns have no field before an open, or after their fields were dropped.
        if (!f) continue;
        // The source's field, the table name matched as the select list matched it.
        const TkxQuerySource* s = c->ColType() == TkxQueryColType::qcField ? Sources.Find(c->TableName.trimmed()) : nullptr;
        const TField* sf = s && s->DataComponent() ? s->DataComponent()->FindField(c->FieldName.trimmed()) : nullptr;
        if (sf) {
            f->SetDisplayLabel(sf->DisplayLabel());
            f->SetAlignment(sf->Alignment());
            // Here DisplayFormat holds the list of options, not a number format, so this case must
            // be tested before the general numeric one.
            if (IsNumericField(f) && IsNumericField(sf) && IsOptionField(sf)) {
                const QString options = sf->DisplayFormat();
                f->SetDisplayFormat(options);
                // The options are captured by value, so the handler does not need the source's
                // field to stay alive. Display shows the option's text, while editing gets the
                // stored number.
                f->OnGetText = [options](TField* field, QString& text, bool displayText) {
                    if (field->IsNull()) return;
                    text = displayText ? GetOptionText(static_cast<int>(field->AsLargeInt()), options)
                                       : field->Value().ToString();
                };
            } else if (IsNumericField(f) && IsNumericField(sf)) {
                // A source field without a format leaves the result field's own display as it is.
                if (!sf->DisplayFormat().isEmpty()) ShowNumbersWith(f, sf->DisplayFormat());
            } else if (IsDateTime(f) && IsDateTime(sf)) {
                if (!sf->DisplayFormat().isEmpty()) f->SetDisplayFormat(sf->DisplayFormat());
            }
        } else if (const TkxQueryCol* calc = c->ColType() == TkxQueryColType::qcExpression
                                                 ? c
                                                 : CalculatedColumns.Find(c->TableName, c->FieldName)) {
            // A computed column brings its own label and format; a name standing for a catalogue
            // entry takes them from there. A column found in neither place keeps the label that
            // Open gave it.
            f->SetDisplayLabel(calc->GetDisplayLabel());
            if (IsNumericField(f) && !calc->DisplayFormat.isEmpty()) ShowNumbersWith(f, calc->DisplayFormat);
        }
    }
}
