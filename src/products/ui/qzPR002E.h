// "Estadísticas Producto ": the units of a product sold per month this year
// and last year (from the sales delivery notes) with their totals, and the
// dates of its last movement, purchase and sale; zeros and empty dates when
// there are none. Read-only. Opened from the card it shares the card's
// product; opened by class name with a code, it reads its own.
#pragma once

#include "framework/windows/kxUMFData.h"

class TkxMemoryDataComponent;

namespace products {

class TdcProductos;

class TqzPR002E : public TkxMFData {
public:
    using TkxMFData::TkxMFData;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void DataChanged() override;
    void Navigate(int kind) override;

    // The figures of the product shown (read again when its code changes).
    void Llenar();
    TDataSet* ProductosDataSet() const;

    TdcProductos* dcProductos = nullptr;
    TkxMemoryDataComponent* Estadisticas = nullptr;
    TkxMemoryDataComponent* VentasActuales = nullptr;
    TkxMemoryDataComponent* VentasAnteriores = nullptr;

private:
    bool m_propio = false;
    bool m_llenando = false;
    QString m_llenado;
};

} // namespace products
