#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxMoney.h"

namespace sales {

void TpcEdicionDocumentosVentas::AsignarTipoIVA() {}
void TpcEdicionDocumentosVentas::AsignarCoste() {}
void TpcEdicionDocumentosVentas::BuscarPrecioYDtos() {}
void TpcEdicionDocumentosVentas::AsignarDtoCliente() {}
void TpcEdicionDocumentosVentas::AsignarComision() {}
void TpcEdicionDocumentosVentas::RecalcularDtoCantidad() {}
void TpcEdicionDocumentosVentas::CalcularLinea() {}
void TpcEdicionDocumentosVentas::AplicarMargen() {}
void TpcEdicionDocumentosVentas::VerPreciosProducto() {}
bool TpcEdicionDocumentosVentas::PuedeCambiarPrecios() const { return false; }
void TpcEdicionDocumentosVentas::InstalarReglasPrecios() {}
TqzVentasBuscarPrecioYDtos* TpcEdicionDocumentosVentas::BuscadorPrecios() { return nullptr; }

} // namespace sales
