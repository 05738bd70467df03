// The copy of a purchase quote's or order's lines onto the end of another
// document of the same kind ("Importar Líneas"): every column but the
// number, the line and the delivery date, which is the target header's;
// the copied lines have received nothing and are linked to no sales order,
// production order or work order.
#pragma once

#include <QString>

class TkxConnection;

namespace purchases {

// Copies the lines of (tipo, origen) after the last line of (tipo, destino)
// in one transaction of the connection; the number of lines copied (0 when
// the target does not exist or the source has none).
int CopiarLineasDocumentoCompra(TkxConnection* connection, int tipo, const QString& origen, const QString& destino);

} // namespace purchases
