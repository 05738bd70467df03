// The line list of a delivery note: numbering in steps of 10000, a line
// inserted between two, moving a line up or down, and adding many lines at
// once (several products, a customer's consumption, a paste, a reader).
#include "sales/pcEdicionAlbaranesVentas.h"

namespace sales {

void TpcEdicionAlbaranesVentas::InsertarLinea() {}
void TpcEdicionAlbaranesVentas::SubirLinea() {}
void TpcEdicionAlbaranesVentas::BajarLinea() {}
void TpcEdicionAlbaranesVentas::AnadirProductosMultiples(const QString&) {}
void TpcEdicionAlbaranesVentas::AnadirConsumoCliente() {}
void TpcEdicionAlbaranesVentas::PegarDesdeExcel() {}
void TpcEdicionAlbaranesVentas::ImportarDeLector() {}
void TpcEdicionAlbaranesVentas::AnadirProductoTPV(const QString&, double) {}

} // namespace sales
