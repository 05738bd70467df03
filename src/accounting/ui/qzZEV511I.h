// "Importar Cuentas" (ZEV511I): a chart of accounts read from a text file
// into the open company (TqzZEVCuentasIE): an account of the file updates
// the one of the same code or is added. One row, "Fichero Origen", kept per
// user in "Fichero". The start button asks for confirmation (Yes the
// default), stores the row, reads the file, shows "Importación Finalizada"
// and closes.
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
