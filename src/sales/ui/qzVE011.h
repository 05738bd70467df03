// "Clientes Contactos" (VE011): a customer's contacts; the pop-up of the
// e-mail writes to the contact (an empty message without address).
#pragma once

#include "sales/ui/qzClientesDetalle.h"

namespace sales {

class TdcClientesContactos;

class TqzVE011 : public TqzClienteDetalleGrid {
    Q_OBJECT
public:
    using TqzClienteDetalleGrid::TqzClienteDetalleGrid;
    void mfOnCreate() override;
    // "Enviar EMail...".
    void EnviarEMail();
    TdcClientesContactos* dcContactos = nullptr;
    QAction* actEnviarEMail = nullptr;
};

} // namespace sales
