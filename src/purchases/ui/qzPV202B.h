// "Imprimir Pedido" (PV202B): the print options of one purchase order, as
// the order rules' print action opens them: the supplier's format for the
// series (else series "A"'s, else "Estandard"), both his e-mail addresses
// joined by ";" and his language; the order printed on the chosen printer
// in the company's copies of orders, previewed, or previewed and then
// written as the PDF "Pedido <number> - <company>", signed or e-mailed as
// asked. Its first print marks an order in "Edición" "Impreso".
#pragma once

#include "purchases/ui/qzPV102B.h"

namespace purchases {

// The supplier's two e-mail addresses as one: "a;b", an empty one left out.
QString DireccionesEmailProveedor(const QString& email1, const QString& email2);

class TqzPV202B : public TqzImprimirDocumentoCompra {
    Q_OBJECT
public:
    using TqzImprimirDocumentoCompra::TqzImprimirDocumentoCompra;
    QString Titulo() const override { return QStringLiteral("Imprimir Pedido"); }
    QString PalabraDocumento() const override { return QStringLiteral("Pedido"); }
    QString TipoDocumentoPDF() const override { return QStringLiteral("PedidoC"); }

protected:
    int TipoDoc() const override;
    QString DireccionEmail(const QString& email1, const QString& email2) const override;
};

} // namespace purchases
