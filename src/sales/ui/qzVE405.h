// "Efectos" (VE405): the bills to collect of one issued sales invoice
// (Cartera 0 whose Factura is the invoice's number), by due date, in an
// editable grid, so that its instalments can be split, re-dated or added by
// hand. The invoice window opens it modally with its invoice component (the
// bills then follow the invoice shown there) and the invoice's number; with
// a number only, the window reads the invoice on a connection of its own.
//
// A new bill starts from the invoice: its number as document and invoice,
// its series, customer (and his ledger account), name, currency, rate,
// payment method, date as invoice and due date, amount 0, approved, and the
// bank account and mandate of the customer's account the invoice names. The
// pending amount typed is also the initial one. A cancelled bill is neither
// changed nor deleted ("Efecto Cancelado"). A double click opens the bill
// in the bill window of its portfolio (TqzCA601 to collect, TqzCA401 to
// pay) and brings the grid back on it afterwards.
#pragma once

#include "sales/ui/qzVE403.h"

namespace portfolio {
class TdcEfectos;
}

namespace sales {

class TdcClientes;
class TdcClientesCtaPago;

class TqzVE405 : public TqzFacturaVentasGrid {
    Q_OBJECT
public:
    using TqzFacturaVentasGrid::TqzFacturaVentasGrid;
    void mfOnCreate() override;
    void GridDblClick() override;

    // The invoice's bills to collect by due date.
    void SelectEfectos();
    // A new bill's values from the invoice.
    void NuevoEfecto();
    // Refuses to change or delete a cancelled bill.
    void ComprobarCancelado();
    // The initial amount follows the pending one.
    void SyncImporteInicial();

    portfolio::TdcEfectos* dcEfectos = nullptr;
    TdcClientes* dcClientes = nullptr;
    TdcClientesCtaPago* dcCtaPago = nullptr;
};

} // namespace sales
