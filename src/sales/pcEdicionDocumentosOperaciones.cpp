#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxMoney.h"

namespace sales {

void TpcEdicionDocumentosVentas::ConvertirAPedido() {}
bool TpcEdicionDocumentosVentas::CrearPedidoDesdePresupuesto(QString& numeroPedido, bool mantener) { return false; }
bool TpcEdicionDocumentosVentas::CrearAlbaran() { return false; }
bool TpcEdicionDocumentosVentas::ServirPedido() { return false; }
void TpcEdicionDocumentosVentas::CambiarEstadoWeb(int serie, const QString& numero, int estado) {}
void TpcEdicionDocumentosVentas::ImprimirDocumento() {}
void TpcEdicionDocumentosVentas::ImprimirPedido() {}
void TpcEdicionDocumentosVentas::CrearOrdenProduccion() {}
void TpcEdicionDocumentosVentas::CrearPedidoCompra() {}
void TpcEdicionDocumentosVentas::VerPedidoCompra() {}
void TpcEdicionDocumentosVentas::VerDocumentoVinculado() {}
void TpcEdicionDocumentosVentas::VerPresupuestoOrigen() {}
void TpcEdicionDocumentosVentas::VerPedidoDestino() {}
void TpcEdicionDocumentosVentas::VerAlbaranesPedido() {}
void TpcEdicionDocumentosVentas::VerMemoLinea() {}
void TpcEdicionDocumentosVentas::EditarDescripcionLinea() {}
void TpcEdicionDocumentosVentas::VerPromocion() {}
void TpcEdicionDocumentosVentas::AnadirConsumoCliente() {}
void TpcEdicionDocumentosVentas::InstalarReglasOperaciones() {}

} // namespace sales
