// The postcodes window (menu code GN039): the postcodes in a grid by
// country and code, and "Acciones" / "Importar", which loads the
// predefined postcodes file with the progress window.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcCodigosPostales;

class TqzGN039 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    // "Importar": saves pending changes, asks for the file and for
    // confirmation, loads it; errors are shown.
    void ImportarAction();
    // Loads the file with the progress window and reads the postcodes
    // again (errors go on).
    void Importar(const QString& fileName);

    TdcCodigosPostales* CodigosPostales() const { return m_postales; }

private:
    TdcCodigosPostales* m_postales = nullptr;
};

} // namespace masters
