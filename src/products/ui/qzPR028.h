// "Alérgenos Producto" (PR028): the allergens of a product; a code that
// the allergens master (Alergenos) does not hold is refused with its
// not-found error.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace masters {
class TdcAlergenos;
}

namespace products {

class TdcProductosAlergenos;

class TqzPR028 : public TqzProductoGrid {
    Q_OBJECT
public:
    using TqzProductoGrid::TqzProductoGrid;
    void mfOnCreate() override;
    TdcProductosAlergenos* dcAlergenos = nullptr;
    masters::TdcAlergenos* dcMaestro = nullptr;
};

} // namespace products
