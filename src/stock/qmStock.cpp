#include "stock/qmStock.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "stock/stockSchema.h"

namespace stock {

namespace {

TkxQuery* MakeQuery(QObject* owner, TkxConnection* connection, const QStringList& lines)
{
    auto* query = new TkxQuery(owner);
    query->SetConnection(connection ? connection : MainConnection());
    query->SetSQL(lines);
    return query;
}

bool Blank(const QString& code) { return code.trimmed().isEmpty(); }

} // namespace

// ------------------------------------------------------------ TqzGetStock

TqzGetStock::TqzGetStock(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {QStringLiteral("SELECT ") + kStockSum + QStringLiteral(" AS Stock"),
                         QStringLiteral("FROM VistaProductosStocks"), QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND"),
                         QStringLiteral("\t    Producto = :PARAM_PRODUCTO AND Almacen = :PARAM_ALMACEN")}))
{
}

TqzGetStock::~TqzGetStock() = default;

Money TqzGetStock::Execute(int empresa, const QString& producto, const QString& almacen)
{
    if (Blank(producto)) return {};
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    m_query->ParamByName(QStringLiteral("PARAM_ALMACEN")).SetAsString(almacen);
    RerunQuery(*m_query);
    // Every row counts (one at most); a NULL sum is 0.
    Money stock;
    for (m_query->First(); !m_query->Eof(); m_query->Next()) stock += m_query->Fields()[0]->AsCurrency();
    return stock;
}

// ------------------------------------------------------------ TqzExisteProducto

TqzExisteProducto::TqzExisteProducto(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {QStringLiteral("SELECT Codigo"), QStringLiteral("FROM"), QStringLiteral("    Productos"),
                         QStringLiteral("WHERE"), QStringLiteral("    ("),
                         QStringLiteral("\t    Empresa = :PARAM_EMPRESA AND"),
                         QStringLiteral("     \tCodigo = :PARAM_PRODUCTO"), QStringLiteral("    )")}))
{
}

TqzExisteProducto::~TqzExisteProducto() = default;

bool TqzExisteProducto::Execute(const QString& producto)
{
    if (Blank(producto)) return false;
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    RerunQuery(*m_query);
    return !m_query->IsEmpty();
}

// ------------------------------------------------------------ TqzTieneMovimientos

TqzTieneMovimientos::TqzTieneMovimientos(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {QStringLiteral("SELECT Count(*)"), QStringLiteral("From Movimientos"),
                         QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Producto = :PARAM_PRODUCTO")}))
{
}

TqzTieneMovimientos::~TqzTieneMovimientos() = default;

bool TqzTieneMovimientos::Execute(int empresa, const QString& producto)
{
    if (Blank(producto)) return false;
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    RerunQuery(*m_query);
    return !m_query->IsEmpty() && m_query->Fields()[0]->AsInteger() != 0;
}

// ------------------------------------------------------------ TqzGetFechaProduccionLote

namespace {

// Movimientos.Tipo of an entry and Origen of production.
constexpr int kTipoEntrada = 0;
constexpr int kOrigenProduccion = 3;

} // namespace

TqzGetFechaProduccionLote::TqzGetFechaProduccionLote(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(MakeQuery(this, connection,
                        {QStringLiteral("SELECT Fecha"), QStringLiteral("FROM Movimientos"),
                         QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Producto = :PARAM_PRODUCTO AND NumeroSerie = :PARAM_LOTE AND"),
                         QStringLiteral("\t    FechaCaducidad = :PARAM_CADUCIDAD AND Tipo = :PARAM_TIPO AND Origen = :PARAM_ORIGEN"),
                         QStringLiteral("ORDER BY Fecha")}))
{
}

TqzGetFechaProduccionLote::~TqzGetFechaProduccionLote() = default;

QDateTime TqzGetFechaProduccionLote::Execute(const QString& producto, const QDateTime& caducidad, const QString& lote)
{
    if (Blank(producto) || Blank(lote)) return {};
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    m_query->ParamByName(QStringLiteral("PARAM_LOTE")).SetAsString(lote);
    m_query->ParamByName(QStringLiteral("PARAM_CADUCIDAD")).SetValue(Variant(caducidad));
    m_query->ParamByName(QStringLiteral("PARAM_TIPO")).SetAsInteger(kTipoEntrada);
    m_query->ParamByName(QStringLiteral("PARAM_ORIGEN")).SetAsInteger(kOrigenProduccion);
    RerunQuery(*m_query);
    if (m_query->IsEmpty() || m_query->Fields()[0]->IsNull()) return {};
    return m_query->Fields()[0]->AsDateTime();
}

// ------------------------------------------------------------ TqzBuscarPorEAN

namespace {

TkxQuery* BarcodeQuery(QObject* owner, TkxConnection* connection, const QString& columns, const QString& table,
                       const QString& barcode)
{
    return MakeQuery(owner, connection,
                     {QStringLiteral("SELECT ") + columns, QStringLiteral("FROM ") + table,
                      QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND ") + barcode + QStringLiteral(" = :PARAM_CODIGO"),
                      QStringLiteral("ORDER BY 1")});
}

bool RunBarcode(TkxQuery& query, const QString& codigo)
{
    query.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    query.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsString(codigo);
    RerunQuery(query);
    return !query.IsEmpty();
}

} // namespace

TqzBuscarPorEAN::TqzBuscarPorEAN(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_productos(BarcodeQuery(this, connection, QStringLiteral("Codigo"), QStringLiteral("Productos"),
                               QStringLiteral("CodBarras"))),
      m_unidades(BarcodeQuery(this, connection, QStringLiteral("Producto, UnidadMedida"),
                              QStringLiteral("ProductosUnidadesMed"), QStringLiteral("EAN"))),
      m_variantes(BarcodeQuery(this, connection, QStringLiteral("CodProducto, ClaveVariante"),
                               QStringLiteral("ProductosVariantesPrecios"), QStringLiteral("CodBarras")))
{
}

TqzBuscarPorEAN::~TqzBuscarPorEAN() = default;

bool TqzBuscarPorEAN::Buscar(const QString& codigo)
{
    m_producto.clear();
    m_unidad.clear();
    m_variante.clear();
    const QString code = codigo.trimmed();
    if (code.isEmpty()) return false;
    if (RunBarcode(*m_productos, code)) {
        m_producto = m_productos->Fields()[0]->AsString();
        return true;
    }
    if (RunBarcode(*m_unidades, code)) {
        m_producto = m_unidades->Fields()[0]->AsString();
        m_unidad = m_unidades->Fields()[1]->AsString();
        return true;
    }
    if (RunBarcode(*m_variantes, code)) {
        m_producto = m_variantes->Fields()[0]->AsString();
        m_variante = m_variantes->Fields()[1]->AsString();
        return true;
    }
    return false;
}

} // namespace stock
