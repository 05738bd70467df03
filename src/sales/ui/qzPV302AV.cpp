/*
 * Collects the data of a sales delivery note in an option sheet and has it created from a purchase
 * note. PrepareShow reads the purchase note and may stop the opening; Execute checks the rows,
 * creates the note and opens it. The purchase note's number, kept in m_numero, links the two
 * steps.
 */
#include "sales/ui/qzPV302AV.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzOpcionesEmpresa.h"
#include "products/dmAlmacenes.h"
#include "purchases/pcDocumentosAlbaranCompra.h"
#include "sales/pcAlbaranVentaCompra.h"

namespace sales {

const QString kRevisarPreciosAlbaranVenta = QString::fromUtf8("ATENCIÓN: No olvide revisar los Precios en el Albarán de Venta");

namespace {

const QString kAvCliente = QStringLiteral("Cliente");
const QString kAvFecha = QStringLiteral("Fecha");
const QString kAvSerie = QStringLiteral("Serie");
const QString kAvAlmacen = QStringLiteral("Almacen");

} // namespace

void TqzPV302AV::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QString::fromUtf8("Crear Albarán de Venta"));
    resize(420, 220);
    OptionSheet->Add(QStringLiteral("Cliente"), kAvCliente, ntInteger)->LookupModule = QStringLiteral("TqzVE010");
    // Today with the time set to midnight, so the row holds a plain date.
    OptionSheet->Add(QStringLiteral("Fecha"), kAvFecha, ntDate)->SetValue(Variant(QDateTime(CurrentDateTime().date(), QTime(0, 0))));
    OptionSheet->Add(QStringLiteral("Serie"), kAvSerie, ntList)->Items() = masters::ValoresSeries();
    OptionSheet->Add(QStringLiteral("Almacen"), kAvAlmacen, ntString)->LookupListClass = [](QObject* owner) {
        return new products::TluAlmacenes(owner);
    };
}

void TqzPV302AV::PrepareShow()
{
    TkxModuleOptionsForm::PrepareShow();
    // A number given through Open wins; the link value is used only when there is none.
    if (m_numero.isEmpty()) m_numero = Link().InputValue.ToString();
    const purchases::TDatosAlbaranCompra albaran = purchases::LeerAlbaranCompra(Connection(), m_numero);
    // Thrown with an empty text before any row is proposed.
    if (!purchases::ContinuarConAlbaranCompra(albaran, purchases::kAlbaranVinculadoVenta)) throw EAbort(QString());
    OptionSheet->NodeByName(kAvAlmacen)->SetValue(Variant(albaran.Almacen));
    OptionSheet->NodeByName(kAvSerie)->SetValue(Variant(albaran.Serie));
}

int TqzPV302AV::Open(const QString& numero)
{
    m_numero = numero;
    return ShowModuleModal();
}

void TqzPV302AV::Execute()
{
    const auto valor = [this](const QString& nombre) { return OptionSheet->NodeByName(nombre)->GetValue(); };
    TAlbaranVentaCompra datos;
    datos.AlbaranCompra = m_numero;
    // An empty row and a typed 0 both become 0 and are refused below as a missing customer.
    datos.Cliente = valor(kAvCliente).IsEmpty() ? 0 : static_cast<int>(valor(kAvCliente).ToInt());
    if (datos.Cliente == 0) RaiseStop(QStringLiteral("Debe llenar el campo ") + OptionSheet->NodeByName(kAvCliente)->GetCaption());
    const Variant fecha = valor(kAvFecha);
    // A cleared date falls back to today.
    datos.Fecha = fecha.IsEmpty() ? CurrentDateTime().date() : fecha.ToDateTime().date();
    datos.Serie = valor(kAvSerie).ToInt();
    datos.Almacen = valor(kAvAlmacen).ToString();
    {
        // The block ends the hourglass before the warning waits for the user. If the creation
        // throws, m_venta is not assigned and the dialog's result is not set.
        TkxHourglass reloj;
        m_venta = CrearAlbaranVentaCompra(*Connection(), datos);
    }
    ShowWarning(kRevisarPreciosAlbaranVenta);
    // The result is set before the sales note window opens, since that call is modal and returns
    // only when the window closes.
    SetModalResult(mrOk);
    ShowModuleModalWithKey(QStringLiteral("TqzVE302"), Variant(m_venta));
}

} // namespace sales
