/*
 * Adds the quote's own commands to the shared sales document window. The base calls MenuDocumento
 * and MenuImprimir while it builds its menus, and ActualizarAcciones later switches the resulting
 * actions according to the state of the quote. Commands that need the stored quote call SaveData
 * first and then either hand over to Edicion or open another window or folder by the quote's
 * number.
 */
#include "sales/ui/qzVE102.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulViews.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"

#include <QAction>
#include <QMenu>

namespace sales {

void TqzVE102::MenuDocumento()
{
    // The quote's linked files take Alt+F6 in its own menu.
    actLinkedFiles->setShortcut(QKeySequence());
    // Hidden too, so that this window offers linked files through actArchivosVinculados alone.
    actLinkedFiles->setVisible(false);

    maDocumento = AddMenu(QStringLiteral("&Presupuesto"), QStringLiteral("maPresupuesto"));
    // The base keeps pointers to this action and to those for duplicating, needs, history and
    // going back; its ActualizarAcciones uses the last three, so they must be created here.
    actNuevo = AddAction(QStringLiteral("Nuevo"), maDocumento, 0, QStringLiteral("actNuevoPresupuesto"), QStringLiteral("F6"),
                         [this] { NuevoPresupuesto(); });
    AddMenuSeparator(maDocumento);
    actDuplicar = AddAction(QStringLiteral("Duplicar"), maDocumento, 0, QStringLiteral("actDuplicar"), QStringLiteral("Ctrl+D"),
                            [this] { Duplicar(); });
    AddMenuSeparator(maDocumento);
    actConvertirAPedido = AddAction(QStringLiteral("Convertir a Pedido..."), maDocumento, 0, QStringLiteral("actConvertirAPedido"),
                                    QStringLiteral("Ctrl+F"), [this] { ConvertirAPedido(); });
    actVerPedidoDestino = AddAction(QStringLiteral("Ver Pedido Destino"), maDocumento, 0, QStringLiteral("actVerPedidoDestino"), QString(),
                                    [this] { Edicion->VerPedidoDestino(); });
    AddMenuSeparator(maDocumento);
    actArchivosVinculados = AddAction(QStringLiteral("Archivos Vinculados "), maDocumento, 0, QStringLiteral("actArchivosVinculados"),
                                      QStringLiteral("Alt+F6"), [this] { ArchivosVinculados(); });
    actVerAlbaranes = AddAction(QStringLiteral("Ver Albaranes"), maDocumento, 0, QStringLiteral("actVerAlbaranes"), QString(),
                                [this] { VerAlbaranes(); });
    AddMenuSeparator(maDocumento);
    actCalculoNecesidades = AddAction(QStringLiteral("Calculo Necesidades"), maDocumento, 0, QStringLiteral("actCalculoNecesidades"),
                                      QString(), [this] { CalculoNecesidades(); });
    AddMenuSeparator(maDocumento);
    AddMenuSeparator(maDocumento);
    actPasarAHistorico = AddAction(QStringLiteral("Pasar a Histórico..."), maDocumento, 0, QStringLiteral("actPasarAHistorico"), QString(),
                                   [this] { Edicion->PasarAHistorico(); });
    actRetroceder = AddAction(QStringLiteral("Retroceder..."), maDocumento, 0, QStringLiteral("actRetroceder"), QStringLiteral("Alt+F9"),
                              [this] { Edicion->Retroceder(); });
}

void TqzVE102::MenuImprimir()
{
    // maImprimir already exists here: the base creates that menu just before it calls this method.
    actImprimirPresupuesto = AddAction(QStringLiteral("Presupuesto..."), maImprimir, 0, QStringLiteral("actImprimirPresupuesto"),
                                       QStringLiteral("F9"), [this] { Imprimir(); });
}

void TqzVE102::ActualizarAcciones()
{
    TqzVE200Docs::ActualizarAcciones();
    // A refresh can come before the menus are built. This one pointer stands for the three actions
    // used below, as MenuDocumento creates them together.
    if (!actConvertirAPedido) return;
    const bool abierto = EstadoActual() == 0;
    // State 0 is an open quote: it can be converted but its delivery notes cannot be viewed. Any
    // other state reverses both.
    actVerAlbaranes->setEnabled(!abierto);
    actConvertirAPedido->setEnabled(abierto);
    actVerPedidoDestino->setEnabled(!CampoCab("PresupuestoOrigen").isEmpty());
}

void TqzVE102::ConvertirAPedido()
{
    SaveData();
    Edicion->ConvertirAPedido();
}

// The delivery notes made from the quote.
void TqzVE102::VerAlbaranes()
{
    // Saving comes first so that the number used as filter below is that of the stored quote.
    SaveData();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE301"));
    if (auto* vistas = dynamic_cast<TkxModuleViewsForm*>(w))
        vistas->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasCab"), QStringLiteral("NumPresupuesto"), Numero());
    // The filter is in place before the window shows, so a views window opens on this quote's
    // notes. The window is not modal and stays open after this method returns.
    w->ShowModule();
}

// The quote's folder of linked files (the editing rules remove it with the
// quote).
void TqzVE102::ArchivosVinculados()
{
    SaveData();
    // Quote 1024 opens "Presupuestos Ventas\1024". An empty number is refused, as the path would
    // otherwise be the folder common to all quotes.
    if (const QString numero = Numero(); !numero.isEmpty()) ExploreLinkedFilesFolder(QStringLiteral("Presupuestos Ventas\\") + numero);
}

void TqzVE102::Imprimir()
{
    SaveData();
    Edicion->ImprimirDocumento();
}

} // namespace sales
