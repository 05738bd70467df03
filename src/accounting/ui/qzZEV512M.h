// "Seleccionar Subcuentas": a find window over the active sub-accounts
// that hands back several at once. Opened from a field or option in
// "LOOKUP" mode, it starts from the value passed in (a filter of the
// accounts, such as "572*"); a typed number finds the sub-accounts that
// begin with it (expanded when typed with a dot), any other text those
// whose code, title or trade name hold it (blanks and "*" any text; "%"
// and "_" themselves), always bound. "Conforme" (F4) hands back the
// selected sub-accounts joined by "|" (nothing happens with none
// selected); Enter and a double click do nothing here.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace accounting {

class TdcZEVCuentas;

class TqzZEV512M : public TkxModuleFind {
    Q_OBJECT
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override {}
    // "Conforme": the selected rows' codes joined by "|" as the link's
    // result, closed with OK.
    void Conforme();

    TdcZEVCuentas* dcCuentas = nullptr;
    QAction* actConforme = nullptr;
};

} // namespace accounting
