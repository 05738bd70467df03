// The stock movements of the stock journals, kept by the database: every
// journal line with a product, a warehouse and units stands in Movimientos
// as an entry (Tipo 0) or an exit (Tipo 1) of its units, Origen the
// journal's kind (0 entries and exits, 1 regularisation), Documento the
// journal's number and DocumentoLin the line, dated the journal's date;
// following each insert, change and delete of the line and the changes of
// its journal (its number, kind, date or customer), and going with it.
#pragma once

namespace stock {

// Registers the row triggers (from the library's registration).
void RegisterMovimientosDiarios();

} // namespace stock
