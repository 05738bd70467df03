// The tariff prices of a product for a delivery-note line ("Tarifas
// Producto"): every tariff row of the product whose code is the link's
// value, by tariff, whatever its dates, unit or currency; read-only. Enter,
// a double click or "  OK  " on a row hands back its price
// (PrecioElegido) with the modal result OK; with no rows the window closes
// without one.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/windows/kxModulGrid.h"

class TkxConnection;

namespace products {
class TdcProductosTarifas;
}

namespace sales {

class TqzVE302I : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void OpenRecord() override;

    Money PrecioElegido;
    products::TdcProductosTarifas* dcTarifas = nullptr;

private:
    TkxConnection* m_conexion = nullptr;
};

} // namespace sales
