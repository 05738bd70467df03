// "Seleccionar Clientes" (VE012): the selection wizard over the active
// customers (Estatus 0). "Finalizar" with customers ticked closes with OK;
// with none it stays open. The caller reads how many were chosen and the
// code of each; picked as several keys ("MS") the codes come back in the
// link's result joined by "|". Opening a row shows the customer's card.
#pragma once

#include "framework/windows/kxModulQryWizard.h"

namespace sales {

class TdcClientes;

class TqzVE012 : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void OpenRecord() override;

    int SelectedCount() const;
    // The Codigo of the index-th selected customer (0 .. count - 1).
    int SelectedCodigo(int index) const;

    TdcClientes* dcClientes = nullptr;
};

} // namespace sales
