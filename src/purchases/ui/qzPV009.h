// The contacts of one supplier (PV009), by name; the pop-up of the e-mail
// "Enviar EMail..." writes to the contact's address.
#pragma once

#include "purchases/ui/qzProveedoresDetalle.h"

class QMenu;

namespace purchases {

class TdcProveedoresContactos;

class TqzPV009 : public TqzProveedorDetalleGrid {
    Q_OBJECT
public:
    using TqzProveedorDetalleGrid::TqzProveedorDetalleGrid;
    void mfOnCreate() override;
    // "Enviar EMail...": a mail to the current contact's address.
    void EnviarEMail();

    TdcProveedoresContactos* dcContactos = nullptr;
    QMenu* pmEMail = nullptr;
};

} // namespace purchases
