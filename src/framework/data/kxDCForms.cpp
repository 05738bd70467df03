/*
 * Keeps designs in _Modules and the variables remembered for a user and class in _ModulesUser,
 * each table behind its own data component. TkxDCFormStore queries the table for every read, while
 * TdcFormsUser loads its rows into m_rows at Select, answers reads from there and writes to the
 * table first and the list second. Failed writes come back as false, not as exceptions.
 * CopyModelUserParams is registered under a procedure name and run by
 * TspUsuarioCopiarParamsModelo, and TkxManageModuleParam offers reads of one class's variables for
 * user -1.
 */
#include "framework/data/kxDCForms.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"

#include <QDateTime>
#include <mutex>

namespace {

// CopyModelUserParams is registered under this name and Execute runs it by the same one.
const QString kCopyProcedure = QStringLiteral("UsuarioCopiarParamsModelo");

Variant Now() { return Variant(QDateTime::currentDateTime()); }

// The procedure: copies the rows of (origin company, user, class) that the
// destination does not hold yet (variable names compared ignoring case).
void CopyModelUserParams(TkxConnection& conn, TkxParams& params)
{
    // The procedure's own parameters carry an "@", those of the SQL text below do not. A parameter
    // that was not supplied makes ParamByName throw.
    auto value = [&](const char* name) { return params.ParamByName(QString::fromLatin1(name)).Value(); };
    TkxDBCommand cmd;
    cmd.SetConnection(&conn);
    // The CASTs give a type to parameters that stand alone in the SELECT list, where no column
    // tells it. The destination is needed twice, so its second use has names of its own, ending in
    // 2. If the origin holds A and B and the destination already has "a", only B is inserted; a
    // second run therefore adds nothing and never overwrites a value.
    cmd.SetCommandText(QStringLiteral(
        "INSERT INTO _ModulesUser (Empresa, ID, Usr, VarName, V_String, V_Bool, V_Integer, V_Float, V_Object, "
        "Created, Modified) "
        "SELECT CAST(:EmpresaDestino AS SMALLINT), s.ID, CAST(:UsuarioDestino AS SMALLINT), s.VarName, s.V_String, "
        "s.V_Bool, s.V_Integer, s.V_Float, s.V_Object, :Created, :Modified FROM _ModulesUser s "
        "WHERE s.Empresa = :EmpresaOrigen AND s.Usr = :UsuarioOrigen AND s.ID = :ModuloID "
        "AND NOT EXISTS (SELECT 1 FROM _ModulesUser d WHERE d.Empresa = :EmpresaDestino2 AND d.ID = s.ID "
        "AND d.Usr = :UsuarioDestino2 AND UPPER(d.VarName) = UPPER(s.VarName))"));
    cmd.ParamByName(QStringLiteral("EmpresaDestino")).SetValue(value("@EmpresaDestino").ToInt());
    cmd.ParamByName(QStringLiteral("UsuarioDestino")).SetValue(value("@UsuarioDestino").ToInt());
    // Copied rows carry the time of the copy, not the dates of the row they come from.
    cmd.ParamByName(QStringLiteral("Created")).SetValue(Now());
    cmd.ParamByName(QStringLiteral("Modified")).SetValue(Now());
    cmd.ParamByName(QStringLiteral("EmpresaOrigen")).SetValue(value("@EmpresaOrigen").ToInt());
    cmd.ParamByName(QStringLiteral("UsuarioOrigen")).SetValue(value("@UsuarioOrigen").ToInt());
    cmd.ParamByName(QStringLiteral("ModuloID")).SetValue(value("@ModuloID").ToString());
    cmd.ParamByName(QStringLiteral("EmpresaDestino2")).SetValue(value("@EmpresaDestino").ToInt());
    cmd.ParamByName(QStringLiteral("UsuarioDestino2")).SetValue(value("@UsuarioDestino").ToInt());
    cmd.Execute();
}

} // namespace

// ------------------------------------------------------------ TkxDCFormStore

const QStringList& DesignTypeNames()
{
    // The position in the list is the number stored in Type: 1 is Form, 4 is Page Report, and 0
    // has no name. Reordering the entries would give stored designs another type.
    static const QStringList names{QString(), QStringLiteral("Form"), QStringLiteral("Query"),
                                   QStringLiteral("Line Report"), QStringLiteral("Page Report")};
    return names;
}

namespace {

// Created once, Modified at every post.
void StampPost(TkxDataComponent& dc)
{
    // Read once, so that a new record gets exactly the same time in both fields.
    const Variant now = Now();
    TField* created = dc.FieldByName(QStringLiteral("Created"));
    if (created->IsNull()) created->SetValue(now);
    dc.FieldByName(QStringLiteral("Modified"))->SetValue(now);
}

} // namespace

TkxDCFormStore::TkxDCFormStore(TkxConnection* connection, QObject* owner) : TkxDataComponent(owner, connection)
{
    SetCaption(QStringLiteral("Modules"));
    AuditFieldNames = QStringLiteral("Type");
    CustomDefinitions = false;
    UserRights = false; // designs follow the design right of their windows
    // Called from this constructor, after the settings above: a virtual call made while the base
    // constructor runs would not reach GetParams and DefineFields of this class.
    Initialize();
}

void TkxDCFormStore::GetParams(TkxDCParams& params)
{
    // Only the address is handed over, so the table description must live for as long as
    // params.Table is used.
    params.Table = &FrameworkTable(QStringLiteral("_Modules"));
}

// ID, Name and Type are required because together they are the key by which WriteDesign and
// ReadDesign find a design.
void TkxDCFormStore::DefineFields()
{
    auto* id = DeclaredField<TkxStringField>(QStringLiteral("ID"));
    id->SetRequired(true);
    id->GetAnnex()->InputKind = 2;
    auto* name = Decorate<TkxStringField>(QStringLiteral("Name"), QStringLiteral("Nombre Modelo"), 20);
    name->SetRequired(true);
    name->GetAnnex()->InputKind = 2;
    auto* type = Decorate<TkxSmallintField>(QStringLiteral("Type"), QStringLiteral("Tipo"));
    type->SetAlignment(Qt::AlignLeft);
    type->SetRequired(true);
    type->GetAnnex()->InputKind = 2;
    // Built from DesignTypeNames, so the names of the types are kept in one place.
    type->SetDisplayFormat(JoinOptions(DesignTypeNames()));
    Decorate<TkxStringField>(QStringLiteral("Description"), QStringLiteral("Descripción"), 30);
    Decorate(QStringLiteral("Object"), QStringLiteral("Datos"));
    auto* created = Decorate<TkxDateTimeField>(QStringLiteral("Created"), QStringLiteral("Creado"));
    created->GetAnnex()->InputKind = 1;
    auto* modified = Decorate<TkxDateTimeField>(QStringLiteral("Modified"), QStringLiteral("Modificado"));
    modified->GetAnnex()->InputKind = 1;
}

void TkxDCFormStore::BeforePost()
{
    // The base class goes first; if it throws, the dates have not been touched.
    TkxDataComponent::BeforePost();
    StampPost(*this);
}

// Updates the design with this key or adds it, and turns a failure into false plus a text in
// m_lastError. The component is left on the selection made here, not on the rows it held before.
bool TkxDCFormStore::WriteDesign(const QString& id, const QString& name, const QString& object, int type)
{
    m_lastError.clear();
    try {
        // The values stand in key order: ID, Name, Type. ReadDesign passes them the same way.
        if (SelectByPK(VarArrayOf({id, name, type}))) {
            Edit();
        } else {
            Append();
            FieldByName(QStringLiteral("ID"))->SetAsString(id);
            FieldByName(QStringLiteral("Name"))->SetAsString(name);
            FieldByName(QStringLiteral("Type"))->SetAsInteger(type);
        }
        // On a design that already exists this is the one field set here, so its Description
        // survives.
        FieldByName(QStringLiteral("Object"))->SetAsString(object);
        Post();
        return true;
    } catch (const std::exception& e) {
        // Takes the record out of edit after a failure. Cancel has its own try so that an error of
        // its own neither leaves this function nor replaces the one being reported.
        try {
            Cancel();
        } catch (const std::exception&) {
        }
        m_lastError = QString::fromUtf8(e.what());
        // A false result thus comes with a text even when the exception carries none.
        if (m_lastError.isEmpty()) m_lastError = QStringLiteral("Error desconocido");
        return false;
    }
}

// Walks the rows of the last selection and copies them out, so the list stays valid after the next
// one. The cursor ends up past the last record.
QList<TkxDCFormStore::Design> TkxDCFormStore::CurrentDesigns()
{
    QList<Design> out;
    for (First(); !Eof(); Next()) {
        Design d;
        d.ID = FieldByName(QStringLiteral("ID"))->AsString();
        d.Name = FieldByName(QStringLiteral("Name"))->AsString();
        d.Type = FieldByName(QStringLiteral("Type"))->AsInteger();
        d.Description = FieldByName(QStringLiteral("Description"))->AsString();
        d.Object = FieldByName(QStringLiteral("Object"))->AsString();
        out << d;
    }
    return out;
}

bool TkxDCFormStore::ReadDesign(const QString& id, const QString& name, int type, Design& design)
{
    if (!SelectByPK(VarArrayOf({id, name, type}))) return false;
    // The key selects at most one record, so the first entry is the design; when nothing is found,
    // the caller's design is left unchanged.
    design = CurrentDesigns().value(0);
    return true;
}

QList<TkxDCFormStore::Design> TkxDCFormStore::Designs(const QString& id, int type)
{
    // The three lists run in parallel: ID "=" id and Type "=" type. The rows come ordered by Name.
    SelectWhere({QStringLiteral("ID"), QStringLiteral("Type")}, 0, QStringLiteral("Name"), VarArrayOf({id, type}),
                VarArrayOf({QStringLiteral("="), QStringLiteral("=")}));
    return CurrentDesigns();
}

QList<TkxDCFormStore::Design> TkxDCFormStore::AllDesigns()
{
    SelectAll(QStringLiteral("ID, Type, Name"));
    return CurrentDesigns();
}

// ------------------------------------------------------------ TdcFormsUser

TdcFormsUser::TdcFormsUser(TkxConnection* connection, QObject* owner) : TkxDataComponent(owner, connection)
{
    SetCaption(QStringLiteral("FormsUser"));
    Audited = false;
    CustomDefinitions = false;
    UserRights = false; // the program's own record of the user's windows
    Initialize();
}

void TdcFormsUser::GetParams(TkxDCParams& params)
{
    params.Table = &FrameworkTable(QStringLiteral("_ModulesUser"));
}

void TdcFormsUser::DefineFields()
{
    for (const char* name : {"ID", "Usr", "VarName", "V_String", "V_Bool", "V_Integer", "V_Float", "V_Object", "Created",
                             "Modified"})
        Decorate(QString::fromLatin1(name), QString::fromLatin1(name));
    // Hidden but still declared, because Write has to fill it in for every new row.
    DeclaredField(QStringLiteral("Empresa"))->SetVisible(false);
}

void TdcFormsUser::BeforePost()
{
    TkxDataComponent::BeforePost();
    StampPost(*this);
}

void TdcFormsUser::Select(const QString& classId, int usr) { SelectForCompany(CurrentCompany(), classId, usr); }

void TdcFormsUser::SelectForCompany(int company, const QString& classId, int usr)
{
    // Company, class and user are remembered because Write needs them for the key of a new row and
    // to select again when the dataset has been closed.
    m_company = company;
    m_classId = classId;
    m_usr = usr;
    // Emptied before the query runs, so that after a failed selection no variables of the previous
    // class or user can be read.
    m_rows.clear();
    SelectWhereForCompany(company, {QStringLiteral("ID"), QStringLiteral("Usr")}, 0, QString(), VarArrayOf({classId, usr}),
                          VarArrayOf({QStringLiteral("="), QStringLiteral("=")}));
    // Only the three value columns that the read methods use are copied; V_Bool and V_Float are
    // not.
    for (First(); !Eof(); Next())
        m_rows << Row{FieldByName(QStringLiteral("VarName"))->AsString(), FieldByName(QStringLiteral("V_String"))->Value(),
                      FieldByName(QStringLiteral("V_Integer"))->Value(), FieldByName(QStringLiteral("V_Object"))->Value()};
}

// Searches the list in memory and moves no cursor. The pointer leads into m_rows and is good only
// until that list changes.
const TdcFormsUser::Row* TdcFormsUser::Locate(const QString& varName) const
{
    for (const Row& r : m_rows)
        if (r.VarName.compare(varName, Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

QString TdcFormsUser::ReadString(const QString& name, const QString& def) const
{
    // The default stands in for a missing row only; a row whose V_String is empty gives the text
    // of that empty value.
    const Row* r = Locate(name);
    return r ? r->V_String.ToString() : def;
}

int TdcFormsUser::ReadInteger(const QString& name, int def) const
{
    const Row* r = Locate(name);
    if (!r) return def;
    try {
        // A row without a number reads as 0, not as def; def is for a missing row or a value that
        // does not convert.
        return r->V_Integer.IsEmpty() ? 0 : r->V_Integer.ToInt();
    } catch (const std::exception&) {
        return def;
    }
}

// Booleans live in V_Integer, not in V_Bool: the default travels as 1 or 0 and anything but 0
// reads as true.
bool TdcFormsUser::ReadBool(const QString& name, bool def) const { return ReadInteger(name, def ? 1 : 0) != 0; }

QString TdcFormsUser::ReadMemo(const QString& name, const QString& def) const
{
    const Row* r = Locate(name);
    return r ? r->V_Object.ToString() : def;
}

bool TdcFormsUser::WriteString(const QString& name, const QString& value, bool compareFirst)
{
    const Row* r = Locate(name);
    // False here means that nothing had to be written, so with compareFirst a false result is not
    // necessarily a failure. A stored value that is empty is written again even if the new text is
    // empty too.
    if (compareFirst && r && !r->V_String.IsEmpty() && r->V_String.ToString() == value) return false;
    return Write(name, QStringLiteral("V_String"), value);
}

bool TdcFormsUser::WriteInteger(const QString& name, int value) { return Write(name, QStringLiteral("V_Integer"), value); }

bool TdcFormsUser::WriteMemo(const QString& name, const QString& text, bool compareFirst)
{
    const Row* r = Locate(name);
    if (compareFirst && r && !r->V_Object.IsEmpty() && r->V_Object.ToString() == text) return false;
    return Write(name, QStringLiteral("V_Object"), text);
}

// Unlike Locate this moves the dataset's own cursor, and on success leaves it on the record that
// Write then edits.
bool TdcFormsUser::LocateVariable(const QString& name)
{
    if (!GetActive()) return false;
    for (First(); !Eof(); Next())
        if (FieldByName(QStringLiteral("VarName"))->AsString().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Writes one value column of the row for this variable, adding the row when there is none, and
// after a successful Post puts the same value into m_rows for later reads.
bool TdcFormsUser::Write(const QString& name, const QString& column, const Variant& value)
{
    // column is one of the three value columns named by the callers above.
    const Row* found = Locate(name);
    try {
        if (!GetActive()) SelectForCompany(m_company, m_classId, m_usr);
        if (found && LocateVariable(name)) {
            Edit();
        } else {
            Append();
            // The first three fields come from the last selection, so a variable is stored under
            // the company, class and user it was read for.
            FieldByName(QStringLiteral("Empresa"))->SetAsInteger(m_company);
            FieldByName(QStringLiteral("ID"))->SetAsString(m_classId);
            FieldByName(QStringLiteral("Usr"))->SetAsInteger(m_usr);
            FieldByName(QStringLiteral("VarName"))->SetAsString(name);
        }
        FieldByName(column)->SetValue(value);
        Post();
    } catch (const std::exception&) {
        // Drops the record left in edit or insert, so that the next write does not start in the
        // middle of this one.
        try {
            Cancel();
        } catch (const std::exception&) {
        }
        return false;
    }
    Row* row = const_cast<Row*>(found);
    if (!row) {
        // The three values start unassigned; only the one just written is filled in below.
        m_rows << Row{name, {}, {}, {}};
        row = &m_rows.last();
    }
    // The last branch takes every other column for V_Object, so a further value column would need
    // a branch of its own.
    if (column == QLatin1String("V_String")) row->V_String = value;
    else if (column == QLatin1String("V_Integer")) row->V_Integer = value;
    else row->V_Object = value;
    return true;
}

// ------------------------------------------------------------ component variables

bool TdcFormsUser::ReadObject(const QString& name, QObject* component) const
{
    const Row* r = Locate(name);
    // Without a stored text the component is not touched, and false tells the caller that it still
    // has its own settings.
    if (!component || !r || r->V_Object.IsEmpty()) return false;
    const QString text = r->V_Object.ToString();
    if (text.isEmpty()) return false;
    // A text may fail half-way through; the component then gets back what
    // it held before reading.
    QString before;
    try {
        // Taken before the text is applied. If this line itself throws, before is still empty and
        // nothing has changed, so the handler has nothing to restore.
        before = ComponentToText(component);
        TextToComponent(text, component);
        return true;
    } catch (const std::exception&) {
        try {
            if (!before.isEmpty()) TextToComponent(before, component);
        } catch (const std::exception&) {
        }
        return false;
    }
}

bool TdcFormsUser::WriteObject(const QString& name, const QObject* component)
{
    if (!component) return false;
    QString text;
    try {
        text = ComponentToText(component);
    } catch (const std::exception&) {
        return false;
    }
    // Compares first, so false also comes back when the component's text is the same as the stored
    // one.
    return WriteMemo(name, text, true);
}

// ------------------------------------------------------------ connection

std::unique_ptr<TkxConnection> CreateFormsConnection(QObject* owner)
{
    // The connection is returned closed; both users below call Open on it themselves.
    auto conn = std::make_unique<TkxConnection>(owner);
    conn->SetDatabase(DBDatabaseName());
    return conn;
}

// ------------------------------------------------------------ the copy procedure

void RegisterFormsProcedures()
{
    // Registers once per process, even when several threads arrive together. If Register throws,
    // the flag stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] { TkxDBStoredProc::Register(kCopyProcedure, CopyModelUserParams); });
}

TspUsuarioCopiarParamsModelo::TspUsuarioCopiarParamsModelo(TkxConnection* connection, QObject* owner)
    : QObject(owner), m_connection(connection)
{
}

TspUsuarioCopiarParamsModelo::~TspUsuarioCopiarParamsModelo() = default;

// Returns true whatever happens, so the result does not tell whether rows were copied.
bool TspUsuarioCopiarParamsModelo::Execute()
{
    try {
        RegisterFormsProcedures();
        // Without a connection one is made at the first call and kept for later ones. m_connection
        // is set only after Open has succeeded, so a failed attempt is repeated at the next call.
        if (!m_connection) {
            m_own = CreateFormsConnection();
            m_own->Open();
            m_connection = m_own.get();
        }
        TkxDBStoredProc proc;
        proc.SetConnection(m_connection);
        proc.SetProcedureName(kCopyProcedure);
        // The names must match, "@" included, those that CopyModelUserParams asks for.
        proc.AddParameter(QStringLiteral("@ModuloID"), ModuloID);
        proc.AddParameter(QStringLiteral("@EmpresaOrigen"), EmpresaOrigen);
        proc.AddParameter(QStringLiteral("@UsuarioOrigen"), UsuarioOrigen);
        proc.AddParameter(QStringLiteral("@EmpresaDestino"), EmpresaDestino);
        proc.AddParameter(QStringLiteral("@UsuarioDestino"), UsuarioDestino);
        proc.ExecProc();
    } catch (const std::exception&) {
        // The copy is a convenience: the window works without it.
    }
    return true;
}

// ------------------------------------------------------------ TkxManageModuleParam

TkxManageModuleParam::TkxManageModuleParam(QObject* owner, const QString& className, TkxConnection* connection)
    : QObject(owner)
{
    // A connection passed in is not owned and must stay alive while the variables are in use; one
    // made here is held in m_own.
    if (!connection) {
        m_own = CreateFormsConnection();
        m_own->Open();
        connection = m_own.get();
    }
    m_vars = std::make_unique<TdcFormsUser>(connection);
    // Loads the rows stored under user -1 for the class in the current company. This happens once,
    // so later changes in the table do not show in this object.
    m_vars->Select(className, -1);
}

TkxManageModuleParam::~TkxManageModuleParam() = default;

// Answered from the rows loaded by the constructor, without a query.
int TkxManageModuleParam::ReadInteger(const QString& name, int def) const { return m_vars->ReadInteger(name, def); }

QString TkxManageModuleParam::ReadString(const QString& name, const QString& def) const
{
    return m_vars->ReadString(name, def);
}
