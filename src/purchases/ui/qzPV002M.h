// "Copiar Proveedor Modelo" (PV002M): asks for the supplier a new one is
// copied from. One row "Proveedor Modelo" (picked in PV010); the last value
// is kept per user; "Aceptar" closes with OK.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace purchases {

class TqzPV002M : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void Execute() override;
    // The model's code; 0: none.
    int GetModelCode() const;
};

} // namespace purchases
