// "Buscar Cuentas" (Contable › Cuentas › Buscar): a query window over the
// chart of accounts. The user's view filters the accounts (the code in
// group mode, so that a group pattern may be typed); the options "Estatus"
// ("Activa" or "Baja") and "Niveles" (a level list, its button opens the
// "Selector de Niveles") add their conditions. Choosing a row opens the
// account card (TqzZEV511) on it; in "LOOKUP" mode the chosen account goes
// back to the caller ("PK").
#pragma once

#include "framework/windows/kxModulQry.h"

namespace accounting {

class TdcZEVCuentas;

class TqzZEV512 : public TkxModuleQuery {
    Q_OBJECT
public:
    using TkxModuleQuery::TkxModuleQuery;
    void mfOnCreate() override;
    void BuildQuery() override;
    void OpenRecord() override;
    // The button of "Niveles".
    void ElegirNivelesOpcion();

    TdcZEVCuentas* dcCuentas = nullptr;
};

} // namespace accounting
