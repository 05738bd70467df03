#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxMoney.h"

namespace sales {

void TpcEdicionDocumentosVentas::ComprobarVinculoOP(bool borrando) {}
bool TpcEdicionDocumentosVentas::TieneComponentes() { return false; }
void TpcEdicionDocumentosVentas::VerComponentesConjunto() {}
void TpcEdicionDocumentosVentas::BuscarProductoAlternativo() {}
void TpcEdicionDocumentosVentas::InstalarEventosLineas() {}
void TpcEdicionDocumentosVentas::InstalarReglasControl() {}

} // namespace sales
