// "Fases Fabricación" (PR027): the manufacturing phases of a product, in
// their order. A product without phases gets the four usual ones
// (preparation, making, packing, storing) when the window shows it. Before
// a phase is inserted, edited or deleted the product is posted again (its
// own rules run), the phases not read again meanwhile.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace products {

class TdcProductosFasesFabricacion;

class TqzPR027 : public TqzProductoGrid {
    Q_OBJECT
public:
    using TqzProductoGrid::TqzProductoGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcProductosFasesFabricacion* dcFases = nullptr;

protected:
    void LoadRows(const QString& codigo) override;

private:
    void RepostProducto();
    bool m_seeding = false;
};

} // namespace products
