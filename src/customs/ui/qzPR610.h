// "Buscar Depositos Aduana" (PR610, Almacén › Depositos Aduana › Buscar):
// the deposits found by a text whose words stand, in their order, in the
// number, the customer's name or the comment (the text only ever bound),
// or by the user's filters; newest first. A row opens "Depositos Aduana"
// (TqzPR601), or, picked from the deposit window ("LOOKUP"), gives back its
// number.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace customs {

class TdcDepositoAlmacenCab;

class TqzPR610 : public TkxModuleFind {
    Q_OBJECT
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    TdcDepositoAlmacenCab* dcCabecera = nullptr;
};

} // namespace customs
