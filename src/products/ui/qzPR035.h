// The variant templates (module code PR035, "Plantillas Variantes"): one
// template at a time, opened on the one the link names, else on the one
// shown when it was last closed, else on the first (an empty table gets the
// predefined templates first). The values of its three dimensions are the
// grids its design docks (TqzPR035D1 to TqzPR035D3). Typing a code moves to
// that template ("Codigo Inexistente: " when there is none); the code's
// button and Find open the finder TqzPR035B. "Acciones" > "Nuevo" (F6)
// starts a template. A user who may not change products only looks.
#pragma once

#include "framework/windows/kxUMFData.h"

namespace products {

class TdcProductosVariantesPlantillas;

class TqzPR035 : public TkxMFData {
public:
    using TkxMFData::TkxMFData;
    void mfOnCreate() override;
    void Find() override;
    void OpenData() override;
    void Navigate(int kind) override;
    void DataReloaded() override;

    // Reads the template of the code, leaving any pending edit.
    void MostrarPlantilla(const QString& codigo);

    TdcProductosVariantesPlantillas* dcPlantillas = nullptr;
    TdcProductosVariantesPlantillas* dcPlantillasCheck = nullptr;

private:
    bool m_checking = false;
};

} // namespace products
