// "Producto Imagen" (PR008): the picture of a product kept in the
// database (ProductosImagenes.Imagen), imported, exported, pasted, copied
// or cut. Opened by class name (a window design may dock it).
#pragma once

#include "framework/windows/kxModulImags.h"
#include "products/ui/qzProductoDetalle.h"

namespace products {

class TdcProductosImagenes;

class TqzPR008 : public TkxModuleFormImages {
    Q_OBJECT
public:
    using TkxModuleFormImages::TkxModuleFormImages;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

    TdcProductosImagenes* dcImagenes = nullptr;
    TProductoDeVentana producto;
};

} // namespace products
