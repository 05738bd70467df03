// The receipt of a purchase order: "Crear Albarán de Compras" (PV202C)
// asks the supplier's note number and date, and RecibirPedidoConDialogo,
// which the order window's "Recibir Pedido" calls, runs the receipt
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

// "Recibir Pedido" of the order `pedido`: the dialog, then the receipt on a
// connection of its own like `como` (the program's shared one when none)
// and the delivery-note window TqzPV302 on the note. The note's number;
// empty when the dialog was cancelled or nothing was received (the
// incidences were shown).
QString RecibirPedidoConDialogo(QObject* caller, const QString& pedido, TkxConnection* como = nullptr);

} // namespace purchases
