#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxMoney.h"

namespace sales {

void TpcEdicionDocumentosVentas::InsertarLinea() {}
void TpcEdicionDocumentosVentas::SubirLinea() {}
void TpcEdicionDocumentosVentas::BajarLinea() {}
void TpcEdicionDocumentosVentas::PegarDesdeExcel() {}
bool TpcEdicionDocumentosVentas::LocalizarLinea(int linea) { return false; }
void TpcEdicionDocumentosVentas::BuscarProducto() {}
void TpcEdicionDocumentosVentas::SeleccionarVariantes() {}
void TpcEdicionDocumentosVentas::AnadirProductos(const QString& lista) {}
void TpcEdicionDocumentosVentas::ImportarLineaPricol() {}
void TpcEdicionDocumentosVentas::InstalarReglasLista() {}

} // namespace sales
