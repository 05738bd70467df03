// "Traducciones Producto" (PR018): the name of a product in other
// languages, by language.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace products {

class TdcProductosTraducciones;

class TqzPR018 : public TqzProductoGrid {
    Q_OBJECT
public:
    using TqzProductoGrid::TqzProductoGrid;
    void mfOnCreate() override;
    TdcProductosTraducciones* dcTraducciones = nullptr;

protected:
    void LoadRows(const QString& codigo) override;
};

} // namespace products
