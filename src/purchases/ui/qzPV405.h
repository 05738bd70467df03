// "Efectos" (PV405): the payable bills of one purchase invoice (Cartera 1
// whose Factura is the invoice's number), by due date, in an editable
// grid. The invoice window opens it with its invoice component, which is
// then shared: the bills follow the invoice shown there. Given the
// invoice's number only, the window reads the invoice on a connection of
// its own.
//
// A new bill starts from the invoice: its number as invoice, the
// supplier's invoice number as document, its series, supplier (and his
// ledger account and bank), name, currency, rate, payment method, date as
// invoice and due date, amount 0, approved, and the account number of the
// supplier's payment account the invoice names (none named: no account).
// A double click opens the bill in the bill window of its portfolio
// (TqzCA401 to pay, TqzCA601 to collect) and brings the grid back on it.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxConnection;

namespace portfolio {
class TdcEfectos;
}

namespace purchases {

class TdcFacturasCompras;
class TdcProveedores;
class TdcProveedoresCtaPago;

class TqzPV405 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void GridDblClick() override;

    // The invoice's payable bills by due date.
    void SelectEfectos();
    // A new bill's values from the invoice.
    void NewEfecto();
    // The bill window on the current bill; the grid back on it after.
    void OpenEfecto();

    // The invoice's number; empty when there is none.
    QString NumeroFactura() const;
    bool FacturaCompartida() const { return !m_propia; }

    TdcFacturasCompras* dcFacturas = nullptr;
    portfolio::TdcEfectos* dcEfectos = nullptr;
    TdcProveedores* dcProveedores = nullptr;
    TdcProveedoresCtaPago* dcCtaPago = nullptr;

private:
    bool m_propia = false;
};

} // namespace purchases
