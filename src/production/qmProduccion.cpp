/*
 * Works out what launched orders will still take from and add to stock for one product in one
 * warehouse. The constructor prepares two queries that differ only in their view and columns.
 * Execute binds the same three values to both, reruns them and reduces the first row of each to
 * one amount. The amounts stay in the object until the next Execute, so callers run it before
 * reading the two getters.
 */
#include "production/qmProduccion.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxFields.h"

namespace production {

namespace {

TkxQuery* Consulta(QObject* owner, TkxConnection* connection, const QString& columnas, const QString& vista)
{
    auto* query = new TkxQuery(owner);
    query->SetConnection(connection ? connection : MainConnection());
    query->SetSQL({QStringLiteral("SELECT ") + columnas, QStringLiteral("FROM   ") + vista,
                   QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Producto = :PARAM_PRODUCTO AND Almacen = :PARAM_ALMACEN")});
    return query;
}

// The first row's first column less the others; 0 without rows or when
// negative.
Money Pendiente(TkxQuery& query, int empresa, const QString& producto, const QString& almacen)
{
    query.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    query.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    query.ParamByName(QStringLiteral("PARAM_ALMACEN")).SetAsString(almacen);
    RerunQuery(query);
    if (query.IsEmpty()) return {};
    // The needed quantity must be the first column selected, as every later one is subtracted from
    // it. Needed 100, produced 60 and rejected 5 give 35; with 98 produced the result would be -3
    // and becomes 0.
    Money resto = query.Fields()[0]->AsCurrency();
    for (int i = 1; i < query.Fields().size(); ++i) resto -= query.Fields()[i]->AsCurrency();
    return resto < Money() ? Money() : resto;
}

} // namespace

TqzGetStockProduccion::TqzGetStockProduccion(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_salida(Consulta(this, connection, QStringLiteral("CantNecesaria, CantConsumida"), QStringLiteral("VistaProductosOPLanzadasConsumo"))),
      m_entrada(Consulta(this, connection, QStringLiteral("CantNecesaria, CantProducida, CantRechazo"),
                         QStringLiteral("VistaProductosOPLanzadasEntrada")))
{
}

void TqzGetStockProduccion::Execute(int empresa, const QString& producto, const QString& almacen)
{
    // Cleared before the blank test, so a call that returns early does not leave the figures of
    // the previous product.
    m_pdteSalida = m_pdteEntrada = Money();
    if (producto.trimmed().isEmpty() || almacen.trimmed().isEmpty()) return;
    m_pdteSalida = Pendiente(*m_salida, empresa, producto, almacen);
    m_pdteEntrada = Pendiente(*m_entrada, empresa, producto, almacen);
}

} // namespace production
