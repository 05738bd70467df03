// The docked lists of a cash movement (TqzCX010): its documents
// ("Liquidar", TqzCX010D: a bill typed in "Efecto" brings its document,
// account, name and pending amount, which is settled unless lowered; a
// cancelled bill, or a bill of the other portfolio, is refused) and its
// money by payment method ("Entregado", TqzCX010E: a new row proposes what
// is still to hand over; a method over its limit is refused). Before a row
// is written the movement is posted (so that a new one has its number);
// after a row is written or deleted the window's totals are recomputed.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace portfolio {
class TdcEfectos;
}

namespace treasury {

class TpcMovimientoCaja;

class TqzCX010Lista : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void OpenData() override;

protected:
    // The window and rules it is docked in.
    bool Enlazar();
    void PostMovimiento();
    void Recalcular();
    // The movement posted before a row is written, the totals after.
    void Enganchar(TDataSet* ds);
    virtual void Seleccionar() = 0;

    TpcMovimientoCaja* m_reglas = nullptr;
};

class TqzCX010D : public TqzCX010Lista {
public:
    using TqzCX010Lista::TqzCX010Lista;
    ~TqzCX010D() override;
    void mfOnCreate() override;

protected:
    void Seleccionar() override;

private:
    // "Seleccionar efectos a Cobrar" (or "a Pagar"): the bills ticked there
    // become the movement's lines.
    void ElegirEfectos();
};

class TqzCX010E : public TqzCX010Lista {
public:
    using TqzCX010Lista::TqzCX010Lista;
    void mfOnCreate() override;

protected:
    void Seleccionar() override;
};

} // namespace treasury
