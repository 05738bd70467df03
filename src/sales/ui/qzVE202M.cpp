/*
 * Ties the memo window to quote and order lines; a caller of another class, or none, gives null.
 */
#include "sales/ui/qzVE202M.h"

#include "sales/dmDocumentosVentas.h"

namespace sales {

TdcLineaVentas* TqzVE202M::LineasDelVinculo(QObject* caller) const { return dynamic_cast<TdcDocumentosVentasLin*>(caller); }

} // namespace sales
