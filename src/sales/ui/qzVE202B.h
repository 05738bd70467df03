// "Imprimir Pedido" (VE202B) and its quote twin "Imprimir Presupuesto"
// (VE102B): the print options of one sales document. SetDocumento takes
// the document's series, customer and number (or the link value [series,
// customer, number] when the window opens) and proposes the customer's
// print format (else the series'), its e-mail address and language; the
// buttons print (on the chosen printer, the company's copies of the kind
// proposed), preview, or preview and then write the PDF named by the
// document word, number and company, signed or e-mailed as asked.
#pragma once

#include "documents/ui/documentsPrint.h"
#include "sales/ui/qrDocumentosVentas.h"

namespace sales {

// The documents' print options (documents/ui/documentsPrint.h) of a
// sales document: the customer's format and e-mail addresses.
class TqzImprimirDocumentoVenta : public documents::TqzImprimirDocumento {
    Q_OBJECT
public:
    using documents::TqzImprimirDocumento::TqzImprimirDocumento;
    // The report, once made (owned by the window).
    TqrDocumentosVentas* Informe() const { return static_cast<TqrDocumentosVentas*>(InformeDocumento()); }

protected:
    void LeerParte(int serie, int cliente) override;
    TqrDocumentosVentas* CrearInforme() override = 0;
    void PrepararDocumento(TkxQueryPageReport* informe, const QString& formato, const QString& numero) override;
};

class TqzVE202B : public TqzImprimirDocumentoVenta {
    Q_OBJECT
public:
    using TqzImprimirDocumentoVenta::TqzImprimirDocumentoVenta;
    QString Titulo() const override { return QStringLiteral("Imprimir Pedido"); }
    QString PalabraDocumento() const override { return QStringLiteral("Pedido"); }
    QString TipoDocumentoPDF() const override { return QStringLiteral("PedidoV"); }
    int CopiasDocumento() const override;

protected:
    TqrDocumentosVentas* CrearInforme() override;
};

} // namespace sales
