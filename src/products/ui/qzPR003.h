// The units of measure of a product (module code PR003) with how much of
// the base unit or how many units each holds, its barcode and how many fit
// a pallet. Twelve characters typed as a barcode offer the EAN-13 check
// digit; a barcode that is no valid EAN-13 is kept only when the user
// accepts it.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace products {

class TdcProductosUnidadesMed;

class TqzPR003 : public TqzProductoDetalle {
public:
    using TqzProductoDetalle::TqzProductoDetalle;
    void mfOnCreate() override;

    TdcProductosUnidadesMed* dcUnidades = nullptr;

protected:
    void LoadRows(const QString& codigo) override;
};

} // namespace products
