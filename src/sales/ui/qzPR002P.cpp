/*
 * Describes the sales side of pending orders (tables, state, drill-down window, component
 * factories) and passes it to the shared report builder.
 */
#include "sales/ui/qzPR002P.h"

#include "framework/data/kxClass.h"
#include "sales/dmDocumentosVentas.h"

namespace sales {

void TqzPR002P::mfOnCreate()
{
    m_tabla = QStringLiteral("DocumentosVentasLin");
    products::TqrDetallePedidos::TLado lado;
    lado.TablaCab = QStringLiteral("DocumentosVentasCab");
    lado.TablaLin = m_tabla;
    lado.Estado = QStringLiteral("0");
    lado.Ventana = QStringLiteral("TqzVE202");
    // The factories capture nothing, so they stay valid once lado is gone; components are made
    // when they are called.
    lado.Cabecera = [](QObject* owner, TkxConnection* c) { return CreateDataComponent<TdcDocumentosVentasCab>(owner, c); };
    lado.Lineas = [](QObject* owner, TkxConnection* c) { return CreateDataComponent<TdcDocumentosVentasLin>(owner, c); };
    report = products::PrepararDetallePedidos(this, QStringLiteral("Detalle Stock Pdt. Servir"), lado);
}

} // namespace sales
