// The windows the note's printing, invoicing and stepping back open from
// "Albarán Venta": the note's print window (TqzVE302B), the invoice options
// (TqzVE302C), the print options of its invoice (TqzVE402C) and the cash
// form (TqzTP304), each by class name, and the restricted-area dialog.
#pragma once

class QObject;

namespace sales {

class TpcEdicionAlbaranesVentas;

void InstalarVentanasSalidaAlbaran(QObject* caller, TpcEdicionAlbaranesVentas& edicion);

} // namespace sales
