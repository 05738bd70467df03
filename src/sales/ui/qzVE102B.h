// "Imprimir Presupuesto" (VE102B): the print options of one sales quote,
// the order's window (qzVE202B.h) with the quote's report, copies and
// document word.
#pragma once

#include "sales/ui/qzVE202B.h"

namespace sales {

class TqzVE102B : public TqzImprimirDocumentoVenta {
    Q_OBJECT
public:
    using TqzImprimirDocumentoVenta::TqzImprimirDocumentoVenta;
    QString Titulo() const override { return QStringLiteral("Imprimir Presupuesto"); }
    QString PalabraDocumento() const override { return QStringLiteral("Presupuesto"); }
    QString TipoDocumentoPDF() const override { return QStringLiteral("PresupuestoV"); }
    int CopiasDocumento() const override;

protected:
    TqrDocumentosVentas* CrearInforme() override;
};

} // namespace sales
