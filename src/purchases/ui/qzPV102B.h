// "Imprimir Presupuesto" (PV102B): the print options of one purchase quote
// on the documents' print window: the supplier's format for the series,
// his e-mail address (the second when he has one) and language; the quote
// printed, previewed or written as the PDF "Peticion Presupuesto <number>
// - <company>", signed or e-mailed as asked. Its first print marks a quote
// in "Edición" "Impreso".
#pragma once

#include "documents/ui/documentsPrint.h"

namespace purchases {

class TqrPedidosCompras;

class TqzPV102B : public documents::TqzImprimirDocumento {
    Q_OBJECT
public:
    using documents::TqzImprimirDocumento::TqzImprimirDocumento;
    QString Titulo() const override { return QStringLiteral("Imprimir Presupuesto"); }
    QString PalabraDocumento() const override { return QStringLiteral("Peticion Presupuesto"); }
    QString AsuntoDocumento() const override { return QString::fromUtf8("Petición Presupuesto"); }
    QString TipoDocumentoPDF() const override { return QStringLiteral("PresupuestoC"); }
    int CopiasDocumento() const override;
    // The report, once made (owned by the window).
    TqrPedidosCompras* Informe() const;

protected:
    void LeerParte(int serie, int proveedor) override;
    TkxQueryPageReport* CrearInforme() override;
    void PrepararDocumento(TkxQueryPageReport* informe, const QString& formato, const QString& numero) override;
};

} // namespace purchases
