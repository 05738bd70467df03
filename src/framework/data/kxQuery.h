// The query maker: turns a description of a query (source tables given by
// their data components, select columns, computed columns, user filters in
// the filter syntax, joins, grouping, HAVING and ordering) into one SELECT,
// runs it in a query of its own and binds every select column to its result
// field. It is the engine under the list reports, the query windows and many
// business screens.
//
// Names versus SQL: table and field names (columns, filters, order, group
// items, joins) may come from saved views, designs or users. They are
// checked against the sources' data components and written through the
// dialect's QuoteIdentifier; an unknown name stops the build with an
// EkxException, it never reaches the SQL text. SQL text is accepted only
// through the calls that take program-written SQL: AddExpression of columns
// and group items, ExpressionIsSQL filters, join sub-selects and direct
// joins, Having and SQLPrefix. User filter values always travel as bound
// parameters.
#pragma once

#include "framework/data/kxNameRegistry.h"
#include "framework/data/kxTypes.h"
#include "framework/data/kxVariant.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TField;
class TkxConnection;
class TkxDataComponent;
class TkxDialect;
class TkxFieldFilterParser;
class TkxLookUpList;
class TkxParam;
class TkxQuery;
class TkxSQLParamList;
class TkxSQLQueryConstructor;
class TkxCustomQueryMaker;
class TkxQueryCols;

// Creates a lookup list owned by owner (as declared in kxFields.h).
using TkxLookUpListClass = std::function<TkxLookUpList*(QObject* owner)>;

enum class TkxQueryColType { qcField = 0, qcExpression = 1 };

// ------------------------------------------------------------ sources

class TkxQuerySource {
public:
    TkxDataComponent* DataComponent() const;
    // The name under which selectors show the source.
    QString Caption;
    // Caption, else the data component's caption, else empty.
    QString GetCaption() const;
    // The data component's connection; nullptr without one.
    TkxConnection* GetConnection() const;

private:
    friend class TkxQuerySources;
    QPointer<TkxDataComponent> m_dataComponent;
};

class TkxQuerySources {
public:
    explicit TkxQuerySources(TkxCustomQueryMaker* maker = nullptr) : m_maker(maker) {}
    // Throws "TkxQuerySources: ADataComponent is nil in Add Method" for nullptr.
    TkxQuerySource* Add(TkxDataComponent* dataComponent, const QString& caption = QString());
    // The source whose table is tableName, ignoring letter case; nullptr when none.
    TkxQuerySource* Find(const QString& tableName) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    TkxQuerySource* Items(int i) const { return m_items[i].get(); }
    void Delete(int i);
    void Clear() { m_items.clear(); }
    TkxCustomQueryMaker* Maker() const { return m_maker; }

private:
    TkxCustomQueryMaker* m_maker;
    std::vector<std::unique_ptr<TkxQuerySource>> m_items;
};

// ------------------------------------------------------------ columns

class TkxQueryCol {
public:
    // Field name, or the alias of an expression column.
    QString FieldName;
    // Table of the field; empty for expression columns (a computed column of
    // the catalogue may carry the table whose missing field it stands for).
    QString TableName;
    // The result field, bound at open.
    TField* Field = nullptr;
    TkxQueryColType ColType() const { return m_colType; }
    // SQL expression of an expression column (program-written).
    const QString& Expression() const { return m_expression; }
    // Caption of the result field; when empty, the column's SQL text is shown.
    QString DisplayLabel;
    // Left out of automatic grouping (SUM columns, constant placeholders).
    bool Aggregate = false;
    // What a filter bound to this column needs.
    TFieldType DataType = TFieldType::String;
    bool LikeSearch = false;
    QString OptionList; // "|A|B"
    // What a filter row on this column offers.
    QString LookupModule;
    TkxLookUpListClass LookupListClass;
    QString DisplayFormat;

    // DisplayLabel, else the column's SQL text.
    QString GetDisplayLabel() const;
    // Copies the names, kind, expression, effective label, type and format.
    void Assign(const TkxQueryCol& other);

private:
    friend class TkxQueryCols;
    friend class TkxCustomQueryMaker;
    TkxQueryColType m_colType = TkxQueryColType::qcField;
    QString m_expression;
};

class TkxQueryCols {
public:
    explicit TkxQueryCols(TkxCustomQueryMaker* maker = nullptr) : m_maker(maker) {}
    TkxQueryCol* Add(const QString& tableName, const QString& fieldName);
    TkxQueryCol* AddTyped(const QString& tableName, const QString& fieldName, TFieldType dataType,
                          const QString& displayLabel);
    // A column computed by program SQL under the alias name (a valid
    // identifier, else EComponentError "'<name>' no es un nombre de Componente
    // válido"). An empty label becomes the name.
    TkxQueryCol* AddExpression(const QString& name, const QString& expression, const QString& displayLabel = QString(),
                              TFieldType dataType = TFieldType::String, const QString& displayFormat = QString());
    // With a non-empty key list: the collection becomes one field column per key field.
    void AddFromDataComponent(TkxDataComponent* dataComponent);
    // Ignoring letter case; nullptr when none.
    TkxQueryCol* Find(const QString& tableName, const QString& fieldName) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    TkxQueryCol* Items(int i) const { return m_items[i].get(); }
    void Delete(int i);
    void Clear();
    TkxCustomQueryMaker* Maker() const { return m_maker; }

    // Names of the bound result fields joined by ";" (unbound columns skipped).
    QString GetFieldNames() const;
    // The bound result fields, built once per open; empty while the query is closed.
    const QList<TField*>& GetResultFieldList();
    // Their current values: one value, an array, or an empty array for none.
    Variant GetValues();
    // Drops the cached list (every open does).
    void ResetResultFieldList() { m_resultFields.clear(); m_resultFieldsBuilt = false; }

private:
    TkxQueryCol* Append(std::unique_ptr<TkxQueryCol> col);
    TkxCustomQueryMaker* m_maker;
    std::vector<std::unique_ptr<TkxQueryCol>> m_items;
    QList<TField*> m_resultFields;
    bool m_resultFieldsBuilt = false;
};

// ------------------------------------------------------------ filters

class TkxQueryFilter {
public:
    // The user's filter text, or program SQL put after the field when ExpressionIsSQL.
    QString Expression;
    QString FieldName;
    QString TableName;
    // Resolved at every build: the source and its field.
    TField* Field = nullptr;
    TkxDataComponent* DataComponent = nullptr;
    // The computed column the filter applies to, when not a table field (not owned).
    TkxQueryCol* Column = nullptr;
    bool ExpressionIsSQL = false;

    void Assign(const TkxQueryFilter& other);
};

class TkxQueryFilters {
public:
    explicit TkxQueryFilters(TkxCustomQueryMaker* maker = nullptr) : m_maker(maker) {}
    TkxQueryFilter* Add(const QString& tableName, const QString& fieldName);
    TkxQueryFilter* Find(const QString& tableName, const QString& fieldName) const;
    void ClearExpressions();
    int Count() const { return static_cast<int>(m_items.size()); }
    TkxQueryFilter* Items(int i) const { return m_items[i].get(); }
    void Delete(int i);
    void Clear() { m_items.clear(); }
    TkxCustomQueryMaker* Maker() const { return m_maker; }

private:
    TkxCustomQueryMaker* m_maker;
    std::vector<std::unique_ptr<TkxQueryFilter>> m_items;
};

// ------------------------------------------------------------ joins

class TkxQueryJoin {
public:
    QString LeftFields;  // ";"-list, matched pairwise with RightFields
    QString RightTable;
    QString RightFields;
    QString LeftTable;
    // 0 LEFT, 1 RIGHT, 2 INNER, 3 FULL; any other value writes no keyword.
    uint8_t Kind = 0;
    // Program SQL of a derived table joined under the name RightTable.
    QString SubSelect;
    // Program SQL of the whole join.
    QString SQLDirect;
    // Kept for the callers that set it; the backends have no such hint.
    bool NoExpand = false;
};

class TkxQueryJoins {
public:
    explicit TkxQueryJoins(TkxCustomQueryMaker* maker = nullptr) : m_maker(maker) {}
    TkxQueryJoin* Add(const QString& leftTable, const QString& leftFields, const QString& rightTable,
                      const QString& rightFields, uint8_t kind);
    // Joins the two components' tables on their key field lists; nothing when either is nullptr.
    TkxQueryJoin* AddDataComponents(TkxDataComponent* left, TkxDataComponent* right, uint8_t kind);
    // Throws "TkxQueryJoins- AddSQLDirect: sql is empty" for a blank text.
    TkxQueryJoin* AddSQLDirect(const QString& sql);
    int Count() const { return static_cast<int>(m_items.size()); }
    TkxQueryJoin* Items(int i) const { return m_items[i].get(); }
    void Delete(int i);
    void Clear() { m_items.clear(); }

private:
    TkxCustomQueryMaker* m_maker;
    std::vector<std::unique_ptr<TkxQueryJoin>> m_items;
};

// ------------------------------------------------------------ group and order

class TkxQueryGroupItem {
public:
    QString FieldName;
    QString TableName;
    TkxQueryColType ColType() const { return m_colType; }
    const QString& Expression() const { return m_expression; }
    // Copies the names: an expression item arrives as a field item named after its alias.
    void Assign(const TkxQueryGroupItem& other);

private:
    friend class TkxQueryGroup;
    TkxQueryColType m_colType = TkxQueryColType::qcField;
    QString m_expression;
};

class TkxQueryGroup {
public:
    explicit TkxQueryGroup(TkxCustomQueryMaker* maker = nullptr) : m_maker(maker) {}
    TkxQueryGroupItem* Add(const QString& tableName, const QString& fieldName);
    // Groups by program SQL; the name is checked as for expression columns.
    TkxQueryGroupItem* AddExpression(const QString& name, const QString& expression);
    TkxQueryGroupItem* Find(const QString& tableName, const QString& fieldName) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    TkxQueryGroupItem* Items(int i) const { return m_items[i].get(); }
    void Delete(int i);
    void Clear() { m_items.clear(); }

private:
    TkxCustomQueryMaker* m_maker;
    std::vector<std::unique_ptr<TkxQueryGroupItem>> m_items;
};

class TkxQueryOrderItem {
public:
    QString FieldName;
    QString TableName;
    bool Descendent = false;
    TkxQueryColType ColType() const { return m_colType; }
    const QString& Expression() const { return m_expression; }
    // Copies the names and the direction.
    void Assign(const TkxQueryOrderItem& other);

private:
    friend class TkxQueryOrder;
    TkxQueryColType m_colType = TkxQueryColType::qcField;
    QString m_expression;
};

class TkxQueryOrder {
public:
    explicit TkxQueryOrder(TkxCustomQueryMaker* maker = nullptr) : m_maker(maker) {}
    TkxQueryOrderItem* Add(const QString& tableName, const QString& fieldName, bool descending = false);
    int Count() const { return static_cast<int>(m_items.size()); }
    TkxQueryOrderItem* Items(int i) const { return m_items[i].get(); }
    void Delete(int i);
    void Clear() { m_items.clear(); }

private:
    TkxCustomQueryMaker* m_maker;
    std::vector<std::unique_ptr<TkxQueryOrderItem>> m_items;
};

// ------------------------------------------------------------ the maker

class TkxCustomQueryMaker : public QObject {
public:
    explicit TkxCustomQueryMaker(QObject* owner = nullptr);
    ~TkxCustomQueryMaker() override;

    // Class name as messages show it: the class's own name, without its
    // namespace.
    virtual const char* ClassName() const { return KxTypeNameText(typeid(*this)); }

    // Connection of the query; when unset, the first source's at prepare time.
    TkxConnection* Connection() const { return m_connection; }
    void SetConnection(TkxConnection* connection) { m_connection = connection; }

    TkxQuerySources Sources;
    TkxQueryFilters Filters;
    TkxQueryOrder Order;
    TkxQueryCols Columns;
    // Columns whose result fields the caller reads row by row.
    TkxQueryCols ResultFields;
    TkxQueryJoins Joins;
    TkxQueryGroup GroupBy;
    // Catalogue of computed columns that stand in for fields no source has.
    TkxQueryCols CalculatedColumns;

    TkxSQLQueryConstructor* SQLConstructor() const { return m_constructor; }
    // The parser of the user filters; made by the first build (null before).
    TkxFieldFilterParser* FilterParser() const { return m_parser.get(); }
    TkxQuery* GetQuery() const { return m_query; }

    bool Prepared() const { return m_prepared; }
    // Row limit, 0 = none.
    int Top = 0;
    bool Distinct = false;
    // Restricts the first source to Company (when it is a per-company table).
    bool FilterByCompany = true;
    // The company of that restriction: the current company when the maker is created.
    int Company = 0;
    // Program SQL: statements put before the SELECT, and the HAVING clause.
    QString SQLPrefix;
    QString Having;
    // The values of the parameters that program SQL names (":NAME" in a
    // direct join, an SQL filter or the prefix), bound at every prepare as
    // the user filters' values are: outside input never goes into the text.
    QList<QPair<QString, Variant>> SQLParams;

    bool ApplyFieldAttributes() const { return m_applyFieldAttributes; }
    // Applies the attributes at once when switched on with the query open.
    void SetApplyFieldAttributes(bool flag);
    bool ForwardOnly() const { return m_forwardOnly; }
    void SetForwardOnly(bool flag);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool flag);

    // Empties the description (Top 0, sources, filters, order, columns,
    // result fields, joins with their SQLParams, group). The calculated columns, Distinct, Having,
    // SQLPrefix, the connection and the company settings stay.
    void Clear();
    // PrepareQuery without automatic grouping.
    void Prepare() { PrepareQuery(false); }
    // Builds the statement and prepares the query (only when the text changed).
    void PrepareQuery(bool autoGroup);
    // Runs the statement and binds the columns; nothing when already open.
    void Open();
    void Close();
    // Runs the open query again.
    void Requery();
    // The query's parameter of that name (for parameters that program SQL names).
    TkxParam& ParamByName(const QString& name) const;
    // The statement text as PrepareQuery would set it.
    QString BuildSQL();
    // The WHERE condition of the description (its pieces joined by "AND";
    // empty without filters), the user filters' values given to params as
    // bound parameters; and the ORDER BY list. For a statement that another
    // dataset runs (a data component's query).
    QString WhereText(TkxSQLParamList& params);
    QString OrderByText();
    // The field of the source whose table is tableName (exact letter case).
    TField* FindSourceField(const QString& tableName, const QString& fieldName) const;
    // The dialect the statement is written in: the connection's, else the
    // first source's. Without either, throws "No Connection Defined".
    const TkxDialect& Dialect() const;

private:
    struct Build;
    void ApplyAttributes();
    void DropResultFields();

    QPointer<TkxConnection> m_connection;
    TkxQuery* m_query;
    TkxSQLQueryConstructor* m_constructor;
    std::unique_ptr<TkxFieldFilterParser> m_parser;
    // Values of the user filters of the last build, bound as parameters.
    std::unique_ptr<TkxSQLParamList> m_params;
    bool m_prepared = false;
    bool m_applyFieldAttributes = false;
    bool m_forwardOnly = false;
    bool m_readOnly = false;
    int m_defaultCursorType = 0;
    bool m_defaultReadOnly = false;
};

// The class that callers create.
class TkxQueryMaker : public TkxCustomQueryMaker {
public:
    using TkxCustomQueryMaker::TkxCustomQueryMaker;
};
