// "Buscar Remesas Cobros" (CA641): the query window over the collection
// remittances with the user's own query. Picking a row hands its number
// back when the window was opened as a pick (LOOKUP), else opens "Remesa
// Cobros" (TqzCA640) on it.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace portfolio {
class TdcRemesasCobros;
}

namespace treasury {

class TqzCA641 : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    portfolio::TdcRemesasCobros* dcRemesas = nullptr;
};

} // namespace treasury
