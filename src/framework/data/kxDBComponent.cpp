/*
 * Ties one declared table to a query and gives it fields, events, audit, selection and navigation.
 * Initialize has to run before the table is used: it resolves the declaration and the key, makes
 * the fields and routes the query's events to DispatchEvent; the selects call it themselves. A
 * select builds its text, keeps it when nothing but the values changed, and opens the query.
 * Dispatched events pass a rights check, then the component's own handling, then a customer script
 * if there is one. Navigation looks for a neighbouring key and brings in its record, and changes
 * of a master data set arrive through a listener.
 */
#include "framework/data/kxDBComponent.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxStop.h"

#include "framework/data/kxDBNavigator.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxErrors.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPostChecks.h"
#include "framework/data/kxReferences.h"
#include "framework/data/kxScript.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"

#include <QHash>
#include <QPointer>

namespace {

// Customer definitions of a table, read once per connection.
struct TCustomFieldRow {
    QString FieldName, DisplayLabel, LookupModule, DisplayFormat, EnumText;
    int FieldType = -1, Required = 0, DisplayWidth = 0;
};
// Fields and events are read by separate queries, so each list has its own flag. A set flag with
// an empty list means that the table has no definitions, and the query is not repeated.
struct TCustomDefs {
    bool FieldsLoaded = false, EventsLoaded = false;
    QList<TCustomFieldRow> Fields;
    QList<QPair<int, QString>> Events;
};

// Never destroyed: a connection held by a static object ends after the
// program's other statics, and its end still removes its entry here.
QHash<TkxConnection*, QHash<QString, TCustomDefs>>& CustomCache()
{
    static auto* cache = new QHash<TkxConnection*, QHash<QString, TCustomDefs>>;
    return *cache;
}

// Finds or creates the entry of a table on a connection; the name is lowered so that its spelling
// does not split the entry. The destroyed hook is attached only while the connection has no entry,
// so one hook covers all its tables. Without it, a later connection at the same address would find
// the old definitions.
TCustomDefs& CustomDefsOf(TkxConnection* conn, const QString& table)
{
    auto& cache = CustomCache();
    if (!cache.contains(conn))
        QObject::connect(conn, &QObject::destroyed, [conn] { CustomCache().remove(conn); });
    return cache[conn][table.toLower()];
}

// Where the customer definitions are read: the main connection when there is one.
TkxConnection* CustomConnection(TkxConnection* own)
{
    TkxConnection* main = MainConnection();
    return main && main->GetConnected() ? main : own;
}

// A plain value counts as a list of one: it is given at index 0 and an empty text at the others.
// An index past the end of an array reads a default Variant and does not fail.
QString OperatorAt(const Variant& operators, int i)
{
    if (operators.IsArray()) return operators.ToArray().value(i).ToString();
    return i == 0 ? operators.ToString() : QString();
}

// An empty value counts as no operators, so that a select without key fields passes the count
// check of SelectWhereForCompany.
int OperatorCount(const Variant& operators)
{
    if (operators.IsArray()) return operators.ToArray().size();
    return operators.IsEmpty() ? 0 : 1;
}

// Text of a value for the audit comments: empty for null.
QString ValueText(const Variant& v)
{
    return v.IsEmpty() ? QString() : v.ToString();
}

bool IsTextField(const TField* f)
{
    return f->DataType() == TFieldType::String || f->DataType() == TFieldType::Memo;
}

} // namespace

// ----------------------------------------------------------------- helpers

QString MakeComponentName(const QString& text)
{
    QString s = text;
    s.replace(u' ', u'_').replace(u'.', u'_');
    return s;
}

QString QuoteTableName(const QString& name)
{
    // A name with a blank is quoted; the driver layer turns brackets into
    // the standard quotes of both backends.
    return name.contains(u' ') ? u'[' + name + u']' : name;
}

// Widths above 900 drop to 600, so 1200 gives 600 while 850 stays 850. Text fields, and a null
// field, keep that result. Dates and times get 100 and a Smallint with a display format gets 120,
// whatever width was asked for.
int GetFieldColumnWidth(const TField* field, int width)
{
    if (width > 900) width = 600;
    if (!field || IsTextField(field)) return width;
    switch (field->DataType()) {
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: return 100;
    case TFieldType::Smallint:
        if (!field->DisplayFormat().isEmpty()) return 120;
        break;
    default: break;
    }
    return width;
}

void ClearDataSetSort(TDataSet* dataSet)
{
    if (dataSet && !dataSet->SortText().isEmpty()) dataSet->ClearSort();
}

// Returns only when the user answers OK; any other answer ends in an EAbort, so the code after the
// call can take the warning as accepted.
void ConfirmFieldWarning(TField* field, const QString& message, int defaultButton)
{
    const QString text = field ? field->DisplayName() + QStringLiteral(": ") + message : message;
    if (ShowMessageDlgEx(text, QString(), TMsgDlgType::mtConfirmation, mbOKCancel, defaultButton, false, 0) != mrOk)
        throw EAbort(QString());
}

// ----------------------------------------------------------------- classes by name

namespace {

// Order keeps the names as they were registered, because the hash used for the lookup has no order
// of its own.
struct TComponentClasses {
    QStringList Order;
    QHash<QString, TkxDataComponentFactory> Factories;
};

TComponentClasses& ComponentClasses()
{
    static TComponentClasses classes;
    return classes;
}

} // namespace

void RegisterDataComponentClass(const QString& className, TkxDataComponentFactory factory)
{
    TComponentClasses& c = ComponentClasses();
    const auto it = c.Factories.constFind(className);
    if (it != c.Factories.constEnd()) {
        // Registering the same factory again under its name changes nothing, and the name does not
        // enter Order twice. A different factory under a taken name is an error.
        if (*it == factory) return;
        RaiseNameTaken(QStringLiteral("componente de datos"), className);
    }
    c.Order << className;
    c.Factories.insert(className, factory);
}

QStringList RegisteredDataComponentClasses()
{
    return ComponentClasses().Order;
}

// The name must match in case too. An unknown one gives a null pointer and no error, so the caller
// has to test the result.
TkxDataComponent* CreateDataComponentByName(const QString& className, QObject* owner, TkxConnection* connection)
{
    const TkxDataComponentFactory factory = ComponentClasses().Factories.value(className);
    return factory ? factory(owner, connection) : nullptr;
}

// ----------------------------------------------------------------- life

// What the statement of the last SelectWhere was built from, and its lines.
struct TkxDataComponent::SelectShape {
    // A negative company means a select without a company condition; see SelectWhereForCompany.
    int Company = -1;
    QStringList KeyFields;
    int Top = 0;
    QString OrderBy;
    QStringList Operators;
    QStringList Lines;
};


// m_dataSet is the same object as m_query seen through its base type, so what is done to one shows
// in the other. Nothing about the table is known yet; that waits for Initialize.
TkxDataComponent::TkxDataComponent(QObject* owner, TkxConnection* connection, const QString& name)
    : QObject(owner), m_connection(connection), m_query(new TkxDataQuery(this)), m_dataSet(m_query), m_name(name)
{
}

TkxDataComponent::~TkxDataComponent()
{
    if (m_initialized) BeforeDestroy();
    // The listener captures this component and the master may live longer, so it has to be taken
    // off here. If the master went first, the hook in SetMasterDataSet has already cleared the
    // pointer.
    if (m_masterDataSet && m_masterListener) m_masterDataSet->RemoveListener(m_masterListener);
}

void TkxDataComponent::RaiseError(const QString& message) const
{
    throw EkxDCError(message + QStringLiteral(" (Objeto:") + QLatin1String(ClassName()) + u')');
}

void TkxDataComponent::RaiseErrorFmt(const QString& format, const VariantList& args) const
{
    QString message;
    // A format that does not fit its arguments must not hide the error being reported, so its raw
    // text is raised instead.
    try {
        message = Format(format, args);
    } catch (const EConvertError&) {
        message = format;
    }
    RaiseError(message);
}

// Works once; later calls return at once, which is why the selects can call it freely. GetParams
// supplies the table, as a declaration or as a name to look up, and may override the key. The flag
// is set only after the fields and the key are in place, so a failed check leaves the component
// uninitialized and the destructor then skips BeforeDestroy.
void TkxDataComponent::Initialize()
{
    if (m_initialized) return;
    TkxDCParams params;
    GetParams(params);
    if (!params.Table && params.TableName.isEmpty()) RaiseError(QStringLiteral("Param.TableName can't be null"));
    m_table = params.Table ? params.Table : FindDeclaredTable(params.TableName);
    if (!m_table) RaiseError(QStringLiteral("La tabla %1 no está declarada").arg(params.TableName));
    m_tableName = m_table->Name;
    m_primaryKeyFields = params.PrimaryKeyFields.isEmpty() ? ComponentKeyFields(*m_table) : params.PrimaryKeyFields;
    if (m_primaryKeyFields.isEmpty()) RaiseError(QStringLiteral("Param.PrimaryKeyFields can't be null"));
    m_perCompany = m_table->PerCompany;
    m_columns = params.Fields.split(u';', Qt::SkipEmptyParts);
    // A requested column that the declaration lacks stops the start here; CreateFields would
    // otherwise leave it out without a word. An empty list asks for all the columns.
    for (const QString& name : std::as_const(m_columns))
        if (!FindColumn(*m_table, name.trimmed())) RaiseUndeclaredField(name.trimmed());
    if (!m_connection) RaiseError(QStringLiteral("Connection is nil."));
    m_query->SetConnection(m_connection);
    // Without a name of its own the query takes one from the table: "Order Lines" gives
    // "dcOrder_Lines".
    m_query->SetName(m_name.isEmpty() ? QStringLiteral("dc") + MakeComponentName(m_tableName) : m_name);
    m_query->SetTableName(m_tableName);
    m_query->SetEventHandlers([this](int code) { DispatchEvent(code); });
    CreateFields();
    AfterCreateFields();
    m_query->SetPrimaryKeyFields(m_primaryKeyFields);
    m_initialized = true;
    if (CustomDefinitions) LoadCustomEvents();
    AfterCreate();
}

// Makes a field of class F and joins it to the data set; a name already present raises. The field
// belongs to the component's parent when there is one, else to the component. The name is set
// before the field joins, and if either step throws the new field is deleted, so no half-made
// field stays behind.
template <class F>
F* TkxDataComponent::MakeField(const QString& name)
{
    if (m_dataSet->FindField(name))
        RaiseError(QStringLiteral("El campo %1 ya está definido en la tabla %2").arg(name, m_tableName));
    QObject* fieldOwner = parent() ? parent() : this;
    auto* f = new F(fieldOwner);
    try {
        f->SetFieldName(name);
        f->SetDataSet(m_dataSet);
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}

TkxStringField* TkxDataComponent::AddStringField(const QString& name, int size)
{
    auto* f = MakeField<TkxStringField>(name);
    // A size of 0 or less keeps the size the field class starts with.
    if (size > 0) f->SetSize(size);
    return f;
}
TkxBCDField* TkxDataComponent::AddCurrencyField(const QString& name) { return MakeField<TkxBCDField>(name); }
TkxBlobField* TkxDataComponent::AddBlobField(const QString& name) { return MakeField<TkxBlobField>(name); }
TkxDateTimeField* TkxDataComponent::AddDateTimeField(const QString& name) { return MakeField<TkxDateTimeField>(name); }
TkxTimeField* TkxDataComponent::AddTimeField(const QString& name) { return MakeField<TkxTimeField>(name); }
TkxFloatField* TkxDataComponent::AddFloatField(const QString& name) { return MakeField<TkxFloatField>(name); }
TkxAutoIncField* TkxDataComponent::AddAutoIncField(const QString& name) { return MakeField<TkxAutoIncField>(name); }
TkxIntegerField* TkxDataComponent::AddIntegerField(const QString& name) { return MakeField<TkxIntegerField>(name); }
TkxWordField* TkxDataComponent::AddWordField(const QString& name) { return MakeField<TkxWordField>(name); }
TkxLargeintField* TkxDataComponent::AddLargeintField(const QString& name) { return MakeField<TkxLargeintField>(name); }
TkxMemoField* TkxDataComponent::AddMemoField(const QString& name) { return MakeField<TkxMemoField>(name); }
TkxSmallintField* TkxDataComponent::AddSmallintField(const QString& name) { return MakeField<TkxSmallintField>(name); }

// Unlike the typed functions above, this one returns a field that already has the name, untouched,
// even if its type or size differ. A new field is made from an improvised column declaration and
// then marked as calculated, so SelectList leaves it out.
TField* TkxDataComponent::AddField(const QString& name, TFieldType type, int size)
{
    if (TField* existing = m_dataSet->FindField(name)) return existing;
    if (type == TFieldType::Unknown) throw EDatabaseError(QStringLiteral("El campo '%1' es de tipo desconocido").arg(name));
    TkxColumnDecl column;
    column.Name = name;
    column.Type = type;
    column.Size = size;
    TField* f = AddColumnField(column);
    f->SetFieldKind(TFieldKind::Calculated);
    return f;
}

void TkxDataComponent::RaiseUndeclaredField(const QString& name) const
{
    RaiseError(QStringLiteral("La tabla %1 no declara el campo %2 de esta clase").arg(m_tableName, name));
}

// Chooses the field class by the declared type. Some types share one: Boolean is held as Smallint,
// Currency as BCD, and Date as DateTime. An Integer column becomes an auto-increment field when it
// is an identity.
TField* TkxDataComponent::AddColumnField(const TkxColumnDecl& c)
{
    TField* f = nullptr;
    switch (c.Type) {
    case TFieldType::String: f = AddStringField(c.Name, c.Size); break;
    case TFieldType::Memo: f = AddMemoField(c.Name); break;
    case TFieldType::Smallint:
    case TFieldType::Boolean: f = AddSmallintField(c.Name); break;
    case TFieldType::Integer: f = c.Identity ? static_cast<TField*>(AddAutoIncField(c.Name)) : AddIntegerField(c.Name); break;
    case TFieldType::AutoInc: f = AddAutoIncField(c.Name); break;
    case TFieldType::Word: f = AddWordField(c.Name); break;
    case TFieldType::Largeint: f = AddLargeintField(c.Name); break;
    case TFieldType::Float: f = AddFloatField(c.Name); break;
    case TFieldType::BCD:
    case TFieldType::Currency: f = AddCurrencyField(c.Name); break;
    case TFieldType::Date:
    case TFieldType::DateTime: f = AddDateTimeField(c.Name); break;
    case TFieldType::Time: f = AddTimeField(c.Name); break;
    case TFieldType::Blob: f = AddBlobField(c.Name); break;
    case TFieldType::Unknown: RaiseError(QStringLiteral("La columna %1 de la tabla %2 es de tipo desconocido").arg(c.Name, m_tableName));
    }
    // A column that must hold a value and gets none from the database.
    f->SetRequired(c.NotNull && c.Default.isEmpty() && !c.Identity && c.Generated.isEmpty());
    // Computed by the database: shown, never written.
    if (!c.Generated.isEmpty()) {
        f->SetGenerated(true);
        f->SetReadOnly(true);
    }
    return f;
}

void TkxDataComponent::CreateFields()
{
    // The fields are made with the data set closed; if it was open, it is opened again once they
    // are all there.
    const bool wasOpen = m_dataSet->Active();
    m_dataSet->Close();
    for (const TkxColumnDecl& c : m_table->Columns) {
        // The company column of a per-company table gets its field even when the requested list
        // does not name it, because OnNewRecord fills it and the rights check and the audit read
        // it. Other columns are passed over when there is a list and they are not in it.
        const bool company = m_perCompany && c.Name.compare(QStringLiteral("Empresa"), Qt::CaseInsensitive) == 0;
        if (!company && !m_columns.isEmpty() &&
            std::none_of(m_columns.begin(), m_columns.end(),
                         [&](const QString& n) { return n.trimmed().compare(c.Name, Qt::CaseInsensitive) == 0; }))
            continue;
        TField* f = AddColumnField(c);
        if (company && !m_companyField) {
            // Filled by the component itself: never asked of the user.
            m_companyField = static_cast<TkxSmallintField*>(f);
            m_companyField->SetRequired(false);
            m_companyField->SetDisplayLabel(QStringLiteral("Empresa"));
            m_companyField->SetVisible(false);
            m_companyField->GetAnnex()->InputKind = 1;
        }
    }
    DefineFields();
    // Customer fields come after the declared ones and those of DefineFields, so one that repeats
    // a name already taken raises in MakeField.
    if (CustomDefinitions) LoadCustomFields();
    if (wasOpen) m_dataSet->Open();
}

// ----------------------------------------------------------------- customer definitions

void TkxDataComponent::LoadCustomFields()
{
    // The rows are read once per connection and table and then kept; the fields are made from the
    // kept rows, so a second component on the same table runs no query here.
    TkxConnection* conn = CustomConnection(m_connection);
    TCustomDefs& defs = CustomDefsOf(conn, m_tableName);
    if (!defs.FieldsLoaded) {
        TkxQuery q;
        q.SetConnection(conn);
        q.SetSQLText(QStringLiteral("SELECT FieldName, FieldType, DisplayLabel, Required, LookukModule, DisplayFormat, "
                                    "EnumText, DisplayWidth FROM _CustomerDCFields WHERE TableName = :TableName ORDER BY Pos"));
        q.ParamByName(QStringLiteral("TableName")).SetValue(m_tableName);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            TCustomFieldRow r;
            r.FieldName = q.Fields()[0]->AsString();
            // A null type is kept apart as -1, since 0 is a valid type, the text one. It matches
            // no case of the switch below, and the row adds no field.
            r.FieldType = q.Fields()[1]->IsNull() ? -1 : q.Fields()[1]->AsInteger();
            r.DisplayLabel = q.Fields()[2]->AsString();
            r.Required = q.Fields()[3]->AsInteger();
            r.LookupModule = q.Fields()[4]->AsString();
            r.DisplayFormat = q.Fields()[5]->AsString();
            r.EnumText = q.Fields()[6]->AsString();
            r.DisplayWidth = q.Fields()[7]->AsInteger();
            defs.Fields << r;
        }
        defs.FieldsLoaded = true;
    }
    bool first = true;
    for (const TCustomFieldRow& r : defs.Fields) {
        // Empresa is passed over only in the first row. In a later row it goes through the switch
        // like any other name, and raises if the table already has that field.
        const bool skip = first && r.FieldName.compare(QStringLiteral("Empresa"), Qt::CaseInsensitive) == 0;
        first = false;
        if (skip) continue;
        TField* f = nullptr;
        switch (r.FieldType) {
        case 0: f = AddStringField(r.FieldName); break;
        case 1: f = AddSmallintField(r.FieldName); break;
        case 2: f = AddIntegerField(r.FieldName); break;
        case 3: f = AddLargeintField(r.FieldName); break;
        case 4: f = AddWordField(r.FieldName); break;
        case 5: f = AddFloatField(r.FieldName); break;
        case 6: f = AddCurrencyField(r.FieldName); break;
        case 7: f = AddDateTimeField(r.FieldName); break;
        default: break; // an unknown type adds nothing
        }
        if (!f) continue;
        f->SetDisplayLabel(r.DisplayLabel);
        f->SetRequired(r.Required == 1);
        if (r.DisplayWidth > 0) f->SetDisplayWidth(r.DisplayWidth);
        if (!r.LookupModule.isEmpty())
            if (TkxFieldAnnex* a = GetFieldAnnex(f)) a->LookupModule = r.LookupModule;
        const TFieldType t = f->DataType();
        const bool intLike = t == TFieldType::Smallint || t == TFieldType::Integer || t == TFieldType::Word;
        if (!r.DisplayFormat.isEmpty() && (intLike || t == TFieldType::Float || t == TFieldType::BCD ||
                                           t == TFieldType::Largeint || t == TFieldType::DateTime))
            f->SetDisplayFormat(r.DisplayFormat);
        // An option list replaces a display format set just above, and only on integer-like
        // fields: "Open;Closed" becomes "|Open|Closed". The kept row is shared by other
        // components, so the change is made on a copy.
        if (!r.EnumText.isEmpty() && intLike) {
            QString options = r.EnumText;
            f->SetDisplayFormat(u'|' + options.replace(u';', u'|'));
        }
    }
}

void TkxDataComponent::LoadCustomEvents()
{
    TkxConnection* conn = CustomConnection(m_connection);
    TCustomDefs& defs = CustomDefsOf(conn, m_tableName);
    if (!defs.EventsLoaded) {
        TkxQuery q;
        q.SetConnection(conn);
        q.SetSQLText(QStringLiteral("SELECT Event, ScriptText FROM _CustomerDCEvents WHERE TableName = :TableName"));
        q.ParamByName(QStringLiteral("TableName")).SetValue(m_tableName);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            defs.Events << qMakePair(q.Fields()[0]->AsInteger(), q.Fields()[1]->AsString());
        defs.EventsLoaded = true;
    }
    for (const auto& [code, text] : defs.Events) {
        // The codes are those of DispatchEvent and also index m_scripts, so a value outside 0 to
        // 15 is dropped before it is used.
        if (code < 0 || code > 15 || text.isEmpty()) continue;
        TScriptCompiler* script = CreateScriptCompiler(this);
        if (!script) continue; // no script engine: nothing runs
        // When two rows carry the same code the last one wins, and the script made for the earlier
        // one is deleted. The cleared flag makes the next run ask for a compilation.
        delete m_scripts[code];
        script->Source = text;
        m_scripts[code] = script;
        m_scriptCompiled[code] = false;
    }
    // Script 10 answers changes of stored fields, so it needs a listener that hands over the
    // changed field. Calculated fields are left out, and the test on m_scriptListener keeps a
    // second load from adding another listener.
    if (m_scripts[10] && !m_scriptListener) {
        m_scriptListener = m_dataSet->AddListener([this](TDataChange change, TField* field) {
            if (change == TDataChange::FieldChanged && field && field->FieldKind() == TFieldKind::Data)
                RunCustomEvent(10, field);
        });
    }
}

bool TkxDataComponent::HasCustomEvents() const
{
    return std::any_of(m_scripts.begin(), m_scripts.end(), [](const TScriptCompiler* script) { return script != nullptr; });
}

QString TkxDataComponent::SelectList() const
{
    // With no restriction on columns the list is a star. Otherwise the names come from the stored
    // fields and not from m_columns, so the company column that CreateFields adds by itself is
    // included and calculated fields are not.
    if (m_columns.isEmpty()) return QStringLiteral("*");
    QStringList names;
    for (TField* f : m_dataSet->Fields())
        if (f->FieldKind() == TFieldKind::Data) names << TkxDialect::QuoteIdentifier(f->FieldName());
    return names.join(QStringLiteral(", "));
}

// Gives the script the current data sets and the changed field, null for the dispatched events,
// and empties the messages so that a failure shows only its own. A run that returns false raises
// EStop with those messages, the table and the event; raised from a "before" event, it stops the
// operation.
void TkxDataComponent::RunCustomEvent(int code, TField* changedField)
{
    if (code < 0 || code > 15) return;
    TScriptCompiler* script = m_scripts[code];
    if (!script) return;
    script->DataSet = m_dataSet;
    script->MasterDataSet = m_masterDataSet;
    script->ChangedField = changedField;
    script->Messages.clear();
    if (!script->Run(!m_scriptCompiled[code])) {
        throw EStop(script->Messages.join(u'\n') + QStringLiteral("\n\n[Script Personalizado en Tabla: ") + m_tableName +
                    QStringLiteral(" y Evento: ") + QLatin1String(DataSetEventNames[code]) + u']');
    }
    // Reached only after a successful run, so a script that failed asks for a compilation again
    // the next time.
    m_scriptCompiled[code] = true;
}

// ----------------------------------------------------------------- events

void TkxDataComponent::CheckRights(int code) const
{
    if (!UserRights) return;
    // Only the events that start a write are checked: the others (scrolls,
    // calculations, opens) need not read the record's company.
    TkxDataAction action;
    switch (code) {
    case 0: action = TkxDataAction::Edit; break;
    case 2: action = TkxDataAction::New; break;
    case 4: action = TkxDataAction::Delete; break;
    case 6: action = TkxDataAction::Post; break;
    default: return;
    }
    // -1 stands for a table without company. Event 2 comes before OnNewRecord has filled the new
    // record, so the current company is taken; the other writes are checked against the company
    // held in the record itself.
    const int company = !m_perCompany || !m_companyField ? -1
                        : code == 2                      ? CurrentCompany()
                                                         : m_companyField->AsInteger();
    CheckDataAction(action, m_dataSet, company);
}

// Rights are checked before any handler runs, so a refusal finds nothing done yet. The customer's
// script comes last, and an exception in the component's own handling keeps it from running.
void TkxDataComponent::DispatchEvent(int code)
{
    CheckRights(code);
    switch (code) {
    case 0: BeforeEdit(); break;
    case 1: AfterEdit(); break;
    case 2: BeforeInsert(); break;
    case 3: AfterInsert(); break;
    case 4:
        // This check has to come before BeforeDelete, which writes the audit entry: a deletion
        // stopped here must not appear in the trail as done.
        CheckRecordNotReferenced(*this);
        BeforeDelete();
        break;
    case 5: AfterDelete(); break;
    case 6:
        // BeforePost may still fill or change values, so validation and audit follow it and see
        // what it leaves.
        BeforePost();
        ValidateAndAudit();
        break;
    case 7: AfterPost(); break;
    case 8: BeforeCancel(); break;
    case 9: AfterCancel(); break;
    case 10: OnCalcFields(); break;
    case 11:
        OnNewRecord();
        if (OnNewRecordHandler) OnNewRecordHandler(this);
        break;
    case 12: BeforeScroll(); break;
    case 13: AfterScroll(); break;
    case 14: BeforeOpen(); break;
    case 15: AfterOpen(); break;
    default: return;
    }
    // Calculations are left out because script 10 runs on field changes, through the listener of
    // LoadCustomEvents.
    if (code != 10) RunCustomEvent(code, nullptr);
}

void TkxDataComponent::ValidateAndAudit()
{
    if (!SkipValidation) Validate();
    // The component's own rules speak first; then the codes that must exist
    // and the texts that must fit, whatever the component skips.
    CheckPostedValues(*this);
    // Action 0 is an insertion and 1 an edit; BeforeDelete passes 2. Both checks come first, so a
    // post that they refuse leaves no entry.
    if (Session().AuditDataChanges && Audited) WriteAudit(m_dataSet->State() == TDataSetState::Insert ? 0 : 1);
}

void TkxDataComponent::BeforeDelete()
{
    // Written before the deletion, while the values of the record can still be read.
    if (Session().AuditDataChanges && Audited) WriteAudit(2);
}

void TkxDataComponent::OnNewRecord()
{
    if (m_perCompany && m_companyField) m_companyField->SetValue(CurrentCompany());
    const QList<TField*>& keys = m_query->GetPrimaryKeyList();
    // Master fields and key fields are paired by position, not by name, and the shorter list ends
    // the loop. With one master field and a key of two, the first key field is copied from the
    // master's present value and the second is left alone.
    for (int i = 0; i < m_masterFields.size() && i < keys.size(); ++i) keys[i]->SetValue(m_masterFields[i]->Value());
}

// Describes a change as label=value parts and hands it to the audit writer with the key. An
// insertion carries only the key, an edit the old values of the fields that changed, and a
// deletion some fields that help to recognise the record. Without a writer nothing is logged.
void TkxDataComponent::WriteAudit(int action)
{
    if (!Audited) return;
    const int company = m_perCompany && m_companyField ? m_companyField->AsInteger() : -1;
    QStringList parts;
    if (action == 1) {
        if (m_dataSet->Tag == 1) return; // the re-post of a master record
        const QDateTime now = QDateTime::currentDateTime();
        // Both times are cut to whole seconds before they are compared. A field stamped at
        // 10:15:30.120 and checked at 10:15:30.900 gives 10:15:30 on both sides, so it counts as a
        // stamp and not as a change made by the user.
        QDateTime nowSecond = now;
        nowSecond.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        for (TField* f : m_dataSet->Fields()) {
            if (f->Calculated()) continue;
            const Variant oldValue = f->OldValue();
            const Variant newValue = f->Value();
            // The comparison is made on texts, where null and an empty text are the same, so going
            // from one to the other leaves no part in the entry.
            if (ValueText(oldValue) == ValueText(newValue)) continue;
            if (f->DataType() == TFieldType::DateTime && !newValue.IsEmpty()) {
                QDateTime v = newValue.ToDateTime();
                v.setTime(QTime(v.time().hour(), v.time().minute(), v.time().second()));
                if (std::abs(v.msecsTo(nowSecond)) < 1) continue; // a modification stamp
            }
            QString text;
            const TkxFieldAnnex* annex = GetFieldAnnex(f);
            if (annex && annex->Secret) {
                text = QStringLiteral("'***'"); // a password: the trail only says that it changed
            } else if (!oldValue.IsEmpty()) {
                if (IsTextField(f)) {
                    const QString s = oldValue.ToString();
                    // A text of 16 characters or more is cut to its first 15 and three dots; one
                    // of 15 is written whole.
                    text = u'\'' + (s.size() >= 16 ? s.left(15) + QStringLiteral("...") : s) + u'\'';
                } else if ((f->DataType() == TFieldType::Smallint || f->DataType() == TFieldType::Word) &&
                           !f->DisplayFormat().isEmpty()) {
                    text = GetOptionText(oldValue.ToInt(), f->DisplayFormat());
                } else {
                    text = oldValue.ToString();
                }
            }
            // With no old value the text is empty, and "Label=" then tells that the field held
            // nothing before.
            parts << f->DisplayLabel() + u'=' + text;
        }
    } else if (action == 2) {
        auto valueText = [](TField* f) {
            if (f->IsNull()) return QString();
            if (!IsTextField(f)) return f->DisplayText();
            const QString s = f->DisplayText();
            return u'\'' + (f->AsString().size() > 30 ? s.left(30) + QStringLiteral("...") : s) + u'\'';
        };
        // AuditFieldNames chooses what a deletion records, and names that are not found are passed
        // over. Without it the company and key fields at the front are skipped, as the key is
        // logged apart, and the first two visible fields after them are taken. With Empresa, Code,
        // Name, City and Phone, and Code as the key, that gives Name and City.
        if (!AuditFieldNames.isEmpty()) {
            for (const QString& name : AuditFieldNames.split(u';', Qt::SkipEmptyParts))
                if (TField* f = m_dataSet->FindField(name.trimmed())) parts << f->DisplayLabel() + u'=' + valueText(f);
        } else {
            const QList<TField*>& keys = m_query->GetPrimaryKeyList();
            bool leading = true;
            for (TField* f : m_dataSet->Fields()) {
                if (leading && (f == m_companyField || keys.contains(f))) continue;
                leading = false;
                if (!f->Visible()) continue;
                parts << f->DisplayLabel() + u'=' + valueText(f);
                if (parts.size() == 2) break;
            }
        }
    }
    // A null part keeps its place in the joined key: 5, null and 7 give "5;;7".
    QStringList key;
    for (const Variant& v : m_query->GetPKValues().Elements()) key << ValueText(v);
    if (TAuditComponent* writer = AuditWriter())
        writer->LogDataChange(company, CurrentUserNumber(), false, parts.join(u';'), key.join(u';'), m_tableName, action);
}

// ----------------------------------------------------------------- selection

bool TkxDataComponent::OpenWithRetry(bool reuse)
{
    // With reuse the statement text has not changed, so an open query is closed first; otherwise
    // the new parameter values would not be read. The error is kept and dealt with after the
    // handler, where the query can be opened a second time.
    std::exception_ptr firstError;
    try {
        if (reuse && m_query->Active()) {
            m_query->Close();
        }
        m_query->Open();
    } catch (...) {
        firstError = std::current_exception();
    }
    if (firstError) {
        // Inside a transaction the caller's work must hear of the error (on
        // PostgreSQL the transaction cannot even run the empty select).
        if (m_query->Active() || (m_connection && m_connection->InTransaction())) std::rethrow_exception(firstError);
        // The window opens empty; the error still reaches the user.
        TkxParams& params = m_query->Params();
        // A comparison with null matches no row, so with its parameters cleared a select by key
        // opens empty but with its fields in place. If this second open fails too, its own error
        // goes to the caller.
        for (int i = 0; i < params.Count(); ++i) params.Item(i).Clear();
        m_query->Open();
        ReportOrThrow(firstError);
    }
    return m_query->RecordCount() > 0;
}

bool TkxDataComponent::SelectWhereForCompany(int company, const QStringList& keyFields, int top, const QString& orderBy,
                                             const Variant& values, const Variant& operators)
{
    // Builds a select with one operator per key field and values matched by position. The values
    // never enter the text, which depends on the other arguments only, so reading record after
    // record keeps one statement and changes just its parameters.
    Initialize();
    if (keyFields.size() != OperatorCount(operators)) RaiseError(QStringLiteral("Select Where: Invalid Number of Arguments"));
    VariantList vals;
    // An array may hold more values than there are fields, and the rest is ignored; too few raise.
    // A single value goes to the first field and the remaining ones get an empty Variant, so one
    // empty value is enough to ask for an empty key of any length.
    if (values.IsArray()) {
        const VariantList& a = values.ToArray();
        if (a.size() < keyFields.size())
            throw EVariantError(QStringLiteral("Variant or safe array index out of bounds"));
        vals = a.mid(0, keyFields.size());
    } else {
        vals << values;
        while (vals.size() < keyFields.size()) vals << Variant();
    }
    QStringList ops;
    for (int i = 0; i < keyFields.size(); ++i) ops << OperatorAt(operators, i);
    SelectShape* last = m_lastSelect.get();
    if (!last || last->Company != company || last->Top != top || last->KeyFields != keyFields || last->Operators != ops ||
        last->OrderBy != orderBy) {
        // For company 1 and the field Code with "=", the line reads "Where  Empresa = 1 AND Code =
        // :@Code". A negative company leaves its condition out.
        QString where = QStringLiteral("   Where ");
        bool any = false;
        if (company >= 0) {
            where += QStringLiteral(" Empresa = ") + QString::number(company);
            any = true;
        }
        for (int i = 0; i < keyFields.size(); ++i) {
            if (any) where += QStringLiteral(" AND ");
            where += keyFields[i] + u' ' + ops[i] + QStringLiteral(" :@") + keyFields[i];
            any = true;
        }
        QStringList lines{QStringLiteral("Select *"), QStringLiteral("   From ") + QuoteTableName(m_tableName), where};
        if (!orderBy.trimmed().isEmpty()) lines << QStringLiteral("   Order By ") + orderBy;
        // A top of 0 means no limit. The clause goes on the last line, after the order, in the
        // form the connection's dialect gives it.
        if (top > 0) lines << QStringLiteral("  ") + m_connection->Dialect().Limit(top);
        if (!last) {
            m_lastSelect = std::make_unique<SelectShape>();
            last = m_lastSelect.get();
        }
        *last = SelectShape{company, keyFields, top, orderBy, ops, lines};
    }
    const QStringList& lines = last->Lines;

    TDisableControlsScope noControls(m_query);
    // The query's own text is compared as well, because SelectAll or SelectSQL may have replaced
    // it since the shape was remembered.
    const bool same = lines == m_query->GetSQL();
    if (!same) m_query->SetSQL(lines);
    TkxParams& params = m_query->Params();
    // Parameters are filled by position, in the order of the key fields. The company is not among
    // them, since it is written into the text as a number.
    for (int i = 0; i < params.Count() && i < vals.size(); ++i) params.Item(i).SetValue(vals[i]);
    return OpenWithRetry(same);
}

bool TkxDataComponent::SelectWhere(const QStringList& keyFields, int top, const QString& orderBy, const Variant& values,
                                   const Variant& operators)
{
    return SelectWhereForCompany(m_perCompany ? CurrentCompany() : -1, keyFields, top, orderBy, values, operators);
}

namespace {

QStringList KeyNames(const QList<TField*>& keys)
{
    QStringList names;
    for (TField* f : keys) names << f->FieldName();
    return names;
}

VariantList EqualsOperators(int n)
{
    VariantList ops;
    for (int i = 0; i < n; ++i) ops << QStringLiteral("=");
    return ops;
}

} // namespace

bool TkxDataComponent::SelectByPKForCompany(int company, const Variant& keyValues)
{
    Initialize();
    const QList<TField*>& keys = m_query->GetPrimaryKeyList();
    if (keys.isEmpty()) RaiseError(QStringLiteral("SelectByPK, No PrimaryKeyFields Defined for ") + m_tableName);
    // The values must come in the order of the primary key fields. No order or limit is given,
    // which is also the shape that IsByKeyShape looks for when NavigateByKey wants to step in one
    // statement.
    return SelectWhereForCompany(company, KeyNames(keys), 0, QString(), keyValues, VarArrayOf(EqualsOperators(keys.size())));
}

bool TkxDataComponent::SelectByPK(const Variant& keyValues)
{
    return SelectByPKForCompany(m_perCompany ? CurrentCompany() : -1, keyValues);
}

namespace {
QString KeyText(const Variant& keyValues)
{
    QStringList parts;
    for (const Variant& v : keyValues.Elements()) parts << ValueText(v);
    return parts.join(QStringLiteral("; "));
}
} // namespace

// For callers that cannot go on without the record: where SelectByPK returns false, this raises
// with the key and the table's caption.
bool TkxDataComponent::SelectByPKOrRaise(const Variant& keyValues)
{
    if (SelectByPK(keyValues)) return true;
    throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".").arg(KeyText(keyValues), GetCaption()));
}

bool TkxDataComponent::SelectByPKForCompanyOrRaise(int company, const Variant& keyValues)
{
    if (SelectByPKForCompany(company, keyValues)) return true;
    throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".").arg(KeyText(keyValues), GetCaption()) +
                              QStringLiteral(" (De la Empresa: ") + QString::number(company) + u')');
}

bool TkxDataComponent::SelectAllForCompany(int company, const QString& orderBy)
{
    Initialize();
    QStringList lines{QStringLiteral("Select *"), QStringLiteral("   From ") + QuoteTableName(m_tableName)};
    // The company counts only for a per-company table; for the others it is ignored.
    if (m_perCompany) lines << QStringLiteral("   Where Empresa = ") + QString::number(company);
    if (!orderBy.trimmed().isEmpty()) lines << QStringLiteral("   Order By ") + orderBy;
    TDisableControlsScope noControls(m_query);
    if (lines != m_query->GetSQL()) m_query->SetSQL(lines);
    // The query is closed and opened directly, without OpenWithRetry, so an error here goes
    // straight to the caller.
    m_query->Close();
    m_query->Open();
    return m_query->RecordCount() > 0;
}

bool TkxDataComponent::SelectAll(const QString& orderBy)
{
    return SelectAllForCompany(CurrentCompany(), orderBy);
}

bool TkxDataComponent::SelectSQL(const QString& text)
{
    Initialize();
    // The shape remembered by SelectWhereForCompany is not touched here, so code that relies on it
    // must first compare its lines with the query's text. When the text is the same, the query is
    // read again with the parameter values it already has.
    const bool same = text == m_query->SQLText();
    if (!same) m_query->SetSQLText(text);
    TDisableControlsScope noControls(m_query);
    return OpenWithRetry(same);
}

void TkxDataComponent::AppendRecord()
{
    // A closed query is opened first with an empty key. Equality with null matches nothing, so the
    // new record is added to an empty set that has its fields.
    if (!m_query->Active()) SelectByPK(Variant());
    m_query->Append();
}

bool TkxDataComponent::LocatePK(const Variant& keyValues)
{
    return LocateKeyValues(m_dataSet, keyValues, m_primaryKeyFields);
}

void TkxDataComponent::Refresh()
{
    if (!m_query->Active()) return;
    // A requery here is a close and an open that keeps the position.
    TDisableControlsScope noControls(m_query);
    m_query->Refresh();
}

void TkxDataComponent::Reopen()
{
    // A closed query stays closed. An open one is read again with the same text and parameters
    // and, unlike in Refresh, nothing here brings back the position.
    if (!m_query->Active()) return;
    TDisableControlsScope noControls(m_query);
    m_query->Close();
    m_query->Open();
}

void TkxDataComponent::SetSort(const QString& text)
{
    // Commas are accepted as separators too: "Name,City" is passed on as "Name;City".
    QString order = text;
    order.replace(u',', u';');
    m_query->SortBy(order);
}

// ----------------------------------------------------------------- navigation

TkxSQLNavigator* TkxDataComponent::GetNavigator()
{
    // Made at the first use, with the connection, table name and company flag of that moment. It
    // must therefore not be asked for before Initialize has set them, as later changes are not
    // passed on.
    if (!m_navigator) {
        m_navigator = new TkxSQLNavigator(this);
        m_navigator->SetConnection(m_connection);
        m_navigator->TableName = m_tableName;
        m_navigator->PerCompany = m_perCompany;
    }
    return m_navigator;
}

// The directions are the same in all the navigation functions: 0 first, 1 prior, 2 next, 3 last.
bool TkxDataComponent::Navigate(int direction)
{
    Initialize();
    return DoNavigate(direction);
}

// ----------------------------------------------------------------- key navigation helper

bool TkxDataComponent::IsByKeyShape(const SelectShape& shape, const QList<TField*>& keys)
{
    // Accepts only what SelectByPK produces: no limit, no order, and the key fields in the order
    // of the key, each compared with "=".
    if (shape.Top != 0 || !shape.OrderBy.isEmpty() || shape.KeyFields.size() != keys.size()) return false;
    for (int i = 0; i < keys.size(); ++i)
        if (shape.KeyFields[i] != keys[i]->FieldName() || shape.Operators.value(i) != QLatin1String("=")) return false;
    return true;
}

// Works out the values and operators of the search, then takes one of two ways: a single statement
// that brings the neighbouring row into the query, or a search for the key followed by a select.
// Returns false for an unknown direction, for a table without key and when no row is found.
bool TkxDataComponent::NavigateByKey(int direction)
{
    if (direction < 0 || direction > 3) return false;
    TkxSQLNavigator* navigator = GetNavigator();
    const QList<TField*>& keys = m_query->GetPrimaryKeyList();
    if (keys.isEmpty()) return false;
    const bool stepping = direction == 1 || direction == 2;
    const bool hasRecord = m_query->Active() && !m_query->IsEmpty();
    auto current = [&](int i) { return hasRecord ? keys[i]->Value() : Null(); };

    Variant values, operators;
    if (keys.size() == 1) {
        // First and last search the whole table; prior and next from the
        // current key (without a record: the whole table too).
        values = stepping ? current(0) : Null();
        operators = stepping ? Variant(direction == 1 ? QStringLiteral("<") : QStringLiteral(">")) : Null();
    } else {
        // Composite key: the leading fields stay fixed, the last one moves.
        VariantList vals, ops;
        // On the key (5, 20), next searches with the values (5, 20) and the operators "=" and ">".
        // First keeps the 5 but searches with (5, null) and an empty last operator, so the last
        // field is not bounded.
        for (int i = 0; i < keys.size() - 1; ++i) {
            vals << current(i);
            ops << QStringLiteral("=");
        }
        vals << (stepping ? current(keys.size() - 1) : Null());
        ops << (stepping ? (direction == 1 ? QStringLiteral("<") : QStringLiteral(">")) : QString());
        values = VarArrayOf(vals);
        operators = VarArrayOf(ops);
    }

    // The record shown was read by its key (as every step leaves it): one
    // statement finds the neighbouring row and the query takes it whole,
    // keeping its text by key, with the new key, for a refresh.
    const bool descending = direction == 1 || direction == 3;
    // The single statement is used only while the query still holds the select by key remembered
    // here, for the company now current. After a SelectSQL or a change of company the conditions
    // fail and the longer way is taken, because the new row would not match the text kept for a
    // refresh.
    const SelectShape* last = m_lastSelect.get();
    if (hasRecord && m_query->State() == TDataSetState::Browse && last && IsByKeyShape(*last, keys) &&
        last->Company == (m_perCompany ? CurrentCompany() : -1) && last->Lines == m_query->GetSQL()) {
        TDisableControlsScope noControls(m_query);
        bool found = false;
        try {
            // Prior and last ask for descending order, so the first row is the nearest one below
            // the current key, or the highest of all; next and first go upwards.
            found = navigator->StepTo(*m_query, keys, values, operators, descending);
        } catch (...) {
            // The query could not take the row: as a select by key that
            // fails, the error reaches the caller inside a transaction, else
            // the user.
            if (m_connection && m_connection->InTransaction()) throw;
            ReportOrThrow(std::current_exception());
            return false;
        }
        if (found) {
            TkxParams& params = m_query->Params();
            // The parameters follow the order of the key, as SelectWhereForCompany fills them.
            // With the old values left in, a refresh would bring back the record shown before the
            // step.
            for (int i = 0; i < params.Count() && i < keys.size(); ++i) params.Item(i).SetValue(keys[i]->Value());
        }
        return found;
    }

    return NavigateAndSelect(direction, values, operators);
}

// Moves the last key field while the others are held at the given values, so the movement stays
// among the records that share them. With a key of two fields, leading (5) and the current record
// at 20, prior searches with (5, 20) and the operators "=" and "<". Prior and next need a current
// record and return false without one; first and last do not.
bool TkxDataComponent::NavigateWithin(int direction, const VariantList& leading)
{
    if (direction < 0 || direction > 3) return false;
    const QList<TField*>& keys = m_query->GetPrimaryKeyList();
    // The fixed values must cover the whole key except its last field; any other number would pair
    // values with the wrong fields.
    if (keys.size() != leading.size() + 1) RaiseError(QStringLiteral("NavigateWithin: the fixed values do not fit the key"));
    const bool stepping = direction == 1 || direction == 2;
    if (stepping && (!m_query->Active() || m_query->IsEmpty())) return false;
    VariantList values = leading, operators;
    for (int i = 0; i < leading.size(); ++i) operators << QStringLiteral("=");
    values << (stepping ? keys.last()->Value() : Null());
    operators << (stepping ? (direction == 1 ? QStringLiteral("<") : QStringLiteral(">")) : QString());
    return NavigateAndSelect(direction, VarArrayOf(values), VarArrayOf(operators));
}

bool TkxDataComponent::NavigateAndSelect(int direction, const Variant& values, const Variant& operators)
{
    TkxSQLNavigator* navigator = GetNavigator();
    const QList<TField*>& keys = m_query->GetPrimaryKeyList();
    bool found = false;
    switch (direction) {
    case 0: found = navigator->First(keys, values, operators); break;
    case 1: found = navigator->Prior(keys, values, operators); break;
    case 2: found = navigator->Next(keys, values, operators); break;
    case 3: found = navigator->Last(keys, values, operators); break;
    }
    // The navigator leaves the key it found in Value, and the record is then read by that key.
    // When nothing was found the select is not run, so the query keeps the record it had.
    return found && SelectByPK(navigator->Value);
}

// ----------------------------------------------------------------- master/detail

void TkxDataComponent::SetMasterDataSet(TDataSet* master)
{
    // All that came from the previous master is dropped before the new one is taken, so a null
    // master simply detaches the component.
    if (m_masterDataSet && m_masterListener) m_masterDataSet->RemoveListener(m_masterListener);
    m_masterListener = 0;
    m_masterDataSet = master;
    m_masterFields.clear();
    if (!master) return;
    m_masterListener = master->AddListener([this](TDataChange change, TField*) {
        // A change of a single field is not in this list, so typing in the master does not call
        // MasterChanged; moving to another record does.
        if (change == TDataChange::Opened || change == TDataChange::Scrolled || change == TDataChange::RecordChanged ||
            change == TDataChange::DataSetChanged)
            MasterChanged();
    });
    // A destroyed master is forgotten.
    QObject::connect(master, &QObject::destroyed, this, [this, master] {
        // The hook on an earlier master stays connected after a change of master, so the pointers
        // are compared: the end of the old one must not clear the new one.
        if (m_masterDataSet == master) {
            m_masterDataSet = nullptr;
            m_masterListener = 0;
            m_masterFields.clear();
        }
    });
    // The key of the master is the default pairing. It overwrites the names set before, so
    // SetMasterFields has to be called after SetMasterDataSet.
    m_masterFieldNames = GetKeyFieldNames(master);
    ResolveMasterFields();
}

void TkxDataComponent::SetMasterFields(const QString& names)
{
    m_masterFieldNames = names;
    ResolveMasterFields();
}

void TkxDataComponent::ResolveMasterFields()
{
    m_masterFields.clear();
    if (!m_masterDataSet) return;
    // The pointers found below are good only for the present set of fields of the master. Its
    // version is kept with them so that MasterChanged can tell when they have to be looked up
    // again.
    m_masterFieldsVersion = m_masterDataSet->FieldsVersion();
    for (const QString& n : m_masterFieldNames.split(u';', Qt::SkipEmptyParts)) {
        TField* f = m_masterDataSet->FindField(n.trimmed());
        if (!f) RaiseErrorFmt(QStringLiteral("MasterField %s not Found."), {n.trimmed()});
        m_masterFields << f;
    }
}

void TkxDataComponent::MasterChanged()
{
    if (!m_masterDataSet || !m_masterDataSet->Active()) return;
    // Found again only when the master's fields were made anew.
    if (m_masterFieldsVersion != m_masterDataSet->FieldsVersion()) ResolveMasterFields();
    // The values are read before the handler runs and stored after it, so during OnMasterChange
    // m_masterValues still holds those of the previous call. If the handler throws, they stay as
    // they were.
    const Variant values = FieldsToVariant(&m_masterFields);
    if (OnMasterChange) OnMasterChange(this);
    m_masterValues = values;
}

void TkxDataComponent::RepostMaster()
{
    m_reposting = true;
    // Cleared in a destructor, so the flag also goes back to false on the early return and when a
    // post throws. The Tag structure below does the same for the data set.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_reposting};
    TDataSet* m = m_masterDataSet;
    if (!m || !m->Active() || !m->CanModify()) return;
    // Changes still pending are posted before the tag is set, so that they are audited as usual.
    if (m->State() == TDataSetState::Edit) m->Post();
    struct Tag {
        TDataSet* ds;
        ~Tag() { ds->Tag = 0; }
    } tag{m};
    // With Tag at 1, WriteAudit skips the entry of an edit, so the second post runs the master's
    // post events without adding one. A master that is being inserted is posted only once, and its
    // entry is not held back, because the tag is looked at for edits only.
    m->Tag = 1;
    if (m->State() == TDataSetState::Browse) m->Edit();
    m->Post();
}
