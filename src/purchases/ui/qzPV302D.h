// "Línea" (PV302D): one line of a purchase delivery note on a record
// window of its own: what was received and at what price, its quality
// measures (humidity, impurities and acidity with their tolerances and the
// discounts they give) and, in the grid below, its laboratory analyses.
// Handed the note window's lines component (the rules open it so, modally,
// from the line's detail button) it edits that very line (shared, closing
// with its caller); otherwise it reads the line whose key [Numero, Linea]
// the link gives. Navigation moves within the lines. "&Imprimir" prints the
// line ("Imprimir Línea", TqzPV302DI, opened by its class name).
#pragma once

#include "framework/windows/kxUMFData.h"

class TDataSet;

namespace purchases {

class TdcAlbaranesComprasLin;
class TdcAlbaranesComprasLinAnalisis;

// The design the line window ships: the line's rows above, its analyses
// below.
QString DisenoLineaAlbaranCompra(TDataSet* lineas, TDataSet* analisis);

class TqzPV302D : public TkxMFData {
    Q_OBJECT
public:
    using TkxMFData::TkxMFData;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void Navigate(int kind) override;

    void ImprimirLinea();

    TdcAlbaranesComprasLin* dcLineas = nullptr;
    TdcAlbaranesComprasLinAnalisis* dcAnalisis = nullptr;

private:
    void CargarAnalisis();
    bool m_lineaPropia = false;
};

} // namespace purchases
