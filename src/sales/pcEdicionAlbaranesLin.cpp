// The line rules of a delivery note: products typed by code or barcode,
// variants, batches, units of measure and the quantity, units and packages
// chain.
#include "sales/pcEdicionAlbaranesVentas.h"

namespace sales {

void TpcEdicionAlbaranesVentas::InstalarReglasLineas() {}
void TpcEdicionAlbaranesVentas::CargarProducto(const QString&, const QString&) {}
void TpcEdicionAlbaranesVentas::ValidarProducto(const QString&) {}
void TpcEdicionAlbaranesVentas::AplicarProducto() {}
void TpcEdicionAlbaranesVentas::AsignarLineaDesdeEAN(const QString&, const QString&, const QString&, const QString&,
                                                     const QString&, const QString&) {}
void TpcEdicionAlbaranesVentas::AsignarLineaDesdeEANPeso(const QString&) {}
void TpcEdicionAlbaranesVentas::SeleccionarVariantes() {}
void TpcEdicionAlbaranesVentas::AnadirLineaVariante(const QString&, const QString&, const QString&, double,
                                                    const QString&) {}
void TpcEdicionAlbaranesVentas::SeleccionarLote() {}
void TpcEdicionAlbaranesVentas::BuscarProducto() {}
void TpcEdicionAlbaranesVentas::VerStocks() {}

} // namespace sales
