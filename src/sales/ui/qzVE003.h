// "Notas Clientes" (VE003): the notes of one customer in a memo, on the
// customer of the card (shared) or of the code the link names.
#pragma once

#include "framework/windows/kxModulNotes.h"
#include "sales/ui/qzClientesDetalle.h"

namespace sales {

class TdcClientesNotas;

class TqzVE003 : public TkxModuleFormNotes {
    Q_OBJECT
public:
    using TkxModuleFormNotes::TkxModuleFormNotes;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;
    void LoadRows();

    TdcClientesNotas* dcNotas = nullptr;
    TClienteVentana Cliente;

private:
    TDetalleCliente* m_detalle = nullptr;
};

} // namespace sales
