// The variant price grid ("Variantes"): the prices, discounts, EAN codes
// and references of each variant of a product, saved as each row is
// posted, with "Generar Códigos de Barras" for the variants without a code.
// It needs the right to change prices (and products).
#pragma once

#include "products/ui/qzPR002BaseV.h"

namespace products {

class TqzPR002VT : public TqzPR002BaseV {
public:
    using TqzPR002BaseV::TqzPR002BaseV;
    void mfOnCreate() override;
    void PostPendingChanges() override;
    void CargarVariantes() override;
};

} // namespace products
