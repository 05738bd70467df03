#include "framework/data/kxDCForms.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"

#include <QDateTime>
#include <mutex>

namespace {

const QString kCopyProcedure = QStringLiteral("UsuarioCopiarParamsModelo");

Variant Now() { return Variant(QDateTime::currentDateTime()); }

TkxDCFormStore::Design DesignOf(const TkxQuery& q)
{
    TkxDCFormStore::Design d;
    d.ID = q.FieldByName(QStringLiteral("ID"))->AsString();
    d.Name = q.FieldByName(QStringLiteral("Name"))->AsString();
    d.Type = q.FieldByName(QStringLiteral("Type"))->AsInteger();
    d.Description = q.FieldByName(QStringLiteral("Description"))->AsString();
    d.Object = q.FieldByName(QStringLiteral("Object"))->AsString();
    return d;
}

QList<TkxDCFormStore::Design> ReadDesigns(TkxConnection* conn, const QString& where,
                                          const QList<std::pair<QString, Variant>>& values, const QString& order)
{
    TkxQuery q;
    q.SetConnection(conn);
    q.SetSQLText(QStringLiteral("SELECT ID, Name, Type, Description, Object FROM _Modules") + where + order);
    for (const auto& [name, v] : values) q.ParamByName(name).SetValue(v);
    q.Open();
    QList<TkxDCFormStore::Design> out;
    for (q.First(); !q.Eof(); q.Next()) out << DesignOf(q);
    return out;
}

// The procedure: copies the rows of (origin company, user, class) that the
// destination does not hold yet (variable names compared ignoring case).
void CopyModelUserParams(TkxConnection& conn, TkxParams& params)
{
    auto value = [&](const char* name) { return params.ParamByName(QString::fromLatin1(name)).Value(); };
    TkxDBCommand cmd;
    cmd.SetConnection(&conn);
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

TkxDCFormStore::TkxDCFormStore(TkxConnection* connection, QObject* owner) : QObject(owner), m_connection(connection) {}

bool TkxDCFormStore::WriteDesign(const QString& id, const QString& name, const QString& object, int type)
{
    m_lastError.clear();
    try {
        Design existing;
        TkxDBCommand cmd;
        cmd.SetConnection(m_connection);
        if (ReadDesign(id, name, type, existing)) {
            cmd.SetCommandText(QStringLiteral("UPDATE _Modules SET Object = :Object, Modified = :Modified "
                                              "WHERE ID = :ID AND Name = :Name AND Type = :Type"));
        } else {
            cmd.SetCommandText(QStringLiteral("INSERT INTO _Modules (Object, Modified, ID, Name, Type, Created) "
                                              "VALUES (:Object, :Modified, :ID, :Name, :Type, :Created)"));
            cmd.ParamByName(QStringLiteral("Created")).SetValue(Now());
        }
        cmd.ParamByName(QStringLiteral("Object")).SetValue(object);
        cmd.ParamByName(QStringLiteral("Modified")).SetValue(Now());
        cmd.ParamByName(QStringLiteral("ID")).SetValue(id);
        cmd.ParamByName(QStringLiteral("Name")).SetValue(name);
        cmd.ParamByName(QStringLiteral("Type")).SetValue(type);
        cmd.Execute();
        return true;
    } catch (const std::exception& e) {
        m_lastError = QString::fromUtf8(e.what());
        if (m_lastError.isEmpty()) m_lastError = QStringLiteral("Error desconocido");
        return false;
    }
}

bool TkxDCFormStore::ReadDesign(const QString& id, const QString& name, int type, Design& design) const
{
    const auto rows = ReadDesigns(m_connection, QStringLiteral(" WHERE ID = :ID AND Name = :Name AND Type = :Type"),
                                  {{QStringLiteral("ID"), id}, {QStringLiteral("Name"), name}, {QStringLiteral("Type"), type}},
                                  QString());
    if (rows.isEmpty()) return false;
    design = rows.first();
    return true;
}

QList<TkxDCFormStore::Design> TkxDCFormStore::Designs(const QString& id, int type) const
{
    return ReadDesigns(m_connection, QStringLiteral(" WHERE ID = :ID AND Type = :Type"),
                       {{QStringLiteral("ID"), id}, {QStringLiteral("Type"), type}}, QStringLiteral(" ORDER BY Name"));
}

QList<TkxDCFormStore::Design> TkxDCFormStore::AllDesigns() const
{
    return ReadDesigns(m_connection, QString(), {}, QString());
}

// ------------------------------------------------------------ TdcFormsUser

TdcFormsUser::TdcFormsUser(TkxConnection* connection, QObject* owner) : QObject(owner), m_connection(connection) {}

void TdcFormsUser::Select(const QString& classId, int usr) { SelectForCompany(CurrentCompany(), classId, usr); }

void TdcFormsUser::SelectForCompany(int company, const QString& classId, int usr)
{
    m_company = company;
    m_classId = classId;
    m_usr = usr;
    m_rows.clear();
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQLText(QStringLiteral("SELECT VarName, V_String, V_Integer, V_Object FROM _ModulesUser "
                                "WHERE Empresa = :Empresa AND ID = :ID AND Usr = :Usr"));
    q.ParamByName(QStringLiteral("Empresa")).SetValue(company);
    q.ParamByName(QStringLiteral("ID")).SetValue(classId);
    q.ParamByName(QStringLiteral("Usr")).SetValue(usr);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        m_rows << Row{q.Fields()[0]->AsString(), q.Fields()[1]->Value(), q.Fields()[2]->Value(), q.Fields()[3]->Value()};
}

const TdcFormsUser::Row* TdcFormsUser::Locate(const QString& varName) const
{
    for (const Row& r : m_rows)
        if (r.VarName.compare(varName, Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

QString TdcFormsUser::ReadString(const QString& name, const QString& def) const
{
    const Row* r = Locate(name);
    return r ? r->V_String.ToString() : def;
}

int TdcFormsUser::ReadInteger(const QString& name, int def) const
{
    const Row* r = Locate(name);
    if (!r) return def;
    try {
        return r->V_Integer.IsEmpty() ? 0 : r->V_Integer.ToInt();
    } catch (const std::exception&) {
        return def;
    }
}

bool TdcFormsUser::ReadBool(const QString& name, bool def) const { return ReadInteger(name, def ? 1 : 0) != 0; }

QString TdcFormsUser::ReadMemo(const QString& name, const QString& def) const
{
    const Row* r = Locate(name);
    return r ? r->V_Object.ToString() : def;
}

bool TdcFormsUser::WriteString(const QString& name, const QString& value, bool compareFirst)
{
    const Row* r = Locate(name);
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

bool TdcFormsUser::Write(const QString& name, const QString& column, const Variant& value)
{
    // column is one of the three value columns named by the callers above.
    const Row* found = Locate(name);
    try {
        TkxDBCommand cmd;
        cmd.SetConnection(m_connection);
        if (found) {
            cmd.SetCommandText(QStringLiteral("UPDATE _ModulesUser SET %1 = :Value, Modified = :Modified "
                                              "WHERE Empresa = :Empresa AND ID = :ID AND Usr = :Usr AND VarName = :VarName")
                                   .arg(column));
        } else {
            cmd.SetCommandText(QStringLiteral("INSERT INTO _ModulesUser (%1, Modified, Empresa, ID, Usr, VarName, Created) "
                                              "VALUES (:Value, :Modified, :Empresa, :ID, :Usr, :VarName, :Created)")
                                   .arg(column));
            cmd.ParamByName(QStringLiteral("Created")).SetValue(Now());
        }
        cmd.ParamByName(QStringLiteral("Value")).SetValue(value);
        cmd.ParamByName(QStringLiteral("Modified")).SetValue(Now());
        cmd.ParamByName(QStringLiteral("Empresa")).SetValue(m_company);
        cmd.ParamByName(QStringLiteral("ID")).SetValue(m_classId);
        cmd.ParamByName(QStringLiteral("Usr")).SetValue(m_usr);
        cmd.ParamByName(QStringLiteral("VarName")).SetValue(found ? found->VarName : name);
        cmd.Execute();
    } catch (const std::exception&) {
        return false;
    }
    Row* row = const_cast<Row*>(found);
    if (!row) {
        m_rows << Row{name, {}, {}, {}};
        row = &m_rows.last();
    }
    if (column == QLatin1String("V_String")) row->V_String = value;
    else if (column == QLatin1String("V_Integer")) row->V_Integer = value;
    else row->V_Object = value;
    return true;
}

// ------------------------------------------------------------ component variables

bool TdcFormsUser::ReadObject(const QString& name, QObject* component) const
{
    const Row* r = Locate(name);
    if (!component || !r || r->V_Object.IsEmpty()) return false;
    const QString text = r->V_Object.ToString();
    if (text.isEmpty()) return false;
    // A text may fail half-way through; the component then gets back what
    // it held before reading.
    QString before;
    try {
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
    return WriteMemo(name, text, true);
}

// ------------------------------------------------------------ connection

std::unique_ptr<TkxConnection> CreateFormsConnection(QObject* owner)
{
    auto conn = std::make_unique<TkxConnection>(owner);
    conn->SetDatabase(DBDatabaseName());
    return conn;
}

// ------------------------------------------------------------ the copy procedure

void RegisterFormsProcedures()
{
    static std::once_flag once;
    std::call_once(once, [] { TkxDBStoredProc::Register(kCopyProcedure, CopyModelUserParams); });
}

TspUsuarioCopiarParamsModelo::TspUsuarioCopiarParamsModelo(TkxConnection* connection, QObject* owner)
    : QObject(owner), m_connection(connection)
{
}

TspUsuarioCopiarParamsModelo::~TspUsuarioCopiarParamsModelo() = default;

bool TspUsuarioCopiarParamsModelo::Execute()
{
    try {
        RegisterFormsProcedures();
        if (!m_connection) {
            m_own = CreateFormsConnection();
            m_own->Open();
            m_connection = m_own.get();
        }
        TkxDBStoredProc proc;
        proc.SetConnection(m_connection);
        proc.SetProcedureName(kCopyProcedure);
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
    if (!connection) {
        m_own = CreateFormsConnection();
        m_own->Open();
        connection = m_own.get();
    }
    m_vars = std::make_unique<TdcFormsUser>(connection);
    m_vars->Select(className, -1);
}

TkxManageModuleParam::~TkxManageModuleParam() = default;

int TkxManageModuleParam::ReadInteger(const QString& name, int def) const { return m_vars->ReadInteger(name, def); }

QString TkxManageModuleParam::ReadString(const QString& name, const QString& def) const
{
    return m_vars->ReadString(name, def);
}
