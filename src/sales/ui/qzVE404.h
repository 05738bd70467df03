// "Comisiones Factura" (VE404): the sales agents' commissions of one issued
// sales invoice, by line, read only; its rows are read on a connection of
// the window's own. The invoice is the caller's component when the invoice
// window opens it (the grid then follows the invoice shown there and the
// window closes with it), else the window's own, read by the link value.
#pragma once

#include "sales/ui/qzVE403.h"

namespace sales {

class TdcFacturasVentasComi;

class TqzVE404 : public TqzFacturaVentasGrid {
    Q_OBJECT
public:
    using TqzFacturaVentasGrid::TqzFacturaVentasGrid;
    void mfOnCreate() override;
    // The invoice's commission rows by Linea.
    void SelectComisiones();

    TdcFacturasVentasComi* dcComisiones = nullptr;
};

} // namespace sales
