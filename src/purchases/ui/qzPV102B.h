// "Imprimir Presupuesto" (PV102B): the print options of one purchase quote
// on the documents' print window: the supplier's format for the series,
// his e-mail address (the second when he has one) and language; the quote
// printed, previewed or written as the PDF "Peticion Presupuesto <number>
// - <company>", signed or e-mailed as asked. Its first print marks a quote
// in "Edición" "Impreso".
//
// What it shares with the order's print options (PV202B): the supplier's
// document settings (TqzGetFormatoDocumento) and the report of purchase
// quotes and orders of the kind.
#pragma once

#include "documents/ui/documentsPrint.h"

namespace purchases {

class TqrPedidosCompras;

// The print options of a purchase quote or order: the supplier's format,
// the address DireccionEmail makes of his two, his language and his
// contacts' e-mail lookup; the report of the kind TipoDoc.
class TqzImprimirDocumentoCompra : public documents::TqzImprimirDocumento {
    Q_OBJECT
public:
    using documents::TqzImprimirDocumento::TqzImprimirDocumento;
    int CopiasDocumento() const override;
    // The report, once made (owned by the window).
    TqrPedidosCompras* Informe() const;

protected:
    virtual int TipoDoc() const = 0;
    virtual QString DireccionEmail(const QString& email1, const QString& email2) const = 0;
    void LeerParte(int serie, int proveedor) override;
    TkxQueryPageReport* CrearInforme() override;
    void PrepararDocumento(TkxQueryPageReport* informe, const QString& formato, const QString& numero) override;
};

class TqzPV102B : public TqzImprimirDocumentoCompra {
    Q_OBJECT
public:
    using TqzImprimirDocumentoCompra::TqzImprimirDocumentoCompra;
    QString Titulo() const override { return QStringLiteral("Imprimir Presupuesto"); }
    QString PalabraDocumento() const override { return QStringLiteral("Peticion Presupuesto"); }
    QString AsuntoDocumento() const override { return QString::fromUtf8("Petición Presupuesto"); }
    QString TipoDocumentoPDF() const override { return QStringLiteral("PresupuestoC"); }

protected:
    int TipoDoc() const override;
    QString DireccionEmail(const QString& email1, const QString& email2) const override;
};

} // namespace purchases
