/*
 * Sets up the common invoice grid for commission rows, reading them through ConexionPropia even
 * when the invoice is the caller's, so the two may then sit on different connections.
 */
#include "sales/ui/qzVE404.h"

#include "framework/data/kxDBComponent.h"
#include "sales/dmFacturasVentas.h"

namespace sales {

void TqzVE404::mfOnCreate()
{
    PrepararFactura();
    dcComisiones = CreateDataComponent<TdcFacturasVentasComi>(this, ConexionPropia());
    PrepararLectura(dcComisiones, QStringLiteral("Comisiones Factura"), QStringLiteral("Vendedor;Base;PorcComision;ImporteComision;"),
                    [this] { SelectComisiones(); });
}

void TqzVE404::SelectComisiones() { SelectPorNumero(dcComisiones, QStringLiteral("Linea")); }

} // namespace sales
