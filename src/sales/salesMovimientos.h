// The stock movements of delivery-note lines, written by the database: row
// triggers of AlbaranesVentasLin and AlbaranesVentasCab keep one movement
// (Movimientos, Origen 5 "Venta", Tipo 1 "Salida") for every line that
// takes a product out of a warehouse, through every insert, change and
// delete of a line and every change of its note's number, date, warehouse,
// customer or project.
#pragma once

namespace sales {

// Registers the triggers (kxRowTriggers.h); from the library's Register.
void RegisterMovimientosAlbaranes();

} // namespace sales
