// "Estadísticas Proveedor" (PV002E): one supplier's purchases month by
// month this year ("ComprasActuales") and the last ("ComprasAnteriores"),
// each note's lines at its own exchange rate. Read-only. Opened with the
// caller's supplier component, which it then shares, or on its own
// component with a supplier code as link value (the supplier last shown
// without one). Moving past the first or last supplier beeps and keeps
// the rows. Its controls come from its stored design, which it ships
// (data/designs/PV002E.xml).
#pragma once

#include "framework/windows/kxUMFData.h"

class TkxMemoryDataSet;

namespace purchases {

class TdcProveedores;
class TpcEstadisticasProveedor;

// The design the window ships.
QString DisenoEstadisticasProveedor(TDataSet* proveedores, TDataSet* actuales, TDataSet* anteriores);

class TqzPV002E : public TkxMFData {
public:
    using TkxMFData::TkxMFData;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void DataChanged() override;
    void Navigate(int kind) override;

    TdcProveedores* dcProveedores = nullptr;
    TkxMemoryDataSet* ComprasActuales = nullptr;
    TkxMemoryDataSet* ComprasAnteriores = nullptr;

private:
    void Recalcular();
    TpcEstadisticasProveedor* m_estadisticas = nullptr;
    bool m_compartido = false;
};

} // namespace purchases
