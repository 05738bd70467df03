// "Importar Cuentas" (ZEV511I): a chart text file read into the company's
// chart (TqzZEVCuentasIE), after the user confirms that the accounts of
// the file replace the current ones. One row, "Fichero Origen" (Fichero),
// kept per user; "Importación Finalizada" and the window closes.
#pragma once

#include "accounting/ui/qzZEV511E.h"

namespace accounting {

class TqzZEV511I : public TqzZEV511E {
    Q_OBJECT
public:
    using TqzZEV511E::TqzZEV511E;

    void mfOnCreate() override;
    void Execute() override;
};

} // namespace accounting
