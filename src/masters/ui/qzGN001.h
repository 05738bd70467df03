// The countries window (menu code GN001): the countries in a grid by code,
// and "Acciones" / "Importar", which loads the predefined countries file.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcPaises;

class TqzGN001 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    // "Importar": saves pending changes, asks for the file and for
    // confirmation, loads it; errors are shown.
    void ImportarAction();
    // Loads the file and reads the countries again (errors go on).
    void Importar(const QString& fileName);

    TdcPaises* Paises() const { return m_paises; }

private:
    TdcPaises* m_paises = nullptr;
};

} // namespace masters
