// The special tariffs of a product (module code PR006, "Tarifas
// Especiales"), on the window's own connection. A new row takes the
// product's rounding, cost base and margin; a change of the margin, the
// base or the rounding recomputes the row's price, a typed price its margin
// and then asks when the product's net (or last) cost is above it. Before a
// row is inserted, edited or deleted the product is posted again so that
// its own calculations run first; a row whose price is 0 is posted after a
// warning. Changing anything needs the products permission and the right
// to change prices.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace products {

class TdcProductosTarifas;

// The warning of a row posted with no price: the field's label and
// " es cero. ".
QString AvisoPrecioCero(const TField* precio);

class TqzPR006 : public TqzProductoDetalle {
public:
    using TqzProductoDetalle::TqzProductoDetalle;
    void mfOnCreate() override;

    TdcProductosTarifas* dcTarifas = nullptr;

protected:
    void LoadRows(const QString& codigo) override;
    void NuevoDetalle() override;

private:
    void RepostProducto();
    void RecalcularPrecio();

    bool m_reposting = false;
    bool m_recalculando = false;
};

} // namespace products
