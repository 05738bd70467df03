// "Copiar Producto Modelo": the dialog the product card's "Copiar Modelo"
// asks the model product with. Its one row "Producto Modelo" opens the
// product search; the choice is kept per user.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace products {

class TqzPR002M : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void LoadUserSettings() override;
    void mfOnCreate() override;
    // "Aceptar": closes with OK and keeps the choice for the user.
    void Execute() override;
    // The model product's code.
    QString GetProductoModelo() const;
};

} // namespace products
