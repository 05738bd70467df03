// "Notas Proveedores" (PV003): the notes of one supplier in a memo, on the
// supplier of the card (shared) or of the code the link names.
#pragma once

#include "framework/windows/kxModulNotes.h"
#include "purchases/ui/qzProveedoresDetalle.h"

namespace purchases {

class TdcProveedoresNotas;

class TqzPV003 : public TkxModuleFormNotes {
    Q_OBJECT
public:
    using TkxModuleFormNotes::TkxModuleFormNotes;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

    TdcProveedoresNotas* dcNotas = nullptr;
    TProveedorVentana Proveedor;
};

} // namespace purchases
