// The commission table (menu Ventas > Vendedores > Tabla Comisiones): the
// % of each commission group for each product category, by category and
// group. Before a row is posted, a factor of 0 is warned about (the direct
// one first); the row is posted all the same.
#pragma once

#include "sales/ui/qzVendedoresGrid.h"

namespace sales {

class TdcComisiones;

class TqzVE903 : public TqzVendedoresGrid {
public:
    using TqzVendedoresGrid::TqzVendedoresGrid;
    void mfOnCreate() override;
    TdcComisiones* dcComisiones = nullptr;
};

} // namespace sales
