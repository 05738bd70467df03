// A new sales delivery note made out of an issued invoice, for the
// invoice window's "Crear Factura Rectificativa o Abono... " (rectifying
// note: quantities and amounts with the opposite sign) and "Duplicar
// Factura... " (the same note again). Neither writes an invoice: the user
// completes the note and invoices it in the series chosen here.
//
// The note's header is the invoice's first delivery note (in number order)
// and its lines are those of all the invoice's notes, numbered 10000,
// 20000 ... across them. The note is dated today (CurrentDate), numbered
// by the delivery-note counter (kind 9) of the series, in edition, at
// today's rate of its currency when there is one, and records the invoice
// it comes from (AbonoDeFactura, AbonoFechaFra); the rectifying note's
// comment is "Factura Rectificativa".
//
// The component works on the connection it is given (the program's shared
// one for the invoice window) and keeps its data components from one run
// to the next; its owner is the invoice window.
#pragma once

#include <QObject>
#include <QString>

class TkxConnection;

namespace masters {
class TdcContadores;
class TspGetCotizacionMoneda;
} // namespace masters

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TdcFacturasVentas;
class TdcFacturasVentasAlba;

// The refusals before anything is written.
extern const QString kAlbaranDesdeFacturaSinSerie;  // "Debe Seleccionar una Serie "
extern const QString kAlbaranDesdeFacturaRetrocedida; // "Factura Retrocedida!"
// The rectifying note's comment.
extern const QString kComentarioFacturaRectificativa; // "Factura Rectificativa"

class TpcAlbaranDesdeFactura : public QObject {
public:
    TpcAlbaranDesdeFactura(QObject* owner, TkxConnection* connection);
    ~TpcAlbaranDesdeFactura() override;

    // Makes the note out of the invoice `numFactura` of the current company
    // in the series `serie` (1-26), rectifying (negated) or a duplicate,
    // and returns its number; empty when the invoice has no delivery notes
    // (nothing written). Refused with EStop for series 0
    // (kAlbaranDesdeFacturaSinSerie) and for a reversed invoice, Estado 0
    // (kAlbaranDesdeFacturaRetrocedida); a missing invoice or first note
    // raises EkxDCRecordNotFound; all before anything is written. The
    // header, the lines and the counter's step are one transaction on the
    // connection (joining the caller's when one is open): any error rolls
    // it all back, the counter's number included, and goes on to the
    // caller.
    QString Crear(const QString& numFactura, int serie, bool rectificativa);

private:
    void CrearCabecera(int serie, bool rectificativa);
    void CopiarLineas(const QString& numAlbaran, bool rectificativa);
    void Cancelar();

    TdcFacturasVentas* m_factura = nullptr;
    TdcFacturasVentasAlba* m_albaranes = nullptr;
    TdcAlbaranesVentasCab* m_origen = nullptr;
    TdcAlbaranesVentasCab* m_nuevo = nullptr;
    TdcAlbaranesVentasLin* m_origenLin = nullptr;
    TdcAlbaranesVentasLin* m_nuevoLin = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    masters::TspGetCotizacionMoneda* m_cotizacion = nullptr;
    TkxConnection* m_connection = nullptr;
    QString m_numero;
    int m_linea = 0;
};

} // namespace sales
