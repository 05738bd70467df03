// The products of a promotion (code VE083, "Productos en Promoción"): see
// qzVE082.h. A pending change of the promotion itself is posted before a
// product row is inserted or posted.
#pragma once

#include "sales/ui/qzVE082.h"

namespace sales {

class TdcPromocionesProductos;

class TqzVE083 : public TqzPromocionGrid {
public:
    using TqzPromocionGrid::TqzPromocionGrid;
    void mfOnCreate() override;
    // The products picked in the product search, added.
    void AgregarProductos();

    TdcPromocionesProductos* dcProductos = nullptr;

protected:
    void LoadRows(const QString& codigo) override;
};

} // namespace sales
