// The totals record of a delivery note, the customer's credit and the
// centre's tariff after each stored or deleted line.
#include "sales/pcEdicionAlbaranesVentas.h"

namespace sales {

void TpcEdicionAlbaranesVentas::CalcularTotales() {}
void TpcEdicionAlbaranesVentas::AcumularCredito(Money) {}
void TpcEdicionAlbaranesVentas::ComprobarTarifaCentro() {}
bool TpcEdicionAlbaranesVentas::ConfirmarCambioTarifa(double) { return false; }

} // namespace sales
