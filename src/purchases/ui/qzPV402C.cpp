/*
 * Posts one purchase invoice to the journal through an options window that asks for the entry
 * date. The caller passes the invoice to SetFactura once mfOnCreate has added the date row, and OK
 * merely closes the window with mrOk: the posting is the separate call to Contabilizar. The
 * accounts are loaded into m_parametros on creation, replaced there by EditarParametros after a
 * successful save, and copied from there into the posting run.
 */
#include "purchases/ui/qzPV402C.h"

#include "accounting/qzAsiento.h"
#include "app/kxDlgAvancedUser.h"
#include "documents/ui/documentsVentana.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "purchases/qzAsientoCompras.h"
#include "purchases/ui/qzPV402D.h"

#include <QPushButton>

namespace purchases {

namespace {
const QString kClasePV402C = QStringLiteral("TqzPV402C");
const QString kFechaAsiento = QStringLiteral("FechaAsiento");
} // namespace

void CargarCuentasPV402C(TkxConnection* connection, TAsientoParametros& p) { p.Cargar(connection, kClasePV402C); }

void GuardarCuentasPV402C(TkxConnection* connection, const TAsientoParametros& p)
{
    // Shared by every user: only who may enter the restricted areas changes them.
    if (!RestrictedAreaOpen()) RaiseStop(RestrictedAreaRefusal(Session().CurrentUserLogin));
    p.Guardar(connection, kClasePV402C);
}

TqzPV402C::TqzPV402C(QObject* caller, bool embedded)
    : TkxModuleOptionsForm(caller, embedded), m_parametros(std::make_unique<TAsientoParametros>())
{
}

// Defined here because the header only forward-declares TAsientoParametros, and the unique_ptr
// needs the complete type to delete it.
TqzPV402C::~TqzPV402C() = default;

void TqzPV402C::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Asiento Factura Compras"));
    SetButtonsMode(1);
    resize(520, 150);
    OptionSheet->Add(QStringLiteral("Fecha Asiento"), kFechaAsiento, ntDate);
    btnUser->setText(QStringLiteral("Parametros Asiento"));
    btnUser->show();
    CargarCuentasPV402C(Connection(), *m_parametros);
}

// The date row must already exist. The date is stored with time 00:00, as Contabilizar does for
// the entry.
void TqzPV402C::SetFactura(const QString& numero, const QDate& fecha)
{
    m_factura = numero;
    OptionSheet->NodeByName(kFechaAsiento)->SetValue(Variant(QDateTime(fecha, QTime(0, 0))));
}

QDate TqzPV402C::FechaAsiento() const
{
    const Variant v = OptionSheet->NodeByName(kFechaAsiento)->GetValue();
    // A cleared row gives a null QDate, not today's date.
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

void TqzPV402C::Execute() { SetModalResult(mrOk); }

void TqzPV402C::UserButtonClick(QObject*) { EditarParametros(); }

void TqzPV402C::EditarParametros()
{
    // Asked before anything is shown: a user without the permission names
    // one who has it, or nothing changes.
    app::CheckRestrictedAreaAccess();
    // Lives until the method returns, so it also spans GuardarCuentasPV402C, which stops unless
    // RestrictedAreaOpen() holds.
    TkxRestrictedAreaUnlock abierto;
    // Read again because the accounts are shared and may have changed since this window was
    // created.
    CargarCuentasPV402C(Connection(), *m_parametros);
    // The editor writes into this copy, so leaving it without OK keeps m_parametros as loaded. The
    // copy is assigned back after the save, so a stop raised there keeps the old values too.
    TAsientoParametros editados = *m_parametros;
    auto* w = dynamic_cast<TqzPV402D*>(CreateModule(QStringLiteral("TqzPV402D"), this));
    if (!w) return;
    documents::TLiberarModuloDocumento liberar{w};
    w->SetParametros(&editados);
    if (w->ShowModuleModal() != mrOk) return;
    GuardarCuentasPV402C(Connection(), editados);
    *m_parametros = editados;
}

bool TqzPV402C::Contabilizar()
{
    int empresa = 0;
    int numero = 0;
    int ejercicio = 0;
    {
        // The results are copied out of this block so that the posting object is destroyed before
        // a message or the entry's window appears.
        TpuAsiento asiento(nullptr, Connection());
        asiento.Parametros = *m_parametros;
        asiento.Factura = m_factura;
        asiento.FechaAsiento = QDateTime(FechaAsiento(), QTime(0, 0));
        if (!asiento.Execute(true)) return false;
        empresa = asiento.Empresa;
        numero = asiento.Numero;
        ejercicio = asiento.Ejercicio;
    }
    // With company 1 current, entry 15 made in company 2 is only announced; made in company 1 it
    // opens. A number of 0 or less in the current company opens nothing, and the method still
    // returns true.
    if (empresa != CurrentCompany()) {
        ShowMessageKind(QStringLiteral("Asiento: ") + QString::number(numero) + QStringLiteral(". Para Visualizarlo debe ir a la Empresa: ") +
                            QString::number(empresa),
                        QString(), TMsgDlgType::mtInformation);
    } else if (numero > 0) {
        documents::AbrirModuloDocumento(nullptr, QStringLiteral("TqzZEV521"), Variant(VariantList{Variant(ejercicio), Variant(numero)}), false);
    }
    return true;
}

} // namespace purchases
