// What the shape of the company's chart gives the codes of customers and
// suppliers: the group their ledger accounts hang from and the number of
// their digits.
#pragma once

#include <QString>

namespace accounting {

// The first of the open company's customer account groups
// (ContableGruposClientes, ";"-separated); empty when there is none.
QString GetGrupoClientesPrincipal();
// The digits of customer and supplier codes: the sub-account length less
// the number of chart levels, plus 2 (5 with 8 and 5).
int GetLongitudCodigoAuxiliar();

} // namespace accounting
