// "Domiciliaciones" (VE005): the bank accounts of one customer with their
// direct-debit mandates, opened from the customer card (sharing its
// customer) or by class name with a customer code. The mandate's rules
// (TReglasMandatoSEPA) keep it consistent while it is edited; the first
// account of a customer of the card becomes its default. "Imprimir" (and
// the button of the reference) prints the current account's mandate: a
// reference drawn from counter 50 when it has none (after asking), then
// the core or the B2B design by its mandate type.
#pragma once

#include "sales/ui/qzClientesDetalle.h"

#include <functional>

namespace sales {

class TdcClientesCtaPago;
class TReglasMandatoSEPA;

class TqzVE005 : public TqzClienteDetalleGrid {
    Q_OBJECT
public:
    using TqzClienteDetalleGrid::TqzClienteDetalleGrid;
    void mfOnCreate() override;
    // Prints the current account's mandate.
    void Imprimir();

    TdcClientesCtaPago* dcCuentas = nullptr;
    TReglasMandatoSEPA* Reglas = nullptr;
    QAction* actImprimir = nullptr;
    // Shows the print window, filtered on the account (modally by default).
    std::function<void(TkxModuleForm* window)> ShowPrintWindow;
};

} // namespace sales
