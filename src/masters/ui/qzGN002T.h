// The tariffs of one carrier (module code GN002T, opened from the carriers
// window): the carrier is the window's main record, the grid shows its
// tariffs by code, and a new tariff takes the carrier's code. Handed the
// carriers window's component the window works on it (shared); otherwise it
// reads the carrier whose code the link gives.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcTransportistas;
class TdcTransportistasTarifas;

class TqzGN002T : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcTransportistas* dcTransportistas = nullptr;
    TdcTransportistasTarifas* dcTransportistasTarifas = nullptr;

private:
    void LoadTariffs();
    bool m_ownMaster = false;
    bool m_loadedOnce = false;
    QString m_loaded;
};

} // namespace masters
