/*
 * Completes the shared document window for purchase orders. mfOnCreate adds the hook through which
 * the editing component asks for the supplier's delivery note, and the extra menu entries open
 * pending sales orders, pending work orders and the creation of a sales order. Printing and
 * receiving are handed to the component, while the pending lists start from the product and
 * warehouse of the current line.
 */
#include "purchases/ui/qzPV202.h"

#include "documents/ui/documentsVentana.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/pcEdicionDocumentosCompras.h"
#include "purchases/ui/qzPV296.h"

#include <QAction>

namespace purchases {

namespace {

// Gives the trimmed text of a field in the current line, or an empty text when the lines are
// closed or there are none, so callers need no check of their own.
QString ValorLinea(TpcEdicionDocumentosCompras& e, const char* campo)
{
    TDataSet* lin = e.Lin()->Query();
    return lin->Active() && !lin->IsEmpty() ? lin->FieldByName(QString::fromLatin1(campo))->AsString().trimmed() : QString();
}

} // namespace

void TqzPV202::mfOnCreate()
{
    // The base creates Edicion, so it must run before the hook is set on it.
    TqzPV200Docs::mfOnCreate();
    Edicion->PedirAlbaranProveedor = [this](QString& albaran, QDate& fecha) {
        // The supplier's note number and date ("Recibir Pedido").
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzPV202C"), this);
        documents::TLiberarModuloDocumento liberar{w};
        w->Link().InputValue = Variant(Numero());
        // On a cancel the hook answers false and leaves both output values untouched.
        if (w->ShowModuleModal() != mrOk) return false;
        // The result is expected as [number, date]. A result that is not an array, or is too
        // short, gives an empty number or a null date instead of an out-of-range read.
        const VariantList r = w->Link().ResultValue.IsArray() ? w->Link().ResultValue.Elements() : VariantList{};
        albaran = r.size() > 0 ? r.at(0).ToString() : QString();
        fecha = r.size() > 1 ? r.at(1).ToDateTime().date() : QDate();
        return true;
    };
}

void TqzPV202::MenuLineasExtra()
{
    AddMenuSeparator(maLineas);
    actPedidosVentasPendientes = AddAction(QStringLiteral("Pedidos Ventas  Pendientes"), maLineas, 0,
                                           QStringLiteral("actPedidosVentasPendientes"), QString(), [this] { PedidosVentasPendientes(); });
    actOrdenesTrabajoPendientes = AddAction(QStringLiteral("Ordenes Trabajo Pendientes"), maLineas, 0,
                                            QStringLiteral("actOrdenesTrabajoPendientes"), QString(), [this] { OrdenesTrabajoPendientes(); });
}

void TqzPV202::MenuDocumentoExtra()
{
    AddMenuSeparator(maDocumento);
    actCrearPedidoVenta = AddAction(QStringLiteral("Crear como Pedido de Venta en Empresa..."), maDocumento, 0,
                                    QStringLiteral("actCrearPedidoVenta"), QString(), [this] { CrearPedidoVenta(); });
}

void TqzPV202::ActualizarAcciones()
{
    TqzPV200Docs::ActualizarAcciones();
    // The base class may call this before MenuDocumentoExtra has created the action, hence the
    // null test. States 0 and 1 enable it; 2 disables it.
    if (actCrearPedidoVenta) actCrearPedidoVenta->setEnabled(EstadoActual() < 2);
}

void TqzPV202::Imprimir() { Edicion->ImprimirPedido(); }

void TqzPV202::Crear() { Edicion->RecibirPedido(); }

void TqzPV202::NuevoPedidoProveedor(int proveedor)
{
    NuevoDocumento();
    TkxDataComponent* cab = Edicion->Cab();
    // NuevoDocumento does nothing in read-only mode. Without the Insert test, the supplier would
    // then be set on the order already shown.
    if (cab->GetState() == TDataSetState::Insert) cab->FieldByName(QStringLiteral("ComProveedor"))->SetAsInteger(proveedor);
}

void TqzPV202::PedidosVentasPendientes()
{
    Abrir(QStringLiteral("TqzPR002P"), VarArrayOf({Variant(ValorLinea(*Edicion, "Producto")), Variant(ValorLinea(*Edicion, "Almacen"))}),
          false);
}

void TqzPV202::OrdenesTrabajoPendientes()
{
    // Both values are read before the window opens and captured by copy, so the filters do not
    // depend on the line that is current when the callback runs.
    const QString producto = ValorLinea(*Edicion, "Producto");
    const QString almacen = ValorLinea(*Edicion, "Almacen");
    documents::AbrirModuloDocumento(this, QStringLiteral("TqzOT010Directo"), Variant(), false, [producto, almacen](TkxModuleForm* w) {
        auto* vistas = dynamic_cast<TkxModuleViewsForm*>(w);
        // Filters can be added only to a views window; another type is left without them.
        if (!vistas) return;
        vistas->GetFieldFilters().Add(QStringLiteral("OTOrdenCab"), QStringLiteral("Estado"), QStringLiteral("0"));
        vistas->GetFieldFilters().Add(QStringLiteral("OTOrdenLin"), QStringLiteral("TipoLinea"), QStringLiteral("1"));
        vistas->GetFieldFilters().Add(QStringLiteral("OTOrdenLin"), QStringLiteral("Codigo"), producto);
        vistas->GetFieldFilters().Add(QStringLiteral("OTOrdenLin"), QStringLiteral("Almacen"), almacen);
    });
}

void TqzPV202::CrearPedidoVenta()
{
    {
        // The inner block ends the hourglass before the next window is shown.
        TkxHourglass reloj;
        SaveData();
    }
    // "Crear comp Pedido de Venta en Empresa" on this order, shown by its Mostrar.
    auto* w = dynamic_cast<TqzPV296*>(CreateModule(QStringLiteral("TqzPV296"), this));
    documents::TLiberarModuloDocumento liberar{w};
    if (w) w->Mostrar(Numero());
    // The order is reloaded whether or not a sales order was made.
    RefreshData();
}

} // namespace purchases
