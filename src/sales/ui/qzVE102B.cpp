/*
 * Supplies what the shared print window needs for quotes: the number of copies, read from the
 * sales options at each call, and a new quote report with the window as owner.
 */
#include "sales/ui/qzVE102B.h"

#include "sales/salesOptions.h"
#include "sales/ui/qrDocumentosVentas.h"

namespace sales {

int TqzVE102B::CopiasDocumento() const { return SalesOptions().CopiasPresupuestosVentas; }

TqrDocumentosVentas* TqzVE102B::CrearInforme() { return new TqrPresupuestosVentas(this, Connection()); }

} // namespace sales
