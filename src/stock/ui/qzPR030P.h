// The print and Excel export of "Extracto Producto" (TqzPR030P): the
// framework's ledger print over the ledger's grid, "SALDO ANTERIOR
// ......." and "TOTAL ......." in the origin's name, the stock balance
// before the period (nothing when no line precedes it) and the sums of the
// entries and exits of its lines.
#pragma once

#include "framework/reports/ui/kxModulExtracto.h"

namespace stock {

class TqzPR030P : public TkxModuleExtracto {
    Q_OBJECT
public:
    using TkxModuleExtracto::TkxModuleExtracto;
    void mfOnCreate() override;
};

} // namespace stock
