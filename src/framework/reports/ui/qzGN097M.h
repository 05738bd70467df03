// "Copiar Modelo": the small dialog that asks for the format to copy the
// designs from. Its one row "Modelo" offers the formats; the choice is kept
// per user.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

class TqzGN097M : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    // "Aceptar": closes with OK and keeps the choice for the user.
    void Execute() override;
    // The chosen format's code.
    QString GetModelo() const;
};
