/*
 * Connects the purchase editing rules to a data window and gives the purchase document windows
 * their common navigation. The rules hold callbacks for messages, saving, pickers and dialogs;
 * InstalarVentanasCompras fills them with code that acts on the window, and MenusCamposCompras
 * hangs the rules' menus on the dataset fields. The window methods then find, go to or step
 * between documents and refresh the actions after each change. The callbacks keep plain pointers,
 * so the window and its lines component must live as long as the rules can call them.
 */
#include "purchases/ui/purchasesVentanas.h"

#include "documents/ui/documentsVentana.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxUMFData.h"
#include "products/ui/qzPR002.h"
#include "products/ui/qzPR002VU.h"
#include "purchases/pcEdicionCompras.h"
#include "purchases/ui/qzPV302H.h"

#include <QMenu>

namespace purchases {

namespace {

// Fields the dataset lacks are skipped, so one list can serve datasets with different columns.
// With no menu, the fields keep the one they had.
void MenuCampo(TDataSet* dataSet, const QStringList& campos, QMenu* menu)
{
    if (!menu) return;
    for (const QString& campo : campos)
        if (TField* f = dataSet->FindField(campo)) GetFieldAnnex(f)->PopupMenu = menu;
}

} // namespace

void InstalarVentanasCompras(TkxMFData& w, TpcEdicionCompras& e, const TkxDataComponent& lineas, const std::function<TkxDBGrid*()>& rejilla,
                             const TField* numero)
{
    TkxMFData* v = &w;
    e.MostrarInfo = [v](const QString& texto) { v->ShowInfoBar(texto); };
    e.MostrarEstado = [](const QString& texto) { ModuleStatusBar().SetText(texto); };
    e.GuardarVentana = [v] { v->SaveData(); };
    e.RefrescarVentana = [v] { v->RefreshData(); };
    e.AbrirModulo = [v](const QString& clase, const Variant& valor, bool modal) { documents::AbrirModuloDocumento(v, clase, valor, modal); };
    // True only when the options window closes with OK; any other close counts as a cancel.
    e.AbrirOpciones = [v](const QString& clase, const Variant& valor) {
        TkxModuleForm* o = CreateModule(clase, v);
        // The guard is tied to the scope, so the window's link can still be read after the modal
        // loop ends.
        documents::TLiberarModuloDocumento liberar{o};
        o->Link().InputValue = valor;
        return o->ShowModuleModal() == mrOk;
    };
    e.EditarTexto = [v](const QString& titulo, QString& texto) { return documents::EditarTextoDocumento(v, titulo, texto); };
    const TkxDataComponent* lin = &lineas;
    // The grid is asked for on each call instead of being captured, so the callback follows
    // whatever grid the window supplies at that moment.
    e.EnfocarColumnaLinea = [rejilla, lin](const QString& campo) { documents::EnfocarColumnaDocumento(rejilla(), *lin, campo); };
    e.EditandoNumero = [v, numero] { return documents::EditaCampoEnfocado(v, numero); };
    // The typed text goes in as the search value. On a cancel both outputs stay untouched; on OK
    // they are filled, yet the result is still false when no code came back.
    e.ElegirProductos = [v](const QString& texto, QStringList& codigos, bool& varios) {
        TkxModuleForm* f = CreateModule(QStringLiteral("TqzPR010"), v);
        documents::TLiberarModuloDocumento liberar{f};
        f->Link().SetInputKind(QStringLiteral("DOCUMENT"));
        f->Link().InputValue = Variant(texto);
        f->Link().CallerClassName = v->ClassName();
        if (f->ShowModuleModal() != mrOk) return false;
        // The result kind "MS" marks a multiple selection; the codes themselves are read
        // separately, in either case.
        varios = f->Link().ResultKind() == QLatin1String("MS");
        codigos = documents::CodigosElegidosDocumento(*f);
        return !codigos.isEmpty();
    };
    e.ElegirVariantes = [v](const QString& producto, const products::TVarianteSeleccionada& linea,
                            QList<products::TVarianteSeleccionada>& variantes) {
        return products::ElegirVariantesLinea(v, producto, linea, variantes);
    };
    // Supplier and product are set before the window is shown. The caller's price is overwritten
    // only after OK, so a cancelled choice leaves the line's price and discounts alone.
    e.ElegirHistoricoPrecios = [v](int proveedor, const QString& producto, TPrecioHistoricoCompra& precio) {
        auto* h = dynamic_cast<TqzPV302H*>(CreateModule(QStringLiteral("TqzPV302H"), v));
        if (!h) return false;
        documents::TLiberarModuloDocumento liberar{h};
        h->SetProveedor(QString::number(proveedor));
        h->SetProducto(producto);
        if (h->ShowModuleModal() != mrOk) return false;
        precio = h->Elegido();
        return true;
    };
    // An empty string tells the caller that no product window could be made.
    e.CrearProductoProveedor = [v](int proveedor, const QString& referencia) {
        auto* p = dynamic_cast<products::TqzPR002*>(CreateModule(QStringLiteral("TqzPR002"), v));
        if (!p) return QString();
        documents::TLiberarModuloDocumento liberar{p};
        return p->CrearProductoProveedor(proveedor, referencia);
    };
}

// The menus are built from the rules' items at the time of this call. The quantity fields share a
// single menu, while the price items come from the caller, so each kind of document can offer its
// own.
void MenusCamposCompras(TkxMFData& w, TpcEdicionCompras& e, TDataSet* cabecera, TDataSet* lineas, const QStringList& cantidades,
                        const QList<documents::TItemMenuDocumento>& precio)
{
    MenuCampo(cabecera, {QStringLiteral("Numero")}, documents::MenuEmergenteDocumento(&w, e.MenuNumero()));
    MenuCampo(cabecera, {QStringLiteral("ComProveedor")}, documents::MenuEmergenteDocumento(&w, e.MenuProveedor()));
    MenuCampo(lineas, {QStringLiteral("Producto")}, documents::MenuEmergenteDocumento(&w, e.MenuProducto()));
    MenuCampo(lineas, cantidades, documents::MenuEmergenteDocumento(&w, e.MenuCantidades()));
    MenuCampo(lineas, {QStringLiteral("NumeroSerie")}, documents::MenuEmergenteDocumento(&w, e.MenuNumeroSerie()));
    MenuCampo(lineas, {QStringLiteral("PrecioCompra")}, documents::MenuEmergenteDocumento(&w, precio));
    MenuCampo(lineas, {QStringLiteral("Proyecto")}, documents::MenuEmergenteDocumento(&w, e.MenuProyecto()));
}

void TqzVentanaCompras::Find()
{
    // Pending edits are saved before the search, because choosing a result moves the window to
    // another document.
    SaveData();
    TkxModuleForm* w = CreateModule(ClaseBuscador());
    documents::TLiberarModuloDocumento liberar{w};
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().CallerClassName = ClassName();
    if (w->ShowModuleModal() != mrOk) return;
    // The key is copied out as text while the search window still exists; an empty key leaves the
    // current document open.
    const QString numero = documents::TextoClaveDocumento(w->Link().ResultValue);
    if (!numero.isEmpty()) AbrirClave(Variant(numero));
}

void TqzVentanaCompras::GoTo()
{
    if (QString codigo; documents::PedirCodigoIrADocumento(this, Numero(), codigo)) AbrirClave(Variant(codigo));
    // Runs after a cancel too, so the focused control's text ends up selected either way.
    SelectActiveControlText(this);
}

void TqzVentanaCompras::Navigate(int kind)
{
    // A failed move is signalled with a beep, and the actions are refreshed whether or not the
    // document changed.
    if (!NavegarCabecera(kind)) WarningBeep();
    ActualizarAcciones();
}

void TqzVentanaCompras::UpdateEditActions()
{
    // The inherited update runs first because it may set these same actions; enabling them
    // afterwards keeps find and go-to available in every edit state. The null checks cover a
    // window without them.
    TkxMFData::UpdateEditActions();
    if (actFind) actFind->setEnabled(true);
    if (actGoTo) actGoTo->setEnabled(true);
    ActualizarAcciones();
}

void TqzVentanaCompras::DataChanged()
{
    TkxMFData::DataChanged();
    ActualizarAcciones();
}

void TqzVentanaCompras::StateChanged()
{
    TkxMFData::StateChanged();
    ActualizarAcciones();
}

} // namespace purchases
