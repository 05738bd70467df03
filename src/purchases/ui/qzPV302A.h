// "Análisis Compra" (PV302A): the analyses of one purchase delivery-note
// line (AlbaranesComprasLinAnalisis), by code and value. The line is the
// window's main record: handed the note window's lines component, the
// window works on it (shared, closing with its caller); otherwise it reads
// the line whose key [Numero, Linea] the link gives. A line without
// analyses gets one row per analysis code of the company, in the codes'
// order, whenever it is shown; a line with at least one keeps its rows.
// Moving past the first or last line beeps.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {
class TdcCodigosAnalisis;
}

namespace purchases {

class TdcAlbaranesComprasLin;
class TdcAlbaranesComprasLinAnalisis;

class TqzPV302A : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

    TdcAlbaranesComprasLin* dcLineas = nullptr;
    TdcAlbaranesComprasLinAnalisis* dcAnalisis = nullptr;
    masters::TdcCodigosAnalisis* dcCodigosAnalisis = nullptr;

private:
    void CargarAnalisis();
    bool m_lineaPropia = false;
    QString m_cargada; // the note and line whose analyses are shown
};

} // namespace purchases
