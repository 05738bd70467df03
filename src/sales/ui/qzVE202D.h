// "Componentes Conjunto" (VE202D): the kit components of the caller's
// current quote or order line (pcComponentesDocumento.h), on a connection of
// the window's own; the caller's lines component (or the quote and order
// editing component that owns it) comes as the window's caller. Opening a
// pending line of a kit without components offers to copy the kit's
// definition; once the line has a production order its components refuse
// every change. The caller reads the components' totals back into the line
// once the window is closed (Totales()).
#pragma once

#include "sales/ui/qzVE302DC.h"

namespace sales {

class TpcComponentesDocumento;
struct TTotalesConjunto;

class TqzVE202D : public TqzComponentesConjunto {
public:
    using TqzComponentesConjunto::TqzComponentesConjunto;
    void mfOnCreate() override;

    TpcComponentesDocumento* Reglas() const { return m_reglas; }
    // Sale, cost, weights, volume and count of the components shown.
    TTotalesConjunto Totales();

private:
    TpcComponentesDocumento* m_reglas = nullptr;
};

} // namespace sales
