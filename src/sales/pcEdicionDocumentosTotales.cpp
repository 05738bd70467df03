#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxMoney.h"

namespace sales {

void TpcEdicionDocumentosVentas::CalcularTotales() {}
void TpcEdicionDocumentosVentas::ComprobarCredito(Money importe) {}

} // namespace sales
