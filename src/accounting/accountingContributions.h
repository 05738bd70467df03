// What the libraries above accounting give its posting, filled from their
// registration (accounting never names their classes).
#pragma once

#include "accounting/zevUtils.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QString>
#include <functional>

namespace accounting {

class TdcZEVFacturasCab;

// The twin of a received intra-community or reverse-charge invoice in the
// issued book: called by the posting with the book-invoice component
// positioned on the received invoice just written (bases included), on the
// posting's connection and inside its transaction. The tax library fills it
// (tax::TqzClonarIntracomunitario); empty until then, and the posting then
// writes no twin.
using TClonarIntracomunitario = std::function<void(TdcZEVFacturasCab& recibida)>;
void RegisterClonarIntracomunitario(TClonarIntracomunitario clonar);
const TClonarIntracomunitario& ClonarIntracomunitario();

// The book invoice of a line of a hand-typed entry: what the entry window
// passes to the invoice window of the received or issued book, and what it
// gets back when the window closes.
struct TFacturaLineaAsiento {
    bool Emitida = false;      // issued book (1), else received book (0)
    int Ejercicio = 0;         // the entry
    int Numero = 0;
    int Estado = 0;            // of the entry: 0 draft, 1 journal
    bool Cartera = false;      // the invoice carries bills
    int TipoIVA = 0;           // VAT kind of the entry-model line, 0 none
    Money Importe;             // signed amount of the line for the book
    QDate Fecha;               // of the entry
    QString Documento;         // of the line
    QString Cuenta;            // of the line
    int FacturaNumero = 0;     // in: the line's invoice, 0 new; out: the invoice saved, 0 none
    TCifrasFactura Cifras;     // out: the eight figures of the invoice saved
};
// Shows the invoice window of the book modally on the shared connection
// and saves the invoice. The tax windows fill it; empty until then, and
// the entry then registers no invoice.
using TEditorFacturaLinea = std::function<void(TFacturaLineaAsiento& factura)>;
void RegisterEditorFacturaLinea(TEditorFacturaLinea editor);
const TEditorFacturaLinea& EditorFacturaLinea();

// The annulment in the tax agency's system of the invoice of an entry line
// (year, number, line of the entry): true when the invoice was marked to be
// annulled and the line unlinked, false when the user cancelled; refusals
// raise EStop. The tax library fills it; without it no invoice registered
// there can be unlinked from its line.
using TAnularRegistroSII = std::function<bool(int ejercicio, int numero, int linea)>;
void RegisterAnularRegistroSII(TAnularRegistroSII anular);
const TAnularRegistroSII& AnularRegistroSII();

} // namespace accounting
