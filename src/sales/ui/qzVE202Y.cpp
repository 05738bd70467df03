/*
 * Shows the web state and remarks of one order and sends the user's change of them. The sheet
 * holds what the user sees, while the rules object reads the order, proposes the values and
 * carries out the change. BeforeShowModule loads the order through SetPedido, and Execute checks
 * the choice before running it, so a refusal and a failed run end differently.
 */
#include "sales/ui/qzVE202Y.h"

#include "exchange/vumoPedidosCab.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxVariant.h"
#include "framework/windows/kxDSheet.h"
#include "sales/pcEstadoWebPedido.h"

namespace sales {

namespace {
const QString kNuevoEstadoVE202Y = QStringLiteral("NuevoEstado");
const QString kObservacionesVE202Y = QStringLiteral("Observaciones");
} // namespace

void TqzVE202Y::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Cambiar Estado en web vumo"));
    SetButtonsMode(1);
    resize(460, 160);
    // Needed before BeforeShowModule, as SetDespuesAlbaran and SetPedido use it without a null
    // test.
    m_reglas = new TpcEstadoWebPedido(this, Connection());
    TkxDataSheetNode* estado = OptionSheet->Add(QStringLiteral("Nuevo Estado"), kNuevoEstadoVE202Y, ntList);
    // The order of these items matters, since NuevoEstado returns the chosen index as the state.
    estado->Items() << exchange::EstadosPedidoVumo();
    estado->SetValue(Variant(exchange::kEstadoVumoPendiente));
    OptionSheet->Add(kObsSeguimientoWeb, kObservacionesVE202Y, ntString)->SetValue(Variant(QString()));
}

void TqzVE202Y::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    // The editing component's link value: [after-delivery-note flag, number].
    const Variant& valor = Link().InputValue;
    if (valor.IsArray()) {
        const VariantList& lista = valor.ToArray();
        // The flag goes in before the order is read. With [1, "A7"] DespuesAlbaran becomes true
        // and then A7 is loaded; an empty array sets it to false and loads nothing.
        SetDespuesAlbaran(!lista.isEmpty() && lista[0].ToInt() != 0);
        if (lista.size() > 1) SetPedido(lista[1].ToString());
    }
}

void TqzVE202Y::SetDespuesAlbaran(bool despues) { m_reglas->DespuesAlbaran = despues; }

void TqzVE202Y::SetPedido(const QString& numero)
{
    m_reglas->SetPedido(numero);
    // Replaces the starting values of the sheet with those the rules object holds after reading
    // the order.
    OptionSheet->NodeByName(kNuevoEstadoVE202Y)->SetValue(Variant(m_reglas->NuevoEstado()));
    OptionSheet->NodeByName(kObservacionesVE202Y)->SetValue(Variant(m_reglas->Observaciones()));
}

int TqzVE202Y::NuevoEstado() const { return OptionSheet->NodeByName(kNuevoEstadoVE202Y)->GetAsInteger(); }

QString TqzVE202Y::Observaciones() const
{
    const Variant v = OptionSheet->NodeByName(kObservacionesVE202Y)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}

void TqzVE202Y::Execute()
{
    const int estado = NuevoEstado();
    const QString observaciones = Observaciones();
    // A refused choice leaves the window open for another.
    TpcEstadoWebPedido::Comprobar(estado, observaciones);
    // Once the check has passed, a failure closes the window with Cancel, and the exception is
    // thrown on so that the caller's side can show it.
    try {
        m_reglas->Ejecutar(estado, observaciones);
    } catch (...) {
        SetModalResult(mrCancel);
        throw;
    }
    SetModalResult(mrOk);
}

} // namespace sales
