// The carriers of the company (menu code GN002): a grid by code, with the
// top menu "&Tarifas" that saves the carrier being edited and opens its
// tariffs (GN002T) on this window's carriers.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcTransportistas;

class TqzGN002 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    // "&Tarifas": posts the carrier when it is being edited or inserted
    // (a refused post shows its message and opens nothing), then opens the
    // tariffs window on it. Returns that window, or nullptr.
    TkxModuleForm* ShowTariffs();
    TdcTransportistas* dcTransportistas = nullptr;
    QMenu* mnuTarifas = nullptr;
};

} // namespace masters
