// The receipt of a purchase order: "Crear Albarán de Compras" (PV202C)
// asks the supplier's note number and date and answers them as its result
// [number, date]; the order window's "Recibir Pedido" then runs the receipt
// (TpuServirPedido) with them and opens the delivery-note window on the
// note made.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>

class TkxConnection;

namespace purchases {

class TqzPV202C : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    // Both rows filled, else "Debe rellenar todos los campos".
    void Execute() override;
    QString GetNumeroAlbaran() const;
    QDate GetFechaAlbaran() const;
};

} // namespace purchases
