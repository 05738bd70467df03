#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxMoney.h"

namespace sales {

void TpcEdicionDocumentosVentas::CalcularFacturacionPorMedida(TField* campo) {}
Money TpcEdicionDocumentosVentas::CalcularCantidadEquivalente(Money piezas, double medida) { return Money(); }
void TpcEdicionDocumentosVentas::ValidarMedidas(TField* campo) {}
void TpcEdicionDocumentosVentas::CalcularRecargoEnergetico() {}
void TpcEdicionDocumentosVentas::InstalarReglasMedidas() {}

} // namespace sales
