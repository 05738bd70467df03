// The totals record of a quote or order as stored, and the invoiced
// customer's credit against the document's growth.
#include "sales/pcEdicionDocumentosVentas.h"

#include "documents/kxTotalesFra.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcCreditoClientes.h"
#include "sales/qzDesglosarBases.h"
#include "sales/salesEdicionControl_p.h"
#include "sales/salesOptions.h"

namespace sales {

void TpcEdicionDocumentosVentas::CalcularTotales()
{
    CalcularTotalesDocumento(
        *m_cab, *m_totales,
        [this](const QString& numero) {
            m_desglosarBases->Execute(numero, CabCampo(QStringLiteral("TipoDoc"))->AsInteger(), *m_totales);
        },
        QStringLiteral("TotalConIVA"), [this](const QString& nombre, Money valor) { SetVariable(nombre, valor); });
}

// Once a check has passed, the credit left is kept and a line post only
// takes its amount from it, without reading the customer's pending amounts
// again (salesEdicionControl_p.h).
void TpcEdicionDocumentosVentas::ComprobarCredito(Money importe)
{
    if (!SalesOptions().AvisaLimiteCredito) return;
    sales::AcumularCredito(*m_credito, m_creditoConocido, m_creditoCliente, m_creditoLibre,
                           CabCampo(QStringLiteral("FraCliente"))->AsInteger(), importe);
}

} // namespace sales
