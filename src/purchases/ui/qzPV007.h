// "Tarifas Productos" (PV007): a supplier's prices by product, with the
// products' names. A new row and every row put in edit take today's date
// in FechaActualizacion (a cancel keeps the old one).
#pragma once

#include "purchases/ui/qzProveedoresDetalle.h"

namespace products {
class TdcProductosProveedores;
}

namespace purchases {

class TqzPV007 : public TqzProveedorDetalleGrid {
    Q_OBJECT
public:
    using TqzProveedorDetalleGrid::TqzProveedorDetalleGrid;
    void mfOnCreate() override;

    products::TdcProductosProveedores* dcPrecios = nullptr;
};

} // namespace purchases
