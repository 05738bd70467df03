// The sales costs the stock cost recalculation leaves at its end (its
// closing statements, registered with stock's recalculation): each
// delivery-note line with a sale movement gets the movement's average cost
// rounded to four decimals (PrecioCosteDL) and its cost amount, that cost
// times the line's Cantidad plus its CostePortes (ImporteCoste), when its
// cost differs or it has none while the movement has one; each invoice the
// sum of the cost amounts of its delivery-note lines (CosteDL). The
// movement a changed line writes again keeps its recalculated stock and
// cost, not pending.
#pragma once

#include <QtGlobal>

class TkxConnection;

namespace sales {

// "Costes en Albaranes Ventas": the lines written.
qint64 ActualizarCostesAlbaranesVentas(TkxConnection& connection, int empresa);
// "Costes en Facturas Ventas": the invoices written.
qint64 ActualizarCostesFacturasVentas(TkxConnection& connection, int empresa);

// Registers both with the recalculation (from the library's registration).
void RegisterCostesVentas();

} // namespace sales
