// "Buscar Movimientos" (CX015): the cash movements of the company, by
// number, kind, date, desk and documents; a caller may fix the kind.
// Choosing a row in pick mode returns its number; otherwise the movement
// opens in the window of its kind (TqzCX011, TqzCX012; a count's movement
// opens its count, TqzCX030).
#pragma once

#include "framework/windows/kxModulFind.h"

namespace portfolio {
class TdcCajasMovimientos;
}

class Variant;

namespace treasury {

// Opens a movement in the window of its kind (kind 0 TqzCX011, 1 TqzCX012,
// 2 TqzCX013, any other the count `cierre` in TqzCX030).
void AbrirMovimientoCaja(int tipo, const Variant& numero, const Variant& cierre);

class TqzCX015 : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    // The kind the rows are held to; -1: every kind.
    int Tipo = -1;
    portfolio::TdcCajasMovimientos* dcMovimientos = nullptr;
};

} // namespace treasury
