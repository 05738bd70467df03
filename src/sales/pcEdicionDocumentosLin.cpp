#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxMoney.h"

namespace sales {

void TpcEdicionDocumentosVentas::AplicarProducto() {}
void TpcEdicionDocumentosVentas::ValidarProducto(const QString& codigo) {}
void TpcEdicionDocumentosVentas::CargarProductoYStock(const QString& producto, const QString& almacen) {}
void TpcEdicionDocumentosVentas::CambiarUnidadMedida() {}
void TpcEdicionDocumentosVentas::AnadirLineaPorEAN(const QString& producto, const QString& codEAN, const QString& unidadMedida, const QString& atributo1, const QString& atributo2, const QString& atributo3) {}
void TpcEdicionDocumentosVentas::AnadirLineaPorEANPeso(const QString& codigo) {}
void TpcEdicionDocumentosVentas::SeleccionarLote() {}
void TpcEdicionDocumentosVentas::InstalarReglasLineas() {}

} // namespace sales
