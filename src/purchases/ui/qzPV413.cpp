/*
 * Posts the ticked purchase invoices to the ledger in one run and then lists the entries made.
 * ExecuteSelection loads the accounts and ticked rows into a TpuAsiento, which calls back twice:
 * SupplyFactura gives it the next invoice, and AddAsiento copies its current entry into m_lista.
 */
#include "purchases/ui/qzPV413.h"

#include "accounting/ui/qzZEVResultadoAsientos.h"
#include "framework/data/kxDataSet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "purchases/qzAsientoCompras.h"
#include "purchases/ui/purchasesAsistentes_p.h"
#include "purchases/ui/qzPV402D.h"

namespace purchases {

TqzPV413::~TqzPV413() = default;

void TqzPV413::mfOnCreate()
{
    // Whatever the user chose: invoices "Editada" or "Facturada", never
    // posted or reversed ones.
    PrepararAsistente(QStringLiteral("Asiento Facturas Compras"), QStringLiteral("2|1"),
                      {QStringLiteral("Numero"), QStringLiteral("FechaFra"), QStringLiteral("FraProveedor"), QStringLiteral("Proveedor"),
                       QStringLiteral("Nombre"), QStringLiteral("TotalFactura")});
    m_lista = accounting::CreateListaAsientosDataSet(this);
    SetUserButton(QStringLiteral("Parametros Asiento"), [this] { EditarParametros(); });
}

void TqzPV413::OpenRecord() { AbrirFactura(InModalLoop()); }

TAsientoParametros TqzPV413::LeerParametros()
{
    // The values are stored under this window's class name, so reading and saving must use the
    // same one.
    TAsientoParametros p;
    p.Cargar(WizardConnection(), ClassName());
    return p;
}

void TqzPV413::EditarParametros()
{
    // The accounts serve every user: only who may enter the restricted
    // areas changes them, refused before anything is shown.
    if (!RestrictedAreaOpen()) RaiseStop(RestrictedAreaRefusal(Session().CurrentUserLogin));
    TAsientoParametros p = LeerParametros();
    auto* w = dynamic_cast<TqzPV402D*>(CreateModule(QStringLiteral("TqzPV402D"), this));
    if (!w) return;
    // Declared after the parameters, the guard is destroyed before them, so the dialog is released
    // while the values it points to still exist.
    documents::TLiberarModuloDocumento liberar{w};
    w->SetParametros(&p);
    // Anything but OK leaves the stored accounts as they were.
    if (w->ShowModuleModal() != mrOk) return;
    p.Guardar(WizardConnection(), ClassName());
}

void TqzPV413::ExecuteSelection()
{
    // Declared outside the block so that the result list opens after the wait cursor and status
    // text are gone.
    bool hecho = false;
    {
        TkxHourglass wait;
        TkxStatusText estado(QStringLiteral("Creando Asientos"));
        LeerMarcadas();
        if (!m_asiento) {
            m_asiento = new TpuAsiento(this, WizardConnection());
            m_asiento->OnNextItem = [this](TkxProcessUnit* sender, bool& done) { SupplyFactura(sender, done); };
            m_asiento->OnProgress = [this](TkxProcessUnit* sender) { AddAsiento(sender); };
        }
        // Read at each run, so accounts changed since the last one take effect although the unit
        // is reused.
        m_asiento->Parametros = LeerParametros();
        m_asiento->FacturasDelProceso = Facturas();
        // Entries of the previous run are removed first, or the list would mix both runs.
        while (!m_lista->IsEmpty()) {
            m_lista->First();
            m_lista->Delete();
        }
        hecho = m_asiento->Execute(false);
    }
    if (hecho) accounting::ShowResultadoAsientos(m_lista, WizardConnection());
    ShowFilterPage();
}

void TqzPV413::SupplyFactura(TkxProcessUnit*, bool& done)
{
    done = !SiguienteFactura(m_asiento->Factura);
    if (!done) ModuleStatusBar().SetText(QStringLiteral("Factura: ") + m_asiento->Factura);
}

void TqzPV413::AddAsiento(TkxProcessUnit*)
{
    accounting::AddListaAsientos(m_lista, m_asiento->Empresa, m_asiento->Ejercicio, m_asiento->Nombre, m_asiento->Fecha,
                                 m_asiento->Numero);
}

} // namespace purchases
