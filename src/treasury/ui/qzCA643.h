// "Buscar Efecto Impagado" (CA643, Cartera › Cobros › Registrar Impagado):
// the collected bills to collect not yet returned unpaid, in a query
// window; opening a row registers it unpaid as the bill window's
// "Impagado" does (the date, bank and expenses asked in TqzCA401I until a
// bank is given or the dialog is cancelled, the return in one transaction,
// its entry shown in TqzZEV521) and closes the window.
#pragma once

#include "framework/windows/kxModulQry.h"

namespace portfolio {
class TdcEfectos;
}

namespace treasury {

class TqzCA643 : public TkxModuleQuery {
    Q_OBJECT
public:
    using TkxModuleQuery::TkxModuleQuery;
    void mfOnCreate() override;
    void BuildQuery() override;
    void OpenRecord() override;

    // The bill of the number registered unpaid; whether it was.
    bool RegistrarImpagoEfecto(int numero);

private:
    portfolio::TdcEfectos* m_efectos = nullptr;
};

} // namespace treasury
