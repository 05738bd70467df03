// "Clasificación Producto Fitosanitario" (PR029): the phytosanitary
// classes of a product; a code that the classes master
// (ClasificacionFitosanitarios) does not hold is refused with its
// not-found error.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace masters {
class TdcClasificacionFitosanitarios;
}

namespace products {

class TdcProductosClasificacionFitosanitarios;

class TqzPR029 : public TqzProductoGrid {
    Q_OBJECT
public:
    using TqzProductoGrid::TqzProductoGrid;
    void mfOnCreate() override;
    TdcProductosClasificacionFitosanitarios* dcClasificaciones = nullptr;
    masters::TdcClasificacionFitosanitarios* dcMaestro = nullptr;
};

} // namespace products
