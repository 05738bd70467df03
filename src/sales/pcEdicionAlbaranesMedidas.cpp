// Delivery-note lines billed by measure (square metres, linear metres,
// kilograms) and the energy surcharge of a line.
#include "sales/pcEdicionAlbaranesVentas.h"

namespace sales {

void TpcEdicionAlbaranesVentas::InstalarReglasMedidas() {}
void TpcEdicionAlbaranesVentas::CalcularMedidas() {}
Money TpcEdicionAlbaranesVentas::CantidadPorMedida(Money, double) { return Money(); }
void TpcEdicionAlbaranesVentas::ValidarMedidas(TField*) {}
void TpcEdicionAlbaranesVentas::CalcularRecargoEnergetico() {}

} // namespace sales
