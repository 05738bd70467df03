#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxMoney.h"

namespace sales {

void TpcEdicionDocumentosVentas::ActualizarLineas(const QList<int>& acciones, bool desactivarControles) {}
void TpcEdicionDocumentosVentas::RecalcularLineas(bool conPrecios) {}
void TpcEdicionDocumentosVentas::AsignarCotizacion() {}
void TpcEdicionDocumentosVentas::BuscarDireccionEnvio() {}
void TpcEdicionDocumentosVentas::ActualizarTipoIVALinea() {}
void TpcEdicionDocumentosVentas::EditarComentario() {}
void TpcEdicionDocumentosVentas::EditarReciboACuenta() {}
void TpcEdicionDocumentosVentas::VerificarNIFCliente() {}
void TpcEdicionDocumentosVentas::InstalarReglasCabeceraDatos() {}

} // namespace sales
