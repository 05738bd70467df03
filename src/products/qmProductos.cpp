#include "products/qmProductos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "products/kxPrecios.h"

namespace products {

namespace {

// The lines from "FROM" on, shared by both readers.
const QStringList kFromProduct = {
    QStringLiteral("FROM"),
    QStringLiteral("    Productos"),
    QStringLiteral("WHERE"),
    QStringLiteral("    ("),
    QStringLiteral("\t    Empresa = :PARAM_EMPRESA AND"),
    QStringLiteral("     \tCodigo = :PARAM_PRODUCTO"),
    QStringLiteral("    )"),
};

// Sets the company and the product and runs the query. True when a row
// came back.
bool RunForProduct(TkxQuery& query, const QString& producto)
{
    if (producto.trimmed().isEmpty()) return false;
    query.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    query.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    query.Close();
    query.Open();
    return !query.IsEmpty();
}

QString Text(const TkxQuery& query, const char* name) { return query.FieldByName(QString::fromLatin1(name))->AsString(); }
Money Amount(const TkxQuery& query, const char* name) { return query.FieldByName(QString::fromLatin1(name))->AsCurrency(); }

} // namespace

// ------------------------------------------------------------ TqzGetNombreProducto

TqzGetNombreProducto::TqzGetNombreProducto(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    if (connection) m_query->SetConnection(connection);
    m_query->SetSQL(QStringList{QStringLiteral("SELECT Nombre, Atributo1, Atributo2, Atributo3, Atributo4")} + kFromProduct);
}

TqzGetNombreProducto::~TqzGetNombreProducto() = default;

bool TqzGetNombreProducto::Execute(const QString& producto)
{
    m_nombre.clear();
    for (QString& a : m_atributos) a.clear();
    if (!RunForProduct(*m_query, producto)) return false;
    m_nombre = Text(*m_query, "Nombre");
    for (int n = 1; n <= 4; ++n) m_atributos[n - 1] = m_query->FieldByName(QStringLiteral("Atributo%1").arg(n))->AsString();
    return true;
}

// ------------------------------------------------------------ TqzGetDatosConjunto

TqzGetDatosConjunto::TqzGetDatosConjunto(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    if (connection) m_query->SetConnection(connection);
    m_query->SetSQL(QStringList{QStringLiteral("SELECT Nombre, Atributo1, Atributo2, Atributo3, Atributo4, TCCosteEstandard, "
                                               "TCDto1, TCDto2, TCRecargo1, TCRecargo2, UltimoCoste, TVTarifaVenta, TipoIVA, "
                                               "PesoBruto, PesoNeto, Volumen"),
                                QStringLiteral("   , DimVariantes")} +
                    kFromProduct);
}

TqzGetDatosConjunto::~TqzGetDatosConjunto() = default;

bool TqzGetDatosConjunto::Execute(const QString& producto)
{
    m_nombre.clear();
    m_tipoIVA.clear();
    for (QString& a : m_atributos) a.clear();
    m_dimVariantes = 0;
    m_costeNeto = m_ultimoCoste = m_tarifaVenta = Money();
    m_pesoBruto = m_pesoNeto = m_volumen = 0;
    if (!RunForProduct(*m_query, producto)) return false;
    const TkxQuery& q = *m_query;
    m_nombre = Text(q, "Nombre");
    m_dimVariantes = q.FieldByName(QStringLiteral("DimVariantes"))->AsInteger();
    if (m_dimVariantes == 0)
        for (int n = 1; n <= 4; ++n) m_atributos[n - 1] = q.FieldByName(QStringLiteral("Atributo%1").arg(n))->AsString();
    m_costeNeto = ApplyDescuentos({Amount(q, "TCDto1"), Amount(q, "TCDto2")}, Amount(q, "TCCosteEstandard")) +
                  Amount(q, "TCRecargo1") + Amount(q, "TCRecargo2");
    m_ultimoCoste = Amount(q, "UltimoCoste");
    m_tarifaVenta = Amount(q, "TVTarifaVenta");
    m_tipoIVA = Text(q, "TipoIVA");
    m_pesoBruto = q.FieldByName(QStringLiteral("PesoBruto"))->AsFloat();
    m_pesoNeto = q.FieldByName(QStringLiteral("PesoNeto"))->AsFloat();
    m_volumen = q.FieldByName(QStringLiteral("Volumen"))->AsFloat();
    return true;
}

} // namespace products
