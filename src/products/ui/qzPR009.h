// The quantity prices and discounts of a product (PR009 "Precios/Dtos. por
// Cantidad"): its rows from a minimum quantity, in a grid that follows the
// product (qzProductoDetalle.h). Only a user with the right to change
// prices changes them.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace products {

class TdcProductosDtosVenta;

class TqzPR009 : public TqzProductoDetalle {
    Q_OBJECT
public:
    using TqzProductoDetalle::TqzProductoDetalle;
    void mfOnCreate() override;

    TdcProductosDtosVenta* dcDtosVenta = nullptr;

protected:
    bool SoloLectura() const override;
};

} // namespace products
