// "Precios por Operación Taller" (code VE013): a customer's prices of the
// workshop operations, one row per operation type, in a grid over the rows
// of one customer: the caller's customer component when the link hands one
// (shared; a pending change of it is saved before a row is added or saved),
// else one of its own reading the customer the link names. Navigation moves
// the customer. A user without the price-change right, or whose customers
// right is read only, gets the grid read-only; a user limited to his sales
// agent's customers sees no other's prices.
#pragma once

#include "sales/ui/qzClientesDetalle.h"

namespace services {

class TdcOTOperacionesTarifasClientes;

class TqzVE013 : public sales::TqzClienteDetalleGrid {
public:
    using sales::TqzClienteDetalleGrid::TqzClienteDetalleGrid;
    void mfOnCreate() override;

    TdcOTOperacionesTarifasClientes* dcTarifas = nullptr;
};

} // namespace services
