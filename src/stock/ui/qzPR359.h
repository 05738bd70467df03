// "Entrada Coste Lotes" (PR359, Producción › Informes): the unit cost of
// each batch of a product typed by hand. Above, the selection that is never
// saved ("Producto", looked up in the product search and checked against
// the master; "Solo Activos", on when the window opens); docked below, the
// editable grid "Lotes" (TqzPR359A) of the product's costs. The rules are
// TpcCostesLotes's; Refresh selects anew; the window asks nothing when it
// closes.
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "stock/ui/qzLotesProducto.h"

namespace stock {

class TpcCostesLotes;

class TqzPR359 : public TqzLotesProductoBase {
    Q_OBJECT
public:
    using TqzLotesProductoBase::TqzLotesProductoBase;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void PrepareShow() override;

    TpcCostesLotes* Costes = nullptr;

protected:
    TSeleccionLotesProducto& Seleccion() const override;
};

// The batch costs of the product of the window it is docked in: a new row
// takes the product; the navigation commands move that window's selection.
class TqzPR359A : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

private:
    TpcCostesLotes* m_costes = nullptr;
};

} // namespace stock
