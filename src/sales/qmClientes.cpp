/*
 * Reads single rows about a customer or a customer category through one prepared query per object.
 * The base class holds the query; each derived constructor hands it a statement, and each Execute
 * binds the current company and the key, runs the query again and copies out the fields it needs.
 * The company is bound on every run, so an object keeps working after the current company changes.
 * Values kept in members belong to the last Execute, so read them before the next one.
 */
#include "sales/qmClientes.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtilsCompany.h"

namespace sales {

TqzClienteLookup::TqzClienteLookup(QObject* owner, TkxConnection* connection, const QString& sql)
    : QObject(owner), m_query(new TkxQuery(this))
{
    if (connection) m_query->SetConnection(connection);
    m_query->SetSQLText(sql);
}

TqzClienteLookup::~TqzClienteLookup() = default;

// The key is bound as text, as the category lookup needs; the lookups by customer number bind an
// integer themselves. The statement must contain PARAM_EMPRESA besides the key parameter.
bool TqzClienteLookup::Run(const char* parameter, const QString& value)
{
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QString::fromLatin1(parameter)).SetAsString(value);
    RerunQuery(*m_query);
    return !m_query->IsEmpty();
}

QString TqzClienteLookup::Text(const char* name) const { return m_query->FieldByName(QString::fromLatin1(name))->AsString(); }

TqzGetNombreCliente::TqzGetNombreCliente(QObject* owner, TkxConnection* connection)
    : TqzClienteLookup(owner, connection,
                       QStringLiteral("SELECT Nombre FROM Clientes WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_CLIENTE"))
{
}

bool TqzGetNombreCliente::Execute(int cliente)
{
    // Cleared before the query, so that a customer without a row leaves an empty name and not that
    // of the previous call.
    m_nombre.clear();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_CLIENTE")).SetAsInteger(cliente);
    RerunQuery(*m_query);
    if (m_query->IsEmpty()) return false;
    m_nombre = Text("Nombre");
    return true;
}

TqzGetDescripcionCategoriaCliente::TqzGetDescripcionCategoriaCliente(QObject* owner, TkxConnection* connection)
    : TqzClienteLookup(owner, connection,
                       QStringLiteral("SELECT Descripcion FROM ClientesCategorias WHERE Empresa = :PARAM_EMPRESA AND "
                                      "Codigo = :PARAM_CATEGORIA"))
{
}

void TqzGetDescripcionCategoriaCliente::Execute(const QString& categoria, QString& descripcion)
{
    descripcion.clear();
    if (categoria.trimmed().isEmpty()) return;
    if (Run("PARAM_CATEGORIA", categoria)) descripcion = Text("Descripcion");
}

TqzGetFormatoDocumento::TqzGetFormatoDocumento(QObject* owner, TkxConnection* connection)
    : TqzClienteLookup(owner, connection,
                       QStringLiteral("SELECT FormatoDocumentos, CopiasAlb, CopiasFra, Email1, Email2, Idioma FROM Clientes "
                                      "WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_Cliente"))
{
}

bool TqzGetFormatoDocumento::Execute(int serie, int cliente)
{
    // The series' format goes in first: it stands both when the customer has no row, where the
    // method returns false, and when the customer's own format is empty.
    m_formato = GetSeriesDocumentFormat(serie);
    m_copiasFra = 0;
    m_copiasAlb = 0;
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_Cliente")).SetAsInteger(cliente);
    RerunQuery(*m_query);
    if (m_query->IsEmpty()) return false;
    const QString own = Text("FormatoDocumentos");
    if (!own.isEmpty()) m_formato = own;
    m_copiasFra = m_query->FieldByName(QStringLiteral("CopiasFra"))->AsInteger();
    m_copiasAlb = m_query->FieldByName(QStringLiteral("CopiasAlb"))->AsInteger();
    m_email1 = Text("Email1").trimmed();
    m_email2 = Text("Email2").trimmed();
    m_idioma = Text("Idioma").trimmed();
    return true;
}

} // namespace sales
