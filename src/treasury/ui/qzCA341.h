// "Buscar Relaciones de Pagos" (CA341): a query window over the payment
// remittances. Choosing a row opens "Transferencias / Cheques" on it; in
// "LOOKUP" mode (the remittance window's Find) its number goes back to the
// caller.
#pragma once

#include "framework/windows/kxModulQry.h"

namespace portfolio {
class TdcRemesasPagos;
}

namespace treasury {

class TqzCA341 : public TkxModuleQuery {
    Q_OBJECT
public:
    using TkxModuleQuery::TkxModuleQuery;
    void mfOnCreate() override;
    void BuildQuery() override;
    void OpenRecord() override;

    portfolio::TdcRemesasPagos* dcRemesas = nullptr;
};

} // namespace treasury
