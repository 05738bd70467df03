// The data component: one class per database table ("Tdc" + table name)
// that declares the table, its key and its typed fields, builds its own
// SELECT statements, runs the record life cycle (stamps, validation, audit,
// customer scripts), follows a master record and steps through the table by key.
#pragma once

#include "framework/data/kxDB.h"
#include "framework/data/kxNameRegistry.h"

#include <QList>
#include <array>
#include <memory>

class TkxSQLNavigator;
class TScriptCompiler;
class TkxFieldAnnex;
class TkxStringField;
class TkxSmallintField;
class TkxIntegerField;
class TkxWordField;
class TkxLargeintField;
class TkxFloatField;
class TkxBCDField;
class TkxDateTimeField;
class TkxTimeField;
class TkxBlobField;
class TkxMemoField;
class TkxAutoIncField;
struct TkxColumnDecl;

struct TkxTableDecl;

// What a data component says of itself. Its table's declaration
// (kxSchema.h; a component finds it with its area's Table(name), beside the
// area's table list in <area>Schema.h) gives the name, the key, whether rows belong to a company and
// every typed field; the component adds what a table cannot say (captions,
// annex, input rules, lookups) in DefineFields.
struct TkxDCParams {
    // The declaration of the table; nullptr: the declared table named
    // TableName of the registered libraries (kxLibrary.h).
    const TkxTableDecl* Table = nullptr;
    QString TableName;
    // The key as a ";"-list; empty: the table's primary key less the company
    // column.
    QString PrimaryKeyFields;
    // The declared columns the component reads, as a ";"-list; empty: every
    // one. A component that must work on databases older than its table's
    // last column (the login) names the columns it needs.
    QString Fields;
};

class TkxDataComponent : public QObject {
public:
    // Builds the component on the connection; a subclass's constructor calls
    // Initialize() last (C++ cannot call the subclass's overrides from here).
    TkxDataComponent(QObject* owner, TkxConnection* connection, const QString& name = QString());
    ~TkxDataComponent() override;

    // Construction steps that call the subclass (GetParams, DefineFields ...).
    // Every subclass constructor ends with it; CreateDataComponent does it too.
    void Initialize();

    // --- selection; true when the result has rows
    bool SelectByPK(const Variant& keyValues);
    bool SelectByPKForCompany(int company, const Variant& keyValues);
    bool SelectByPKOrRaise(const Variant& keyValues);
    bool SelectByPKForCompanyOrRaise(int company, const Variant& keyValues);
    bool SelectWhere(const QStringList& keyFields, int top, const QString& orderBy, const Variant& values,
                     const Variant& operators);
    bool SelectWhereForCompany(int company, const QStringList& keyFields, int top, const QString& orderBy,
                               const Variant& values, const Variant& operators);
    bool SelectAll(const QString& orderBy = QString());
    bool SelectAllForCompany(int company, const QString& orderBy = QString());
    bool SelectSQL(const QString& text);
    void AppendRecord();
    bool LocatePK(const Variant& keyValues);
    void Refresh();
    void Reopen();
    void SetSort(const QString& text);
    void SetMaxRecords(int n) { m_maxRecords = n; }

    // --- dataset pass-throughs
    void First() { m_query->First(); }
    void Prior() { m_query->Prior(); }
    void Next() { m_query->Next(); }
    void Last() { m_query->Last(); }
    void Append() { m_query->Append(); }
    void Edit() { m_query->Edit(); }
    void Post() { m_query->Post(); }
    void Cancel() { m_query->Cancel(); }
    void Delete() { m_query->Delete(); }
    void Close() { m_query->Close(); }
    void EnableControls() { m_query->EnableControls(); }
    void DisableControls() { m_query->DisableControls(); }
    bool GetActive() const { return m_query->Active(); }
    bool IsEmpty() const { return m_query->IsEmpty(); }
    bool Eof() const { return m_query->Eof(); }
    bool Bof() const { return m_query->Bof(); }
    TDataSetState GetState() const { return m_query->State(); }
    TField* FieldByName(const QString& name) const { return m_dataSet->FieldByName(name); }
    TField* FindField(const QString& name) const { return m_dataSet->FindField(name); }

    // --- accessors
    TkxDataQuery* Query() const { return m_query; }
    TDataSet* DataSet() const { return m_dataSet; }
    TkxConnection* Connection() const { return m_connection; }
    const QString& TableName() const { return m_tableName; }
    // The declaration of the table (nullptr before Initialize).
    const TkxTableDecl* Table() const { return m_table; }
    const QString& GetPrimaryKeyFields() const { return m_primaryKeyFields; }
    const QList<TField*>& GetPrimaryKeyList() { return m_query->GetPrimaryKeyList(); }
    Variant GetPKValues() { return m_query->GetPKValues(); }
    QString GetCaption() const { return m_caption.isEmpty() ? m_tableName : m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    bool PerCompany() const { return m_perCompany; }
    TkxSmallintField* GetCompanyField() const { return m_companyField; }
    TkxSQLNavigator* GetNavigator();
    // Class name as messages show it and registries know it: the class's
    // own name, without its namespace.
    virtual const char* ClassName() const { return KxTypeNameText(typeid(*this)); }

    bool SkipValidation = false;
    bool Audited = true;
    // Whether new records, edits, posts and deletes follow the user's and the
    // company's rights (kxDataRights.h); the framework's own bookkeeping
    // tables (window variables, designs, the audit trail) switch it off.
    bool UserRights = true;
    QString AuditFieldNames;
    bool CustomDefinitions = true;

    // --- navigation (0 first, 1 prior, 2 next, 3 last)
    bool Navigate(int direction);

    // --- master/detail
    void SetMasterDataSet(TDataSet* master);
    TDataSet* MasterDataSet() const { return m_masterDataSet; }
    void SetMasterFields(const QString& names);
    const QString& MasterFieldNames() const { return m_masterFieldNames; }
    const Variant& MasterValues() const { return m_masterValues; }
    std::function<void(TkxDataComponent*)> OnMasterChange;
    std::function<void(TkxDataComponent*)> OnNewRecordHandler;
    void RepostMaster();

    // --- the field of a declared column, of class F; raises when the table
    // declares no such column or its field is of another class
    template <class F = TField>
    F* DeclaredField(const QString& name) const
    {
        F* f = dynamic_cast<F*>(FindField(name));
        if (!f) RaiseUndeclaredField(name);
        return f;
    }
    // The same field with its caption and, when width is not negative, its
    // display width: how DefineFields decorates a declared column. Returns
    // the field for the rest (annex, input rules, lookups).
    template <class F = TField>
    F* Decorate(const QString& name, const QString& label, int width = -1) const
    {
        F* f = DeclaredField<F>(name);
        f->SetDisplayLabel(label);
        if (width >= 0) f->SetDisplayWidth(width);
        return f;
    }

    // --- field makers: framework fields owned by the component's owner, for
    // what the table does not declare (calculated fields, customer columns);
    // a name that already has a field raises
    TkxStringField* AddStringField(const QString& name, int size = 0);
    TkxBCDField* AddCurrencyField(const QString& name);
    TkxBlobField* AddBlobField(const QString& name);
    TkxDateTimeField* AddDateTimeField(const QString& name);
    TkxTimeField* AddTimeField(const QString& name);
    TkxFloatField* AddFloatField(const QString& name);
    TkxAutoIncField* AddAutoIncField(const QString& name);
    TkxIntegerField* AddIntegerField(const QString& name);
    TkxWordField* AddWordField(const QString& name);
    TkxLargeintField* AddLargeintField(const QString& name);
    TkxMemoField* AddMemoField(const QString& name);
    TkxSmallintField* AddSmallintField(const QString& name);
    // A calculated field of the given type (the existing one of that name when there is one).
    TField* AddField(const QString& name, TFieldType type, int size = 0);

    // --- errors: message + " (Objeto:" + class name + ")"
    [[noreturn]] void RaiseError(const QString& message) const;
    // The same with the message made by Format (kxStop.h) from the format
    // and its arguments; a format the arguments do not fit is used as it
    // stands.
    [[noreturn]] void RaiseErrorFmt(const QString& format, const VariantList& args) const;

    // --- the event funnel
    void DispatchEvent(int code);
    void RunCustomEvent(int code, TField* changedField);
    // Writes the audit row of a data change (0 insert, 1 modify, 2 delete).
    void WriteAudit(int action);

    // Whether a customer's event script runs on the dataset event `code`
    // (DataSetEventNames).
    bool HasCustomEvent(int code) const { return code >= 0 && code < 16 && m_scripts[code] != nullptr; }
    // Whether a customer's event script runs on any dataset event.
    bool HasCustomEvents() const;
    // What a select of the component's own rows reads: "*" for a component
    // of every column, else its data fields' names (the declared columns it
    // names and the customer's own), quoted and joined by ", ".
    QString SelectList() const;

protected:

    // Overridables, in the order a subclass meets them.
    virtual void GetParams(TkxDCParams& params) {}
    virtual void AfterCreate() {}
    virtual void BeforeDestroy() {}
    virtual void DefineFields() {}
    virtual void AfterCreateFields() {}
    virtual void Validate() {}
    virtual void BeforeEdit() {}
    virtual void AfterEdit() {}
    virtual void BeforeInsert() {}
    virtual void AfterInsert() {}
    virtual void BeforeDelete();
    virtual void AfterDelete() {}
    virtual void BeforePost() {}
    virtual void AfterPost() {}
    virtual void BeforeCancel() {}
    virtual void AfterCancel() {}
    virtual void OnCalcFields() {}
    virtual void OnNewRecord();
    virtual void BeforeScroll() {}
    virtual void AfterScroll() {}
    virtual void BeforeOpen() {}
    virtual void AfterOpen() {}
    virtual bool DoNavigate(int direction) { return false; }

    // --- key navigation helper for DoNavigate overrides
    // The usual stepping by the primary key (0 first, 1 prior, 2 next,
    // 3 last): the leading key fields stay fixed at the current record's
    // values and the last one moves; the record found is loaded with
    // SelectByPK. False when nothing is found (the record stays loaded).
    bool NavigateByKey(int direction);
    // The same stepping kept within fixed values of the leading key fields
    // (a document kind, a journal code), whatever record is shown: the
    // leading fields take `leading`, in key order, and the last key field
    // moves from the shown record's value. Without a record shown, prior
    // and next find nothing. The record found is loaded with SelectByPK;
    // false when nothing is found (the record stays loaded).
    bool NavigateWithin(int direction, const VariantList& leading);

private:
    void CreateFields();
    void LoadCustomFields();
    void LoadCustomEvents();
    void ValidateAndAudit();
    // Raises when the rights refuse the write that the event code starts.
    void CheckRights(int code) const;
    void ResolveMasterFields();
    void MasterChanged();
    template <class F> F* MakeField(const QString& name);
    TField* AddColumnField(const TkxColumnDecl& column);
    [[noreturn]] void RaiseUndeclaredField(const QString& name) const;
    bool OpenWithRetry(bool reuse);
    // The navigator's search in the direction (0 first, 1 prior, 2 next,
    // 3 last) and the select by key of the row it found.
    bool NavigateAndSelect(int direction, const Variant& values, const Variant& operators);

    TkxConnection* m_connection;
    const TkxTableDecl* m_table = nullptr;
    TkxDataQuery* m_query;
    TDataSet* m_dataSet;
    QString m_name, m_tableName, m_primaryKeyFields, m_caption, m_masterFieldNames;
    bool m_perCompany = true;
    bool m_initialized = false;
    bool m_reposting = false;
    int m_maxRecords = 0;
    TkxSmallintField* m_companyField = nullptr;
    TkxSQLNavigator* m_navigator = nullptr;
    std::array<TScriptCompiler*, 16> m_scripts{};
    std::array<bool, 16> m_scriptCompiled{};
    int m_scriptListener = 0;
    TDataSet* m_masterDataSet = nullptr;
    int m_masterListener = 0;
    QList<TField*> m_masterFields;
    uint64_t m_masterFieldsVersion = 0; // the master's field list they were found in
    Variant m_masterValues;
    // The statement lines of the last SelectWhere and what they were built
    // from: a repeated select of the same shape skips building its text.
    struct SelectShape;
    std::unique_ptr<SelectShape> m_lastSelect;
    // Whether the select was SelectByPK's (every key field equal to a value).
    static bool IsByKeyShape(const SelectShape& shape, const QList<TField*>& keys);
    QStringList m_columns; // TkxDCParams::Fields
};

// Creates a data component of class T and initialises it.
template <class T, class... Args>
T* CreateDataComponent(QObject* owner, TkxConnection* connection, Args&&... args)
{
    T* dc = new T(owner, connection, std::forward<Args>(args)...);
    dc->Initialize();
    return dc;
}

// Data component classes by name: each library registers its own at
// start-up (its TkxLibrary::Register), so that every data component of the
// program can be listed and created by class name. A name is taken once:
// registering the same factory again does nothing, another factory under a
// taken name raises (RaiseNameTaken).
using TkxDataComponentFactory = TkxDataComponent* (*)(QObject* owner, TkxConnection* connection);
void RegisterDataComponentClass(const QString& className, TkxDataComponentFactory factory);
template <class T>
void RegisterDataComponentClass(const QString& className)
{
    RegisterDataComponentClass(className, [](QObject* owner, TkxConnection* connection) -> TkxDataComponent* {
        return CreateDataComponent<T>(owner, connection);
    });
}
// The class under its own name: RegisterDataComponentClass<TdcClientes>().
template <class T>
void RegisterDataComponentClass()
{
    RegisterDataComponentClass<T>(KxClassName<T>());
}
// The registered class names, in order of registration.
QStringList RegisteredDataComponentClasses();
// A new, initialised data component of the class; nullptr when no class of
// that name is registered.
TkxDataComponent* CreateDataComponentByName(const QString& className, QObject* owner, TkxConnection* connection);

// Blanks and dots become "_".
QString MakeComponentName(const QString& text);
// A table name with a blank, quoted for SQL.
QString QuoteTableName(const QString& name);
// A width over 900 becomes 600; dates 100; option small integers 120.
int GetFieldColumnWidth(const TField* field, int width);
// When the dataset is sorted on the client, clears the sort and moves to the last record.
void ClearDataSetSort(TDataSet* dataSet);
// Confirmation of a warning the user may accept; anything but OK aborts silently.
void ConfirmFieldWarning(TField* field, const QString& message, int defaultButton);
