// "Productos Tipos" (PR026): the product types by code, several of which
// the user ticks; the search window of a phase's product types. The link
// value names the types ticked at the start, joined by "|" (found without
// regard to case); "  OK  " (or opening a row) returns the ticked codes in
// code order joined by "|".
#pragma once

#include "framework/windows/kxModulGridMultiSelect.h"

namespace products {

class TdcProductosTipos;

class TqzPR026 : public TkxModuleFormGridMultiSelect {
public:
    using TkxModuleFormGridMultiSelect::TkxModuleFormGridMultiSelect;
    void mfOnCreate() override;
    void OpenData() override;
    // Accepts: the ticked codes as the link result, modal result OK.
    void OpenRecord() override;
    // The ticked codes in code order.
    QStringList Marcados() const;
    TdcProductosTipos* dcTipos = nullptr;
};

} // namespace products
