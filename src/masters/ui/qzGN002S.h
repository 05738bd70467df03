// The carrier-tariff picker (module code GN002S), opened modally with the
// link value [carrier code, postcode]: a read-only grid of the carrier's
// tariffs by code, placed on the tariff whose code is the postcode's first
// two characters. Accepting (double click, Enter or "  OK  ") returns the
// current tariff's price as the link result with the modal result OK; a
// carrier without tariffs returns nothing. The window closes in every case.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcTransportistas;
class TdcTransportistasTarifas;

class TqzGN002S : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void OpenRecord() override;
    TdcTransportistas* dcTransportistas = nullptr;
    TdcTransportistasTarifas* dcTransportistasTarifas = nullptr;

private:
    void LoadTariffs();
    bool m_loadedOnce = false;
    QString m_loaded;
};

} // namespace masters
