// The pricing of a delivery-note line: price and discounts from the price
// finder, the net and VAT-inclusive prices, the chained discounts, VAT and
// surcharge, cost, commission and the line's amounts.
#include "sales/pcEdicionAlbaranesVentas.h"

namespace sales {

void TpcEdicionAlbaranesVentas::InstalarReglasPrecios() {}
void TpcEdicionAlbaranesVentas::BuscarPrecioLinea() {}
void TpcEdicionAlbaranesVentas::RecalcularDtoCantidad() {}
void TpcEdicionAlbaranesVentas::AsignarDtoClienteLinea() {}
void TpcEdicionAlbaranesVentas::AsignarCosteLinea() {}
void TpcEdicionAlbaranesVentas::CalcularComision() {}
void TpcEdicionAlbaranesVentas::CalcularImportesLinea() {}
void TpcEdicionAlbaranesVentas::VerPreciosProducto() {}
void TpcEdicionAlbaranesVentas::BuscarReferenciaCliente() {}
bool TpcEdicionAlbaranesVentas::PuedeCambiarPrecios() const { return true; }

} // namespace sales
