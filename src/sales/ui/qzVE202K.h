// "Albaranes del Pedido" (VE202K): the delivery notes made from one sales
// order, read only: the notes of the order's customer (VenCliente) that
// carry the order's number (NumPedido), by number; the kind of the order
// is not part of the match. The order window opens it with its header
// component, which the window then shares: the list follows the order
// shown there, the window's navigation moves that order, and the window
// closes with it. Opened with a key [TipoDoc, Numero] only, it reads the
// order on a connection of its own. A double click opens the note in the
// delivery-note window.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxConnection;

namespace sales {

class TdcAlbaranesVentasCab;
class TdcDocumentosVentasCab;

class TqzVE202K : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;
    void OpenRecord() override;

    // Reads the delivery notes of the current order.
    void CargarAlbaranes();
    // Whether the order header is the caller's.
    bool PedidoCompartido() const { return !m_propio; }

    TdcDocumentosVentasCab* dcPedido = nullptr;
    TdcAlbaranesVentasCab* dcAlbaranes = nullptr;

private:
    TkxConnection* m_conexion = nullptr;
    bool m_propio = false;
};

} // namespace sales
