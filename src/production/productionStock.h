// What production gives stock, from its library's registration: the rows
// of stock's views of launched orders (what they still consume and
// produce), the production and supply-order figures of the replenishment
// report, the locations of a batch on production pallets, and the rebuild
// of the production views with its status text. Also production's own
// views: what each order produced (VistaOrdenesProduccionEnt) and consumed
// (VistaOrdenesProduccionCon) per warehouse.
#pragma once

#include "framework/data/kxSchema.h"

namespace production {

const QList<TkxViewDecl>& ProductionViews();
void ContributeToStock();

} // namespace production
