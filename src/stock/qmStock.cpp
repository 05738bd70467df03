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

} // namespace stock
