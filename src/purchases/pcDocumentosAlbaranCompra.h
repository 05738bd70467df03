// What a purchase delivery note passes on: a warehouse transfer of its
// goods from the note's warehouse to another one, and an "Entrada Directa"
// stock journal in another company (or the current one). Each is written
// in one transaction together with the link on the note (DestinoEmpresa,
// DestinoTipoDoc, DestinoNumDoc), so that a failure leaves neither the
// document nor the link; the new documents point back to the note through
// their Origen fields (OrigenTipoDoc 4, "Compra"). A note already linked
// is asked about first, and the new document takes the link over.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class TkxConnection;

namespace purchases {

// The document kinds of the link, those of a stock movement's origin.
inline constexpr int kDestinoEntSal = 0;
inline constexpr int kDestinoTraspaso = 2;
inline constexpr int kOrigenCompra = 4;
inline constexpr int kDestinoVenta = 5;

// The starts of the questions on a note already linked, before its number
// and ". ¿Desea continuar?": the sales note's and the transfer's.
extern const QString kAlbaranVinculadoVenta;    // "Este albarán de compra ya esta vinculado con el Documento: "
extern const QString kAlbaranVinculadoTraspaso; // "Este Albarán de Compra ya esta vinculado con el Documento: "

// What the dialogs propose from a note: its series, its warehouse and the
// document it is linked to (empty when none).
struct TDatosAlbaranCompra {
    int Serie = 0;
    QString Almacen;
    QString DestinoNumDoc;
};

// The note of the current company; raises when it is missing.
TDatosAlbaranCompra LeerAlbaranCompra(TkxConnection* connection, const QString& numero);
// True for a note not linked yet; for one linked already, the answer to
// the question that starts with `pregunta` (default Yes).
bool ContinuarConAlbaranCompra(const TDatosAlbaranCompra& albaran, const QString& pregunta);

// Writes the link on the note, inside the caller's transaction.
void VincularAlbaranCompra(TkxConnection* connection, const QString& numero, int empresa, int tipoDoc, const QString& documento);

// The transfer made from a note: a header of the series from the note's
// warehouse to AlmacenDestino on Fecha (its centre the note's, the note as
// its external document and origin) and one line per note line, in Linea
// order, into AlmacenDestino out of the line's warehouse, at the line's
// PrecioNetoDL, a product line carrying the product's name.
struct TTraspasoAlbaranCompra {
    QString Albaran;
    int Serie = 1;
    QString AlmacenDestino;
    QDateTime Fecha;
    // Called after each line is posted (the tests stop the program there).
    std::function<void(int linea)> DespuesDeLinea;
};

// Writes the transfer and the note's link in one transaction on the
// connection given and returns the transfer's number.
QString CrearTraspasoAlbaranCompra(TkxConnection& connection, const TTraspasoAlbaranCompra& datos);

// The "Entrada Directa" of a note in a company (0: the current one), on a
// connection of its own: a journal of entries (CodDiario 0) numbered by
// counter 13 of that company for the note's series at the note's date, one
// entry line per note line at the line's PrecioNetoDL, and the note's
// link. Into another company the user's group must be allowed there, every
// warehouse and product must exist there, and in any company the note's
// date must be outside its protected stock period.
class TpuEntradaAlbaranCompra : public QObject {
public:
    // On a connection of its own with the settings of `principal` (none:
    // the program's shared connection).
    explicit TpuEntradaAlbaranCompra(QObject* owner = nullptr, TkxConnection* principal = nullptr);
    ~TpuEntradaAlbaranCompra() override;

    QString Albaran;
    int EmpresaDestino = 0;
    std::function<void(int linea)> DespuesDeLinea;

    // The company written: EmpresaDestino, or the current one for 0.
    int Empresa() const;
    // The run in its transaction: the journal's number, empty when the
    // note has no lines and nothing was written. Raises, having written
    // nothing, on any failure.
    QString Ejecutar();
    // The work alone, inside the caller's transaction on Connection().
    QString CrearEntrada();
    TkxConnection* Connection() const { return m_connection; }

private:
    TkxConnection* m_connection;
};

} // namespace purchases
