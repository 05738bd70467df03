// "Copiar Cliente Modelo" (VE002M): asks for the customer the new one is
// copied from. One row "Cliente Modelo" (picked in VE010); the last value is
// kept per user; "Aceptar" closes with OK.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace sales {

class TqzVE002M : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void Execute() override;
    // The model's code; 0: none.
    int GetClienteModelo() const;
    void SetClienteModelo(int codigo);
};

} // namespace sales
