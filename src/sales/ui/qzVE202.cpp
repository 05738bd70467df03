/*
 * Adds to the shared document window what only an order has: its menus, the rules that enable
 * their actions, and its commands. The menu methods fill the action pointers, some inherited and
 * some of this class, and ActualizarAcciones then switches them by the current header. Most
 * commands go to the editing component Edicion, and those that create a delivery note, print or
 * open the shop's order save the window's data first. The labels are the exception: they open a
 * window of their own, filtered to this order.
 */
#include "sales/ui/qzVE202.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"

#include <QAction>
#include <QMenu>

namespace sales {

void TqzVE202::mfOnCreate()
{
    // The base runs first because the loop below already needs Edicion and its header fields.
    TqzVE200Docs::mfOnCreate();
    // The shop state's fields change it in the shop.
    for (const char* campo : {"WebEstatus", "ComentarioCliente"})
        GetFieldAnnex(Edicion->Cab()->FieldByName(QString::fromLatin1(campo)))->OnEditButton = [this](TkxFieldAnnex*) {
            CambiarEstadoWeb();
        };
}

void TqzVE202::MenuLineasExtra()
{
    // The action is kept because ActualizarAcciones enables it for open orders only. The lambda
    // reads Edicion when the entry is chosen, not when the menu is built.
    actCrearOrdenProduccion = AddAction(QStringLiteral("Crear Orden Producción"), maLineas, 0, QStringLiteral("actCrearOrdenProduccion"),
                                        QString(), [this] { Edicion->CrearOrdenProduccion(); });
    AddMenuSeparator(maLineas);
    actCrearPedidoCompra = AddAction(QStringLiteral("Crear Pedido Compra"), maLineas, 0, QStringLiteral("actCrearPedidoCompra"), QString(),
                                     [this] { Edicion->CrearPedidoCompra(); });
}

// Fills inherited pointers (actNuevo, actDuplicar, actCalculoNecesidades, actPasarAHistorico,
// actRetroceder) along with the order's own. Setting actCrearAlbaran also opens the guard in
// ActualizarAcciones, which then uses the other order actions unchecked.
void TqzVE202::MenuDocumento()
{
    maDocumento = AddMenu(QStringLiteral("Pedido"), QStringLiteral("maPedido"));
    actNuevo = AddAction(QStringLiteral("Nuevo"), maDocumento, 0, QStringLiteral("actNuevoPedido"), QStringLiteral("F6"),
                         [this] { NuevoPedido(); });
    AddMenuSeparator(maDocumento);
    actDuplicar = AddAction(QStringLiteral("Duplicar"), maDocumento, 0, QStringLiteral("actDuplicar"), QStringLiteral("Ctrl+D"),
                            [this] { Duplicar(); });
    AddMenuSeparator(maDocumento);
    actCrearAlbaran = AddAction(QStringLiteral("Crear Albarán..."), maDocumento, 0, QStringLiteral("actCrearAlbaran"), QStringLiteral("Ctrl+F"),
                                [this] { CrearAlbaran(); });
    AddMenuSeparator(maDocumento);
    actVerAlbaranesPedido = AddAction(QStringLiteral("Ver Albaranes del Pedido"), maDocumento, 0, QStringLiteral("actVerAlbaranesPedido"),
                                      QString(), [this] { Edicion->VerAlbaranesPedido(); });
    actVerPresupuestoOrigen = AddAction(QStringLiteral("Ver Presupuesto Origen"), maDocumento, 0, QStringLiteral("actVerPresupuestoOrigen"),
                                        QString(), [this] { Edicion->VerPresupuestoOrigen(); });
    actVerPedidoECommerce = AddAction(QStringLiteral("Ver Pedido eCommerce"), maDocumento, 0, QStringLiteral("actVerPedidoECommerce"),
                                      QStringLiteral("Ctrl+Y"), [this] { VerPedidoECommerce(); });
    actCambiarEstadoWeb = AddAction(QStringLiteral("Cambiar Estado en Web eCommerce"), maDocumento, 0,
                                    QStringLiteral("actCambiarEstadoWeb"), QStringLiteral("Ctrl+W"), [this] { CambiarEstadoWeb(); });
    AddMenuSeparator(maDocumento);
    actCalculoNecesidades = AddAction(QStringLiteral("Calculo Necesidades"), maDocumento, 0, QStringLiteral("actCalculoNecesidades"),
                                      QString(), [this] { CalculoNecesidades(); });
    AddMenuSeparator(maDocumento);
    actPasarAHistorico = AddAction(QStringLiteral("Pasar a Histórico..."), maDocumento, 0, QStringLiteral("actPasarAHistorico"), QString(),
                                   [this] { Edicion->PasarAHistorico(); });
    actRetroceder = AddAction(QStringLiteral("Retroceder..."), maDocumento, 0, QStringLiteral("actRetroceder"), QStringLiteral("Alt+F9"),
                              [this] { Edicion->Retroceder(); });
}

void TqzVE202::MenuImprimir()
{
    actImprimirPedido =
        AddAction(QStringLiteral("Pedido..."), maImprimir, 0, QStringLiteral("actImprimirPedido"), QStringLiteral("F9"), [this] { Imprimir(); });
    AddMenuSeparator(maImprimir);
    actEtiquetas = AddAction(QStringLiteral("Etiquetas..."), maImprimir, 0, QStringLiteral("actEtiquetas"), QStringLiteral("Ctrl+E"),
                             [this] { ImprimirEtiquetas(); });
}

void TqzVE202::ActualizarAcciones()
{
    TqzVE200Docs::ActualizarAcciones();
    // Until the document menu exists there is nothing of the order's to switch. This one pointer
    // stands for all the actions below, including the two made in MenuLineasExtra, so both menu
    // methods must have run once it is set.
    if (!actCrearAlbaran) return;
    const bool abierto = EstadoActual() == 0;
    for (QAction* a : {actCrearAlbaran, actCrearOrdenProduccion, actCrearPedidoCompra}) a->setEnabled(abierto);
    actVerPresupuestoOrigen->setEnabled(!CampoCab("PresupuestoOrigen").isEmpty());
    // The notes depend on the kind alone, the needs also on the state: with TipoDoc 2 and state 1
    // the notes stay available and the needs are disabled.
    actVerAlbaranesPedido->setEnabled(Edicion->TipoDoc() == 2);
    actCalculoNecesidades->setEnabled(Edicion->TipoDoc() == 2 && abierto);
    // Without a header, without the field or with a null value the action ends up disabled, so the
    // pointer is tested before IsNull.
    const TField* ecommerce = HayCabecera() ? Edicion->Cab()->FindField(QStringLiteral("eCommerceId")) : nullptr;
    actVerPedidoECommerce->setEnabled(ecommerce && !ecommerce->IsNull());
}

void TqzVE202::CrearAlbaran()
{
    // Saving comes first so that the note is made from what the window shows; an exception here
    // leaves before any note is made.
    SaveData();
    Edicion->CrearAlbaran();
}

// The order's page of the shop opens through the link opener.
void TqzVE202::VerPedidoECommerce()
{
    SaveData();
    // The field is looked up after the save, and the opener receives a null pointer when there is
    // no header or no such field.
    AbrirPedidoTiendaVentas(HayCabecera() ? Edicion->Cab()->FindField(QStringLiteral("eCommerceId")) : nullptr);
}

void TqzVE202::CambiarEstadoWeb()
{
    // The menu entry and the buttons of both shop fields end here, and a window showing no
    // document has no series or number to pass.
    if (!HayCabecera()) return;
    Edicion->CambiarEstadoWeb(Edicion->Cab()->FieldByName(QStringLiteral("Serie"))->AsInteger(), Numero(), 0);
}

void TqzVE202::Imprimir()
{
    SaveData();
    Edicion->ImprimirPedido();
}

// The labels of the order's lines (TqzVE202E).
void TqzVE202::ImprimirEtiquetas()
{
    TkxHourglass reloj;
    SaveData();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE202E"), this);
    // Tied to this scope, so the label window is also released when a later step throws.
    TLiberarModuloVentas liberar{w};
    // The label window is a report-views window: its filters pick the lines.
    if (auto* vistas = dynamic_cast<TkxModuleReportViewsForm*>(w)) {
        // Both parts of the document key are filtered, as a number alone could match another kind.
        // For order 15 the filters are TipoDoc = 2 and Numero = 15, which takes in all its lines,
        // not just the current one.
        TDataSet* lin = Edicion->Lin()->Query();
        for (const char* campo : {"TipoDoc", "Numero"})
            vistas->GetFieldFilters().Add(QStringLiteral("DocumentosVentasLin"), QString::fromLatin1(campo),
                                          lin->FieldByName(QString::fromLatin1(campo))->AsString());
    }
    // Modal, so the refresh below waits until the label window is closed.
    w->ShowModuleModal();
    RefreshData();
}

} // namespace sales
