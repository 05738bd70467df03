/*
 * Holds the one handler for receipts on account, which a registration replaces and the document
 * rules fetch.
 */
#include "sales/salesContributions.h"

namespace sales {

namespace {
// Built on first use, so a registration made during static initialisation already finds it.
TGestionarReciboACuenta& Gestor()
{
    static TGestionarReciboACuenta gestor;
    return gestor;
}
} // namespace

void RegisterGestionarReciboACuenta(TGestionarReciboACuenta gestionar) { Gestor() = std::move(gestionar); }
const TGestionarReciboACuenta& GestionarReciboACuentaRegistrado() { return Gestor(); }

} // namespace sales
