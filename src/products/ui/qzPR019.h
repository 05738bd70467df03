// The tariffs of a product's suppliers (PR019 "Tarifas Proveedores"): in a
// grid that follows the product (qzProductoDetalle.h), each supplier with
// his name, reference, standard cost, discounts, delivery time and the date
// the row was last changed, which a new or edited row takes from today.
// Before a supplier row is inserted, edited or deleted the product is
// posted again, so that its own rules run first.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace products {

class TdcProductosProveedores;

class TqzPR019 : public TqzProductoDetalle {
    Q_OBJECT
public:
    using TqzProductoDetalle::TqzProductoDetalle;
    void mfOnCreate() override;

    TdcProductosProveedores* dcProveedores = nullptr;

private:
    void Repost();
    bool m_reposting = false;
};

} // namespace products
