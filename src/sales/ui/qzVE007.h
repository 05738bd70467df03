// "Precios/Descuentos por Producto" (VE007): a customer's special prices
// and discounts by product, read only for a user who may not change
// prices. The product's pop-up "Ficha" opens its card (PR002). Opened in
// selection mode (link input kind "SELECT") by the delivery notes, opening
// a row gives back its customer reference upper-cased and closes with OK.
#pragma once

#include "sales/ui/qzClientesDetalle.h"

namespace sales {

class TdcClientesPrecios;

class TqzVE007 : public TqzClienteDetalleGrid {
    Q_OBJECT
public:
    using TqzClienteDetalleGrid::TqzClienteDetalleGrid;
    void mfOnCreate() override;
    void LoadRows() override;
    void OpenRecord() override;
    void GridDblClick() override;
    // "Ficha": the product's card.
    void FichaProducto();

    TdcClientesPrecios* dcPrecios = nullptr;
    QAction* actFicha = nullptr;
};

} // namespace sales
