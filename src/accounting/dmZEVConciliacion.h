// The bank-reconciliation links of entry lines (BancosMovimientosConciliacion).
#pragma once

#include "framework/data/kxDBComponent.h"

namespace accounting {

// A bank movement (NumOperacion) matched with an entry line, key
// NumOperacion;AsientoEjercicio;AsientoNumero;AsientoLinea. The return of an
// entry to the draft removes the rows of its lines. Every post stamps
// FechaCreado with the moment and Operador with the current user.
class TdcBancosMovimientosConciliacion : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
};

} // namespace accounting
