// The sales delivery note made from a purchase delivery note ("Crear
// Albarán de Venta..."): a note of the customer in the current company with
// the purchase note's centre, business group, currency and rate, the
// warehouse chosen, and LibreClave2 "#AC#" with LibreTexto2 the purchase
// note's number; one line per purchase line in Linea order, priced by the
// sales rules (a line without product takes its purchase price), of the
// purchase line's accounting group. The note, its lines and the purchase
// note's link (DestinoTipoDoc 5) are written in one transaction: a failure
// leaves neither.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

class TkxConnection;

namespace sales {

// The mark of a sales note made from a purchase note (LibreClave2).
extern const QString kMarcaAlbaranCompra; // "#AC#"

struct TAlbaranVentaCompra {
    QString AlbaranCompra;
    int Cliente = 0;
    QDate Fecha;
    int Serie = 1;
    QString Almacen;
    // Called after each line is posted (the tests stop the program there).
    std::function<void(int linea)> DespuesDeLinea;
};

// Writes the note on the connection given and returns its number. The
// customer's warnings are asked before the transaction opens (a declined
// one is a silent stop); its refusals and the protected stock period are
// those of the sales-note builder.
QString CrearAlbaranVentaCompra(TkxConnection& connection, const TAlbaranVentaCompra& datos);

} // namespace sales
