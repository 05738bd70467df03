// "Detalle Stock Pdt. Servir" (PR002P): the lines of the product's sales
// orders whose header is in state 0, of every warehouse or the one its
// opener gives ([product, warehouse]), a list report on the pending-order
// base of the stock detail lists; a row drills into its order (TqzVE202).
#pragma once

#include "products/ui/qzDetalleStock.h"

namespace sales {

class TqzPR002P : public products::TqzDetalleStock {
    Q_OBJECT
public:
    using products::TqzDetalleStock::TqzDetalleStock;
    void mfOnCreate() override;
    products::TqrDetallePedidos* report = nullptr;
};

} // namespace sales
