// The banks by BIC (menu code GN044): the banks in a grid by BIC, and
// "Acciones" / "Importar", which loads the predefined file of banks with
// the progress window.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcBancosBIC;

class TqzGN044 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    // "Importar": saves pending changes, asks for the file and for
    // confirmation, loads it; errors are shown.
    void ImportarAction();
    // Loads the file with the progress window and reads the banks again
    // (errors go on).
    void Importar(const QString& fileName);

    TdcBancosBIC* BancosBIC() const { return m_bancos; }

private:
    TdcBancosBIC* m_bancos = nullptr;
};

} // namespace masters
