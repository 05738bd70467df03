// What the libraries above sales give its document rules, filled from their
// registration (sales never names their classes).
#pragma once

#include "framework/data/kxVariant.h"

#include <functional>

namespace sales {

// The receipt on account of a sales order or delivery note, with [document
// word ("Pedido", "Albarán"), bill number (0 none), customer account,
// customer code, date, document number]: the bill window on the bill, or
// the question and a new bill; answers the bill number the document keeps
// (0: none, or the bill was deleted). The bills' library fills it; empty
// until then, and the rules then open the class "GestionarReciboACuenta"
// and keep nothing.
using TGestionarReciboACuenta = std::function<int(const VariantList& argumentos)>;
void RegisterGestionarReciboACuenta(TGestionarReciboACuenta gestionar);
const TGestionarReciboACuenta& GestionarReciboACuentaRegistrado();

} // namespace sales
