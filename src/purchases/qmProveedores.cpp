#include "purchases/qmProveedores.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtilsCompany.h"

namespace purchases {

namespace {

// The lines from "FROM" on, shared by both queries.
const QStringList kFromSupplier = {
    QStringLiteral("FROM"),
    QStringLiteral("    Proveedores"),
    QStringLiteral("WHERE"),
    QStringLiteral("    ("),
    QStringLiteral("\t    Empresa = :PARAM_EMPRESA AND"),
    QStringLiteral("     \tCodigo = :PARAM_Proveedor"),
    QStringLiteral("    )"),
};

// Sets the company and the supplier and runs the query: an open one again
// (closed and opened once more when that fails), a closed one opened.
// True when a row came back. Supplier codes are numbers: a text that is no
// number names no supplier.
bool RunForSupplier(TkxQuery& query, const QString& supplier)
{
    bool isNumber = false;
    const long long code = supplier.trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        query.Close();
        return false;
    }
    query.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    query.ParamByName(QStringLiteral("PARAM_Proveedor")).SetAsInteger(code);
    RerunQuery(query);
    return !query.IsEmpty();
}

} // namespace

// ------------------------------------------------------------ TqzGetNombreProveedor

TqzGetNombreProveedor::TqzGetNombreProveedor(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    // A query without a connection makes its own.
    if (connection) m_query->SetConnection(connection);
    m_query->SetSQL(QStringList{QStringLiteral("SELECT Nombre")} + kFromSupplier);
}

TqzGetNombreProveedor::~TqzGetNombreProveedor() = default;

bool TqzGetNombreProveedor::Execute(const QString& supplier)
{
    m_nombre.clear();
    if (!RunForSupplier(*m_query, supplier)) return false;
    m_nombre = m_query->FieldByName(QStringLiteral("Nombre"))->AsString();
    return true;
}

// ------------------------------------------------------------ TqzGetFormatoDocumento

TqzGetFormatoDocumento::TqzGetFormatoDocumento(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    m_query->SetConnection(connection ? connection : MainConnection());
    m_query->SetSQL(QStringList{QStringLiteral("SELECT FormatoDocumentos, Email1, Email2, Idioma")} + kFromSupplier);
}

TqzGetFormatoDocumento::~TqzGetFormatoDocumento() = default;

bool TqzGetFormatoDocumento::Execute(int series, const QString& supplier)
{
    m_formato = GetSeriesDocumentFormat(series);
    if (!RunForSupplier(*m_query, supplier)) return false;
    const QString own = m_query->FieldByName(QStringLiteral("FormatoDocumentos"))->AsString();
    if (!own.isEmpty()) m_formato = own;
    m_email1 = m_query->FieldByName(QStringLiteral("Email1"))->AsString().trimmed();
    m_email2 = m_query->FieldByName(QStringLiteral("Email2"))->AsString().trimmed();
    m_idioma = m_query->FieldByName(QStringLiteral("Idioma"))->AsString().trimmed();
    return true;
}

} // namespace purchases
