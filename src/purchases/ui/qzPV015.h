// The supplier explorer (menu "Compras > Proveedores > Explorar", code
// PV015, "Proveedores: Explorar"): for one supplier, one document number or
// both, one row per kind of figure (purchases, accounting, payables) with
// its count, amount and latest date (purchases::TExploradorProveedores);
// Enter or a double click on a row opens the list of its records with the
// same filters. Pending bills past DiasCirculante days show in red, rows
// without figures in grey. The two values are remembered per user.
#pragma once

#include "framework/windows/kxModulNavigate.h"

namespace purchases {

class TExploradorProveedores;

class TqzPV015 : public TkxModuleNavigateForm {
public:
    using TkxModuleNavigateForm::TkxModuleNavigateForm;
    void mfOnCreate() override;
    void OpenData() override;
    void OpenItem() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void BeforeShowModule() override;

    // The supplier's code in "Proveedor", the document emptied.
    void SetProveedor(const QString& proveedor);
    TExploradorProveedores* Explorador() const { return m_explorador; }

private:
    TExploradorProveedores* m_explorador = nullptr;
};

} // namespace purchases
