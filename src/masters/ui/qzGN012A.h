// The coins and notes of one currency (module code GN012A, opened from the
// currencies window): the currency is the window's main record, the grid
// shows its fractions ordered by value. Handed the currencies window's
// component, the window works on it (shared, closing with its caller);
// otherwise it reads the currency whose code the link gives. Opening the
// euro without fractions writes its 15 coins and notes.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcMonedas;
class TdcMonedasFracciones;

class TqzGN012A : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcMonedas* dcMonedas = nullptr;
    TdcMonedasFracciones* dcMonedasFracciones = nullptr;

private:
    void LoadFractions();
    bool m_ownMaster = false;
    QString m_loaded;
    bool m_loadedOnce = false;
};

} // namespace masters
