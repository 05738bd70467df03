/*
 * Reads the delivery-note lines of one supplier and product through a query that is built once and
 * rerun with new values. The constructor fixes the connection, SQL and column types, Execute binds
 * the values and opens the rows, and Fila reads whichever row the shared query stands on, so
 * moving that query changes its answer.
 */
#include "purchases/qzPreciosHistoricosCompra.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxSession.h"

namespace purchases {

TqzPreciosHistoricosCompra::TqzPreciosHistoricosCompra(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    m_query->SetConnection(connection ? connection : MainConnection());
    // The row limit is worded by the connection's dialect, so the connection must be set first.
    // The condition on L.Producto also drops notes without a matching line, despite the LEFT JOIN.
    m_query->SetSQL({QStringLiteral("SELECT C.Numero, C.Fecha, C.NumFactura, L.Producto, L.Cantidad, L.CantAFacturar, L.PrecioCompra,"),
                     QStringLiteral("  L.DtoLinea1, L.DtoLinea2, L.DtoCantidad, L.DtoProveedor"),
                     QStringLiteral("FROM AlbaranesComprasCab C LEFT JOIN AlbaranesComprasLin L ON L.Empresa = C.Empresa AND L.Numero = C.Numero"),
                     QStringLiteral("WHERE C.Empresa = :Empresa AND C.ComProveedor = :Proveedor AND L.Producto = :Producto"),
                     QStringLiteral("ORDER BY C.Fecha DESC, C.Numero DESC, L.Linea") +
                         m_query->Connection()->Dialect().Limit(kPreciosHistoricosCompraFilas)});
    using T = TFieldType;
    // One type for each selected column, in the same order; change both lists together.
    m_query->SetColumnTypes({T::String, T::DateTime, T::String, T::String, T::BCD, T::BCD, T::BCD, T::BCD, T::BCD, T::BCD, T::BCD});
}

TqzPreciosHistoricosCompra::~TqzPreciosHistoricosCompra() = default;

void TqzPreciosHistoricosCompra::Execute(int proveedor, const QString& producto)
{
    m_query->Close();
    m_query->ParamByName(QStringLiteral("Empresa")).SetAsInteger(Session().CurrentCompany);
    m_query->ParamByName(QStringLiteral("Proveedor")).SetAsInteger(proveedor);
    m_query->ParamByName(QStringLiteral("Producto")).SetAsString(producto);
    m_query->Open();
}

TPrecioHistoricoCompra TqzPreciosHistoricosCompra::Fila() const
{
    TPrecioHistoricoCompra r;
    // A closed or empty query gives the default-constructed prices.
    if (!m_query->Active() || m_query->IsEmpty()) return r;
    const auto money = [this](const char* name) { return m_query->FieldByName(QString::fromLatin1(name))->AsCurrency(); };
    r.Precio = money("PrecioCompra");
    r.Dto1 = money("DtoLinea1");
    r.Dto2 = money("DtoLinea2");
    r.DtoCantidad = money("DtoCantidad");
    return r;
}

} // namespace purchases
