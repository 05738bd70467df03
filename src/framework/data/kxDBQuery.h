// Queries of the database unit: the named parameters, TkxQuery (a dataset
// over a SQL text), TkxTableQuery (editable table rows) and TkxDataQuery (the
// dataset of every data component).
#pragma once

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// ------------------------------------------------------------ parameters

class TkxParam {
public:
    explicit TkxParam(const QString& name) : m_name(name) {}
    const QString& Name() const { return m_name; }
    const Variant& Value() const { return m_value; }
    void SetValue(const Variant& v) { m_value = v; }
    void Clear() { m_value = Variant(); }
    // Shorthands.
    void SetAsInteger(int64_t v) { m_value = Variant(static_cast<long long>(v)); }
    void SetAsString(const QString& v) { m_value = v; }

private:
    QString m_name;
    Variant m_value;
};

class TkxParams {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TkxParam& Item(int i) { return *m_items[i]; }
    const TkxParam& Item(int i) const { return *m_items[i]; }
    TkxParam* FindParam(const QString& name) const;
    // Gives a prepared statement its values: by position when the names
    // match the list's order (the usual case), else by name.
    void BindTo(const QStringList& names, TkxDbStatement& statement) const;
    // Throws EDatabaseError "Parameter '<name>' not found".
    TkxParam& ParamByName(const QString& name) const;
    // Rebuilds the list from names, keeping the values of names that stay.
    void Assign(const QStringList& names);

private:
    std::vector<std::unique_ptr<TkxParam>> m_items;
};

// ------------------------------------------------------------ queries

// A dataset whose SQL text is a list of lines with named parameters. Every
// open fetches the whole result (client-side cursor).
class TkxQuery : public TDataSet {
public:
    explicit TkxQuery(QObject* owner = nullptr);
    ~TkxQuery() override;

    TkxConnection* Connection() const { return m_connection; }
    void SetConnection(TkxConnection* connection);
    const QStringList& GetSQL() const { return m_sql; }
    // Replaces the text (closes the query).
    void SetSQL(const QStringList& lines);
    void SetSQLText(const QString& text) { SetSQL(text.split(u'\n')); }
    void AddSQL(const QString& line);
    void ClearSQL() { SetSQL({}); }
    const QString& SQLText() const { return m_sqlText; }

    TkxParams& Params() { return m_params; }
    TkxParam& ParamByName(const QString& name) const { return m_params.ParamByName(name); }

    // Cursor type 0-4; other values are ignored.
    int CursorType() const { return m_cursorType; }
    void SetCursorType(int type);
    // Time-out in seconds of the statement; 0: no limit.
    int CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    // At most this many rows are read (0: all).
    int MaxRecords() const { return m_maxRecords; }
    void SetMaxRecords(int n) { m_maxRecords = std::max(0, n); }

    // The types of the result's columns by position, for a column whose
    // type the database does not tell (an expression on SQLite): its field
    // and its values take the type given here (Unknown: none given).
    void SetColumnTypes(std::vector<TFieldType> types) { m_columnTypes = std::move(types); }

    // Called after every open, before the time is traced.
    std::function<void(TkxQuery*)> AfterOpenCursor;
    void SetAfterOpenCursor(std::function<void(TkxQuery*)> handler) { AfterOpenCursor = std::move(handler); }

    // Runs the statement without a result set; returns the rows affected.
    int ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }
    // Opens to read the field information only (no rows are kept).
    void OpenInfoOnly();
    // Runs `source`, another query on the same connection whose rows have
    // this query's columns (its text may differ: another condition, an
    // order), and when it returns a row, opens this query on source's rows
    // instead of running its own text, which stays, with its parameters, for
    // the next open. False, this query left as it was, when source returns
    // no row; an error of source leaves this query as it was too.
    bool OpenFrom(TkxQuery& source);
    // The connection the query runs on: the one set, else its own (made at
    // first use, from the connection settings).
    TkxConnection& RequireConnection();

protected:
    void InternalOpen() override;
    void BindParams(TkxConnection::Prepared& p);
    // The statement of the current text, prepared once.
    std::shared_ptr<TkxConnection::Prepared> Statement(TkxConnection& conn);

    TkxConnection* m_connection = nullptr;
    std::unique_ptr<TkxConnection> m_ownConnection;

private:
    QStringList m_sql;
    QString m_sqlText;
    TkxParams m_params;
    std::weak_ptr<TkxConnection::Prepared> m_prepared;
    TkxConnection* m_preparedOn = nullptr;
    int m_cursorType = 0;
    int m_commandTimeout = DefaultCommandTimeout;
    int m_rowsAffected = 0;
    int m_maxRecords = 0;
    size_t m_lastRecordCount = 0; // rows of the last open: reserved for the next one
    // Fields made for the result because none were declared; a new text
    // frees them, so that the next open makes the fields of its own result.
    QList<QPointer<TField>> m_defaultFields;
    // Result column of each data field, kept per statement while statement
    // and fields stay (a few statements: the query's own and those it
    // opened from).
    struct ColumnMap {
        std::weak_ptr<TkxConnection::Prepared> For;
        uint64_t Fields = ~uint64_t(0); // FieldsVersion() the map was made for
        std::vector<int> ColumnOfValue;
    };
    std::vector<ColumnMap> m_columnMaps;
    const std::vector<int>& ColumnMapFor(const std::shared_ptr<TkxConnection::Prepared>& prepared);
    // The statement OpenFrom opens on, executed and standing on its first row.
    std::shared_ptr<TkxConnection::Prepared> m_openFrom;
    bool m_infoOnly = false;
    std::vector<TFieldType> m_columnTypes;
};

// Runs the query again with its parameters as they stand, for the small
// lookups that keep one query and re-run it for every value: an open query
// is closed and opened (its statement stays prepared), and when that fails
// (a broken cursor after a connection problem) closed and opened once more;
// a closed one is opened.
void RerunQuery(TkxQuery& query);

// A query of editable table rows: posts and deletes are written to the
// table by its key, with the original values of what changed, so that a
// row changed meanwhile by another user is not overwritten.
class TkxTableQuery : public TkxQuery {
public:
    explicit TkxTableQuery(QObject* owner = nullptr);
    ~TkxTableQuery() override;

    // Table the rows are written to; taken from the FROM clause when empty.
    const QString& TableName() const { return m_tableName; }
    void SetTableName(const QString& name) { m_tableName = name; }

    // ";"-list of the key fields; blank empties the list. A name that is not
    // a field throws EDatabaseError "PrimaryKeyField %s not Found.".
    void SetPrimaryKeyFields(const QString& names);
    const QString& PrimaryKeyFieldNames() const { return m_pkText; }
    const QList<TField*>& GetPrimaryKeyList();
    // The key of the current record: one value, or an array in key order
    // (an array holding one unassigned value when there is no key).
    Variant GetPKValues();

    // Writes the update of a changed record instead of the usual statement
    // (its changed columns, found by key and original values): for an update
    // whose values the database works out. What it leaves in `values` is the
    // record afterwards; an exception leaves the record as it was. Unset:
    // the usual statement.
    std::function<void(TRowValues& values, const TRowValues& original)> UpdateWriter;
    // Runs the insert of a new record through the caller: it gets the values
    // about to be written (which it may still change, such as a number drawn
    // now) and the usual insert, to run once, typically both inside one
    // transaction. An exception leaves the record unposted with its edit
    // values as they were. Unset: the usual insert alone.
    std::function<void(TRowValues& values, const std::function<void()>& insert)> InsertBracket;
    // Runs the delete of a record through the caller: it gets the values the
    // record had when read and the usual delete, to run once, typically both
    // inside one transaction. An exception leaves the record in place.
    // Unset: the usual delete alone.
    std::function<void(const TRowValues& values, const std::function<void()>& remove)> DeleteBracket;
    // Runs every post (an insert or an update, whatever writes it: the
    // usual statements, InsertBracket, UpdateWriter) through the caller: it
    // gets the values about to be written and the write, to run once,
    // typically after a check that must hold in the write's own transaction.
    // Unset: the write alone.
    std::function<void(const TRowValues& values, bool inserting, const std::function<void()>& write)> PostBracket;

    // The table the rows are written to: the one set, else the FROM clause's.
    QString WrittenTableName() const { return EffectiveTableName(); }
    // The fields the insert of a new record holding `values` writes, in
    // field order: every stored field with a value (an empty one leaves the
    // column's default), less those the database fills (an identity, a
    // generated column, a key left empty), which go to `generated` and come
    // back with the insert.
    void InsertFields(const TRowValues& values, QList<TField*>& written, QList<TField*>& generated);

protected:
    void InternalOpen() override;
    void InternalPost(TRecord& record, bool inserting) override;
    bool PostKeepsValues(bool inserting) const override { return !inserting && !UpdateWriter; }
    void InternalDelete(TRecord& record) override;

private:
    void WritePost(TRecord& record, bool inserting);
    QString EffectiveTableName() const;
    void ResolveKeyFields();

    QString m_tableName;
    QString m_pkText;
    QString m_pkForText; // the SQL text the key fields were resolved for
    QList<TField*> m_pkFields;
    bool m_pkResolved = true;
    // The update statements written so far, one per shape (which columns
    // changed, which values to match are null), kept while the table, the
    // connection and the field list stay the same.
    struct TUpdateCache;
    std::unique_ptr<TUpdateCache> m_updates;
};

// The dataset of every data component: its sixteen events go to one handler
// with the event code.
class TkxDataQuery : public TkxTableQuery {
public:
    explicit TkxDataQuery(QObject* owner = nullptr) : TkxTableQuery(owner) {}
    using Handler = std::function<void(int code)>;
    void SetEventHandler(int code, Handler handler);
    // Points all sixteen slots at the same handler.
    void SetEventHandlers(const Handler& handler);

protected:
    void DoEvent(TDataSetEvent event) override;

private:
    Handler m_handlers[16];
};

// Names under which event scripts know the sixteen dataset events.
extern const char* const DataSetEventNames[16];
