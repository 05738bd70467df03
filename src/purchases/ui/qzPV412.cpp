/*
 * Reverses the ticked purchase invoices in one run of a process unit. ExecuteSelection checks the
 * rights, reads the ticked rows and starts the unit, which asks SupplyFactura for one invoice
 * after another until none is left.
 */
#include "purchases/ui/qzPV412.h"

#include "framework/data/kxMessages.h"
#include "framework/windows/kxHourglass.h"
#include "purchases/puFacturarCompras.h"
#include "purchases/ui/purchasesAsistentes_p.h"

namespace purchases {

TqzPV412::~TqzPV412() = default;

void TqzPV412::mfOnCreate()
{
    // Whatever the user chose: invoices not yet reversed.
    PrepararAsistente(QStringLiteral("Retroceso de Facturas Compras"), QStringLiteral(">=1"),
                      {QStringLiteral("Numero"), QStringLiteral("FechaFra"), QStringLiteral("FraProveedor"), QStringLiteral("Proveedor"),
                       QStringLiteral("Nombre"), QStringLiteral("TotalFactura"), QStringLiteral("Estado")});
}

void TqzPV412::OpenRecord() { AbrirFactura(false); }

void TqzPV412::ExecuteSelection()
{
    {
        TkxHourglass wait;
        TkxStatusText estado(QStringLiteral("Iniciando Retroceso"));
        // With nothing ticked, neither rights nor process are touched and the filter page returns.
        if (Selection().GetCount() > 0) {
            ComprobarDerechosRetroceso();
            LeerMarcadas();
            // The unit is created once and kept, so later runs reuse it and its handler.
            if (!m_proceso) {
                m_proceso = new TpuRetrocesoFacturacion(this, WizardConnection());
                m_proceso->OnNextItem = [this](TkxProcessUnit* sender, bool& done) { SupplyFactura(sender, done); };
            }
            m_proceso->FacturasDelProceso = Facturas();
            if (m_proceso->Execute(false)) ShowMessageKind(QStringLiteral("Retroceso Finalizado Correctamente"), QString(), TMsgDlgType::mtInformation);
        }
    }
    ShowFilterPage();
}

// SiguienteFactura writes the next number into the unit; its false answer ends the run.
void TqzPV412::SupplyFactura(TkxProcessUnit*, bool& done) { done = !SiguienteFactura(m_proceso->Factura); }

} // namespace purchases
