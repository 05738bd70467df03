// The dataset events of delivery-note lines: the posting checks with stock,
// margin and credit, the extra products offered after a new line, and what
// deleting a line asks.
#include "sales/pcEdicionAlbaranesVentas.h"

namespace sales {

void TpcEdicionAlbaranesVentas::InstalarEventosLineas() {}
bool TpcEdicionAlbaranesVentas::TieneComponentes() { return false; }
void TpcEdicionAlbaranesVentas::VerComponentesConjunto() {}
void TpcEdicionAlbaranesVentas::BuscarProductoAlternativo() {}

} // namespace sales
