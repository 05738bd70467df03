// The stock entries of purchase delivery-note lines, written by the
// database: row triggers of AlbaranesComprasLin and AlbaranesComprasCab keep
// one movement (Movimientos, Origen 4 "Compra", Tipo 0 "Entrada") for every
// line that brings a product into a warehouse, through every insert, change
// and delete of a line and every change of its note's number, date,
// warehouse or supplier.
#pragma once

namespace purchases {

// Registers the triggers (kxRowTriggers.h); from the library's Register.
void RegisterMovimientosAlbaranesCompras();

} // namespace purchases
