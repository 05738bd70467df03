// The one-line warehouse transfer of a batch that the batch inventory
// generates: a header of the user's centre (its series, the counter of
// transfers on the transfer's date) and one line of the product and batch
// at the movement cost of the origin warehouse, its units checked as an
// exit from the origin warehouse. All in one transaction on the connection
// given: any refusal (no quantity, an unknown product or centre, the stock
// check's message) or failure leaves no transfer.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class TkxConnection;

namespace stock {

struct TTraspasoLote {
    QDate Fecha;
    QString Producto;
    Money Cantidad;
    QString Lote;
    // Null: the line has none.
    QDateTime FechaCaducidad;
    QString AlmacenOrigen;
    QString AlmacenDestino;
};

// "Debe rellenar el campo " + the quantity's caption.
extern const QString kTraspasoLoteSinCantidad;

// Writes the transfer and returns its number. The centre is the session's.
QString GenerarTraspasoLote(TkxConnection& conexion, const TTraspasoLote& datos);

} // namespace stock
