// "Efectos Pendientes" (VE002T): the receivable bills of one customer, read
// only, pending, cancelled or all ("Ver"): those of its ledger account and
// those of another account that name the customer; payables never. The
// customer's account and code are bound to the statement, never written
// into it. Opening a bill shows it in the receivables window (CA601).
#pragma once

#include "sales/ui/qzClientesDetalle.h"

namespace portfolio {
class TdcEfectos;
}

namespace sales {

class TqzVE002T : public TqzClienteDetalleGrid {
    Q_OBJECT
public:
    using TqzClienteDetalleGrid::TqzClienteDetalleGrid;
    void mfOnCreate() override;
    void LoadRows() override;
    void OpenRecord() override;
    void GridDblClick() override { OpenRecord(); }

    // 0 "Pendientes", 1 "Cancelados", 2 "Todos".
    void Ver(int choice);
    int Choice() const { return m_choice; }

    portfolio::TdcEfectos* dcEfectos = nullptr;
    QAction* actVer[3] = {nullptr, nullptr, nullptr};

private:
    int m_choice = 0;
};

} // namespace sales
