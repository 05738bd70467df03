/*
 * Carries out the dialogs and look-ups that sales document windows offer to their editing
 * components. The pickers share one pattern: a window or helper is given start values and run
 * modally, and the caller's output is written only once the user accepts, so a cancel returns
 * false and leaves it as it was. The other two functions collect the products of the lines and
 * open the shop's page of an order.
 */
#include "sales/ui/qzVentasDocumentoHooks_p.h"

#include "documents/ui/documentsVentana.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDlgGoto.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "masters/pcTiendaOnline.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/ui/qzPR002VU.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/ui/qzVE302.h"
#include "sales/ui/qzVE302K.h"

#include <QInputDialog>

namespace sales {

// Products are trimmed and blank ones skipped, but repeats stay: lines A, blank, A give A, A. A
// null or closed data set gives an empty list.
QStringList ProductosDeLineasVentas(TDataSet* lin)
{
    QStringList productos;
    if (!lin || !lin->Active()) return productos;
    // The loop moves the data set's own cursor, so the row is noted here and restored before the
    // controls are enabled again. Without a current row there is nothing to restore.
    const int marca = lin->RecNo();
    lin->DisableControls();
    for (lin->First(); !lin->Eof(); lin->Next())
        if (const QString p = lin->FieldByName(QStringLiteral("Producto"))->AsString().trimmed(); !p.isEmpty()) productos << p;
    if (marca > 0) lin->SetRecNo(marca);
    lin->EnableControls();
    return productos;
}

bool ElegirDireccionEnvioVentas(QObject* caller, int cliente, QString& codigo)
{
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE004B"), caller);
    // Lives until the function returns by whichever path, so the link's result can still be read
    // after the modal run.
    TLiberarModuloVentas liberar{w};
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().InputValue = Variant(cliente);
    w->Link().SetInputKind(QStringLiteral("PK"));
    if (w->ShowModuleModal() != mrOk) return false;
    codigo = TextoClaveVentas(w->Link().ResultValue);
    return true;
}

bool ElegirPrecioHistoricoVentas(QObject* caller, int cliente, const QString& producto, const QDate& fecha, TPrecioElegido& precio)
{
    // A window of another class, or none, ends here as if the user had cancelled.
    auto* w = dynamic_cast<TqzVE302K*>(CreateModule(QStringLiteral("TqzVE302K"), caller));
    if (!w) return false;
    TLiberarModuloVentas liberar{w};
    w->SetCliente(QString::number(cliente));
    w->SetProducto(producto);
    // Without a valid date the window keeps its own; a valid one is passed as midnight of that
    // day.
    if (fecha.isValid()) w->SetFecha(QDateTime(fecha, QTime(0, 0)));
    if (w->ShowModuleModal() != mrOk) return false;
    // This refers to data inside the window, so the values are copied into precio before the
    // function ends.
    const TPrecioHistorico& h = w->Elegido();
    precio = TPrecioElegido{h.Precio, h.Dto1, h.Dto2, h.Dto3, h.DtoCantidad, h.DtoCliente, h.UnidadMedida.trimmed()};
    return true;
}

bool ElegirVariantesVentas(QObject* caller, const QString& producto, const TVarianteElegida& linea,
                           QList<TVarianteElegida>& variantes)
{
    QList<products::TVarianteSeleccionada> elegidas;
    if (!products::ElegirVariantesLinea(caller, producto, {linea.Atributo1, linea.Atributo2, linea.Atributo3, linea.Cantidad},
                                        elegidas))
        return false;
    // Emptied only after acceptance, so the rows picked replace whatever the caller's list held.
    variantes.clear();
    for (const products::TVarianteSeleccionada& s : elegidas)
        variantes << TVarianteElegida{s.Atributo1, s.Atributo2, s.Atributo3, s.Unidades};
    return true;
}

bool ElegirLoteVentas(QObject* caller, const QString& producto, const QString& almacen, QString& lote, QDate& caducidad)
{
    return documents::ElegirLoteDocumento(caller, producto, almacen, lote, caducidad);
}

void AbrirPedidoTiendaVentas(const TField* id)
{
    // The stop has to leave the function, since the address below reads the id.
    if (!id || id->IsNull()) RaiseStop(QStringLiteral("Pedido no vinculado con PrestaShop"));
    const masters::TPrestaShopParams& p = masters::RegistroEmpresaActiva().PrestaShopParams;
    masters::AbrirDireccionTienda(DireccionPedidoPrestaShop(p.ShopUrl, p.TokenPedidos, id->AsString()));
}

} // namespace sales
