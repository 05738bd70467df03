// "Facturas Retrocedidas" (VE412A): the invoices a run of the invoice
// reversal wizard (VE412) reversed, shown by it after a committed run.
// Read-only; the list belongs to the wizard. Enter or a double click opens
// the row's invoice in the invoice window (VE402).
#pragma once

#include "framework/windows/kxModulGrid.h"

class TDataSet;

namespace sales {

class TqzVE412A : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenRecord() override;

    // Binds the wizard's list as the window's main and grid data set.
    void SetLista(TDataSet* lista);
    TDataSet* Lista() const { return m_lista; }
    // The row's invoice in the invoice window, not modally.
    void VerFactura();

private:
    TDataSet* m_lista = nullptr;
};

} // namespace sales
