/*
 * Opens one and the same needs report under three titles; Iniciar does the work, and the windows
 * differ here only in title and document kind.
 */
#include "sales/ui/qzVE221.h"

#include "sales/dmDocumentosVentas.h"
#include "sales/ui/qrNecesidadesPedidos.h"

namespace sales {

void TqzVE221::Iniciar(const QString& titulo, int tipoDoc)
{
    SetTitle(titulo);
    report = new TqrNecesidadesSegunPedidos(this, Connection());
    // The kind is set before the report is handed to the window, so it is never attached without
    // one.
    report->SetTipoDoc(tipoDoc);
    SetReport(report);
}

void TqzVE221::mfOnCreate() { Iniciar(QStringLiteral("Calculo Necesidades Pedidos"), kTipoDocPedido); }

void TqzVE221D::mfOnCreate() { Iniciar(QStringLiteral("Calculo Necesidad Pedido"), kTipoDocPedido); }

void TqzVE221P::mfOnCreate() { Iniciar(QStringLiteral("Calculo Necesidad Presupuesto"), kTipoDocPresupuesto); }

} // namespace sales
