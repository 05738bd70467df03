// "Efectos Proveedor" (PV002T, from the supplier card's menu): the pending
// bills to pay of one supplier, read only, by due date. Opening a bill
// (double click) shows it in the payables window (CA401).
#pragma once

#include "purchases/ui/qzProveedoresDetalle.h"

namespace portfolio {
class TdcEfectos;
}

namespace purchases {

class TqzPV002T : public TqzProveedorDetalleGrid {
    Q_OBJECT
public:
    using TqzProveedorDetalleGrid::TqzProveedorDetalleGrid;
    void mfOnCreate() override;
    void LoadRows() override;
    void OpenRecord() override;
    void GridDblClick() override { OpenRecord(); }

    portfolio::TdcEfectos* dcEfectos = nullptr;
};

} // namespace purchases
