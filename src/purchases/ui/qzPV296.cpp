/*
 * Builds an option sheet, fills its gaps from a purchase order and hands the choices to
 * CrearPedidoVentaEmpresa, which makes the sales order. The option nodes are the working state:
 * the getters read them afresh at each call, and both the user settings and the creation go
 * through those getters. Mostrar must run first, because it sets m_pedido, the order Ejecutar
 * works on. Execute wraps Ejecutar, turning success into mrOk, which is the result Mostrar waits
 * for, and keeping exceptions inside the window.
 */
#include "purchases/ui/qzPV296.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/pcPedidoVentaEmpresa.h"

namespace purchases {

namespace {
const QString kEmpresa = QStringLiteral("EmpresaDestino");
const QString kCliente = QStringLiteral("Cliente");
const QString kFecha = QStringLiteral("Fecha");
const QString kSerie = QStringLiteral("Serie");
const QString kAlmacen = QStringLiteral("Almacen");

// An empty cell reads as 0, the value the company and customer options use for "not given", so
// callers test for 0 alone.
int Entero(const TkxDataSheetNode* n)
{
    const Variant v = n->GetValue();
    return v.IsEmpty() ? 0 : static_cast<int>(v.ToInt());
}
} // namespace

void TqzPV296::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Crear comp Pedido de Venta en Empresa"));
    resize(460, 240);
    TkxDataSheetNode* empresa = OptionSheet->Add(QStringLiteral("Empresa Destino"), kEmpresa, ntInteger);
    empresa->LookupListClass = [](QObject* owner) { return new masters::TluEmpresa(owner); };
    empresa->SetValue(Variant(0));
    OptionSheet->Add(QStringLiteral("Cliente"), kCliente, ntInteger)->SetValue(Variant(0));
    OptionSheet->Add(QStringLiteral("Fecha"), kFecha, ntDate)->SetValue(Variant(CurrentDate()));
    TkxDataSheetNode* serie = OptionSheet->Add(QStringLiteral("Serie"), kSerie, ntList);
    // The blank first item makes the list index equal the series number: index 0 is no series, 1
    // is CounterSeriesLetter(1) and 26 the last letter. Serie() and the stored setting rely on
    // this match.
    serie->Items() << QString();
    for (int n = 1; n <= 26; ++n) serie->Items() << masters::CounterSeriesLetter(n);
    serie->SetValue(Variant(0));
    OptionSheet->Add(QStringLiteral("Almacen"), kAlmacen, ntString);
}

// The date is not restored, so it stays at the day set in mfOnCreate.
void TqzPV296::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    const int serie = ReadUserInteger(kSerie, 0);
    OptionSheet->NodeByName(kEmpresa)->SetValue(Variant(ReadUserInteger(kEmpresa, 0)));
    OptionSheet->NodeByName(kCliente)->SetValue(Variant(ReadUserInteger(kCliente, 0)));
    // A stored value outside the list falls back to the blank item: 26 is kept, while 27 or -1
    // becomes 0.
    OptionSheet->NodeByName(kSerie)->SetValue(Variant(serie >= 0 && serie <= 26 ? serie : 0));
    OptionSheet->NodeByName(kAlmacen)->SetValue(Variant(ReadUserString(kAlmacen, QString())));
}

void TqzPV296::SaveUserSettings()
{
    // Saves the sheet's own values, so a company left at 0 is stored as 0 and not as the current
    // company that Ejecutar puts in its place.
    TkxModuleOptionsForm::SaveUserSettings();
    WriteUserInteger(kEmpresa, EmpresaDestino());
    WriteUserInteger(kCliente, Cliente());
    WriteUserInteger(kSerie, Serie());
    WriteUserString(kAlmacen, Almacen());
}

int TqzPV296::EmpresaDestino() const { return Entero(OptionSheet->NodeByName(kEmpresa)); }

int TqzPV296::Cliente() const { return Entero(OptionSheet->NodeByName(kCliente)); }

QDate TqzPV296::Fecha() const { return OptionSheet->NodeByName(kFecha)->GetValue().ToDateTime().date(); }

int TqzPV296::Serie() const { return OptionSheet->NodeByName(kSerie)->GetAsInteger(); }

QString TqzPV296::Almacen() const
{
    const Variant v = OptionSheet->NodeByName(kAlmacen)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString().trimmed();
}

bool TqzPV296::Mostrar(const QString& pedido)
{
    auto* cab = CreateDataComponent<TdcDocumentosComprasCab>(this, Connection());
    cab->SetTipoDoc(kTipoDocPedidoCompra);
    // Raises for an unknown number before m_pedido changes, so the order held until then stays in
    // place.
    cab->SelectByPKOrRaise(VarArrayOf({Variant(kTipoDocPedidoCompra), Variant(pedido)}));
    m_pedido = pedido;
    const QString vinculo = cab->FieldByName(QStringLiteral("NReferencia"))->AsString();
    if (!vinculo.isEmpty() &&
        !ConfirmYesNo(QStringLiteral("Este Pedido de compra ya esta vinculado con el Pedido de Venta: ") + vinculo +
                      QStringLiteral(". ¿Desea continuar?")))
        return false;
    // The order only fills gaps: with supplier 412 on the order, a customer of 0 becomes 412,
    // while a customer of 15 already on the sheet stays 15. Warehouse and series follow the same
    // rule.
    if (Cliente() == 0)
        OptionSheet->NodeByName(kCliente)->SetValue(Variant(cab->FieldByName(QStringLiteral("ComProveedor"))->AsInteger()));
    if (Almacen().isEmpty())
        OptionSheet->NodeByName(kAlmacen)->SetValue(Variant(cab->FieldByName(QStringLiteral("Almacen"))->AsString()));
    if (Serie() == 0) OptionSheet->NodeByName(kSerie)->SetValue(Variant(cab->FieldByName(QStringLiteral("Serie"))->AsInteger()));
    return ShowModuleModal() == mrOk;
}

bool TqzPV296::Ejecutar()
{
    // Cleared before anything can throw, so after a failed creation PedidoVenta() is empty and
    // does not name an order from an earlier run.
    m_pedidoVenta.clear();
    if (Cliente() == 0) throw EStop(QStringLiteral("Debe llenar el campo Cliente"));
    // Company 0 means the current one. The resolved number goes to the creation, to the message
    // and to the test that decides whether a window opens.
    const int empresa = EmpresaDestino() != 0 ? EmpresaDestino() : CurrentCompany();
    // Saved ahead of the creation, so the choices are remembered even when it fails.
    SaveUserSettings();
    TOpcionesPedidoVentaEmpresa opciones;
    opciones.EmpresaDestino = empresa;
    opciones.Cliente = Cliente();
    opciones.Fecha = Fecha();
    opciones.Serie = Serie();
    opciones.Almacen = Almacen();
    {
        // The inner block ends the hourglass before the message box waits for the user.
        TkxHourglass reloj;
        m_pedidoVenta = CrearPedidoVentaEmpresa(*Connection(), m_pedido, opciones);
    }
    ShowMessageKind(QStringLiteral("Se ha creado el Pedido de Venta: ") + m_pedidoVenta + QStringLiteral(" en la empresa ") +
                        QString::number(empresa),
                    QString(), TMsgDlgType::mtInformation);
    const QString ventana = CreadorPedidoVenta().VentanaPedido;
    // The order's window is opened just for the current company; an order made in another company
    // is only named in the message. An empty class name skips the window too.
    if (empresa == CurrentCompany() && !ventana.isEmpty()) {
        if (TkxModuleForm* w = CreateModule(ventana, this)) {
            // Frees the window on leaving the block, also when showing it throws.
            struct Liberar {
                TkxModuleForm* w;
                ~Liberar() { FreeModule(w); }
            } liberar{w};
            w->Link().InputValue = VarArrayOf({Variant(kTipoDocPedidoCompra), Variant(m_pedidoVenta)});
            w->Link().SetInputKind(QStringLiteral("PK"));
            w->ShowModuleModal();
        }
    }
    return true;
}

void TqzPV296::Execute()
{
    // An EAbort ends quietly and other standard exceptions are shown. Neither reaches
    // SetModalResult, so the window stays open with its options for another try.
    try {
        if (Ejecutar()) SetModalResult(mrOk);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(KxExceptionMessage(e));
    }
}

} // namespace purchases
