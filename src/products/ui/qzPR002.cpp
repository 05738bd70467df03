/*
 * Runs the product card: one product from dcProductos, beside it the stock row of the card's
 * warehouse and a memory record of looked-up texts, plus menus that open the product's related
 * windows. mfOnCreate makes the components, chains the dataset events and then builds menus and
 * field hooks, in that order, since later steps use what earlier ones made. Moves, posts and
 * cancels of the product end in FilaStock, which reloads the stock row and the texts. Handlers
 * that write fields themselves raise member flags, and work that would re-enter a running dataset
 * event is put off with a zero timer.
 */
#include "products/ui/qzPR002.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "masters/mastersContributions.h"
#include "masters/pcTiendaOnline.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/productsOptions.h"
#include "products/ui/qzPR002D.h"
#include "products/ui/qzPR002Diseno.h"
#include "products/ui/qzPR002M.h"
#include "stock/dmMovimientos.h"
#include "stock/pcFichaProducto.h"
#include "stock/qmStock.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QUrl>

namespace products {

namespace {

const QString kPR002Codigo = QStringLiteral("Codigo");
const QString kPR002Nombre = QStringLiteral("Nombre");

// The memory record of the texts the card shows beside the product's
// codes; never saved.
class TVariablesFicha : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    // SetVariable and the category's display text find these fields by name, so a renamed field
    // must be changed there too.
    void DefineFields() override
    {
        AddStringField(QStringLiteral("DescripcionCategoria"), 50)->SetDisplayLabel(QStringLiteral("Descripción Categoria"));
        AddStringField(QStringLiteral("NombreProveedorHabitual"), 50)->SetDisplayLabel(QStringLiteral("Nombre Proveedor Habitual"));
        AddStringField(QStringLiteral("NombreProveedorUltimo"), 50)->SetDisplayLabel(QStringLiteral("Nombre Proveedor Ultimo"));
    }
};

// Chains a handler after the one a dataset event already has.
void EncadenarPR002(std::function<void(TDataSet*)>& event, std::function<void(TDataSet*)> handler)
{
    // The old handler is copied before the event is overwritten; calling through the event itself
    // would make the new handler call itself without end. The old one runs first, and if it
    // throws, the new one is skipped.
    std::function<void(TDataSet*)> before = event;
    event = [before, handler](TDataSet* ds) {
        if (before) before(ds);
        handler(ds);
    };
}

// A new record counts as being edited, so callers that cancel or post on this test also drop or
// save an unsaved insert.
bool EditandoPR002(const TkxDataComponent* dc)
{
    const TDataSetState s = dc->GetState();
    return s == TDataSetState::Edit || s == TDataSetState::Insert;
}

// A flag set while the object lives.
struct TPR002Flag {
    // The flag is cleared on leaving the scope, also by an exception. It is set to false and not
    // back to its former value, so two guards on the same flag must not nest: the inner one would
    // lower it while the outer still needs it.
    bool& f;
    explicit TPR002Flag(bool& x) : f(x) { f = true; }
    ~TPR002Flag() { f = false; }
};

} // namespace

TqzPR002::TqzPR002(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

TqzPR002::~TqzPR002() = default;

// The code of the product on the card, or an empty text when there is none. An empty dataset gives
// an empty text in Browse state only: while the first record is being inserted, the code entered
// so far is returned.
QString TqzPR002::Codigo() const
{
    if (!dcProductos || !dcProductos->GetActive() || dcProductos->IsEmpty() && dcProductos->GetState() == TDataSetState::Browse)
        return QString();
    return dcProductos->FieldByName(kPR002Codigo)->AsString();
}

// Wires the card once, before any data is opened. The handlers set here run later, so they may use
// members that a later step fills.
void TqzPR002::mfOnCreate()
{
    // 1. title, caption and the remembered product
    SetTitle(QStringLiteral("Producto"));
    RememberPosition = 1;

    // 2. the components and the datasets
    dcProductos = CreateDataComponent<TdcProductos>(this, Connection());
    dcProductos->SincronizarECommerce = true;
    // A second products component, handed to GoToTypedCode beside the card's own. The card's
    // events are not chained to it, so moving it reloads neither the stock row nor the texts.
    m_check = CreateDataComponent<TdcProductos>(this, Connection());
    dcStocks = CreateDataComponent<stock::TdcProductosStocks>(this, Connection());
    Variables = CreateMemoryDataComponent<TVariablesFicha>(this, QStringLiteral("Variables"));
    // The memory record is opened and given one row at once, which stays in insert state so that
    // SetVariable can write to it.
    Variables->DataSet()->Open();
    Variables->DataSet()->Append();
    m_ean = new stock::TqzBuscarPorEAN(this, Connection());
    m_numeracion = std::make_unique<stock::TNumeracionProductos>(this, Connection());
    // May be an empty function; LlenarVariables tests it before each call and then shows no
    // supplier name.
    m_proveedores = masters::SupplierNameReader(this, Connection());
    DataSets().Add(dcProductos->Query());
    DataSets().Add(dcStocks->Query());
    ExtraDataSets().Add(Variables->DataSet());
    SetDataSet(dcProductos->Query());
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));

    // 3. the product's events
    TDataSet* q = dcProductos->Query();
    // Taken before the insert, while Codigo still gives the product shown. CopiarAnterior copies
    // from it and CopiarDe returns to it when a copy is stopped.
    EncadenarPR002(q->BeforeInsert, [this](TDataSet*) { m_codigoAnterior = Codigo(); });
    // An opening that finds no product still has to clear the stock row and the texts of the one
    // shown before; with a product, the scroll handler below does it.
    EncadenarPR002(q->AfterOpen, [this](TDataSet*) {
        if (dcProductos->IsEmpty()) FilaStock();
    });
    EncadenarPR002(q->AfterScroll, [this](TDataSet*) {
        // The normal way out: the user may see restricted products, there is no product, or it is
        // not marked with 1. What goes on below is a restricted product in front of a user without
        // that access.
        if (!products::SinAccesoRestringido() || dcProductos->IsEmpty() ||
            dcProductos->FieldByName(QStringLiteral("AccesoRestringido"))->AsInteger() != 1) {
            // During an edit or insert the remembered name belongs to the name field's own
            // handler, which needs it to tell whether the alias still follows the name.
            if (!EditandoPR002(dcProductos)) m_nombreAnterior = dcProductos->FieldByName(kPR002Nombre)->AsString();
            FilaStock();
            return;
        }
        // Selecting again here would move the dataset inside its own scroll event, so it waits
        // until control is back in the event loop. With the window as context object, Qt drops the
        // call if the window is destroyed first.
        QTimer::singleShot(0, this, [this] {
            dcProductos->SelectByPK(Variant(QString()));
            FilaStock();
            ShowWarning(stock::kAccesoRestringidoConjunto);
        });
    });
    // Prepares a new record. The remembered name is emptied so that the former product's name is
    // not compared with the new alias, then the code is numbered and the tariff's calculation base
    // comes from the options.
    EncadenarPR002(q->OnNewRecord, [this](TDataSet*) {
        m_nombreAnterior.clear();
        AsignarCodigoAutomatico();
        dcProductos->FieldByName(QStringLiteral("TVBaseCalculo"))->SetAsInteger(ProductsOptions().BaseCalculoTarifas);
    });
    // The second argument is false just for the post that ClasificacionFitosanitaria makes before
    // it opens its window, and true for the other posts.
    EncadenarPR002(q->BeforePost, [this](TDataSet*) { stock::ComprobarFitosanitario(*dcProductos, !m_clasificando); });
    EncadenarPR002(q->AfterPost, [this](TDataSet*) {
        // The numbering gets the code as saved, which may differ from the number it proposed if
        // the user typed another.
        m_numeracion->Guardado(dcProductos->FieldByName(kPR002Codigo)->AsString());
        m_nombreAnterior = dcProductos->FieldByName(kPR002Nombre)->AsString();
        // A new product gets its stock row.
        FilaStock();
        // Set by CosteCambiado when a cost changed during this edit. TarifasEspeciales may reopen
        // the dataset, which must not happen inside its AfterPost, hence the timer.
        if (m_recalculoPendiente) QTimer::singleShot(0, this, [this] { TarifasEspeciales(); });
    });
    // Runs for a cancelled edit as well as for a cancelled insert. FilaStock then brings back the
    // stock row of the product that the card returns to.
    EncadenarPR002(q->AfterCancel, [this](TDataSet*) {
        m_numeracion->Cancelado();
        FilaStock();
    });
    // A cost change belongs to the edit it was made in. Without this reset, one left over from a
    // cancelled edit would start the special tariffs after the next post.
    for (auto* event : {&q->AfterEdit, &q->AfterInsert, &q->AfterDelete})
        EncadenarPR002(*event, [this](TDataSet*) { m_recalculoPendiente = false; });
    // A new stock row takes the card's warehouse.
    dcStocks->OnNewRecordHandler = [this](TkxDataComponent* dc) {
        // The warehouse is read when the row is made, not when this hook is set, so step 5 may
        // fill it afterwards.
        dc->FieldByName(QStringLiteral("Almacen"))->SetAsString(m_almacen);
    };

    // 4. menus and field hooks
    m_nombrePorMedidas = stock::NombrePorMedidas();
    // Needs m_nombrePorMedidas already set, because it decides whether the statement action gets
    // the F3 key.
    BuildMenus();
    BuildFieldHooks();

    // 5. the card's warehouse
    m_almacen = stock::AlmacenFicha(Connection());

    // 6. a user who may not change products only reads
    m_soloLectura = stock::ProductosSoloLectura();
    // Has to follow step 3: the three events are replaced here, not chained, so the handlers set
    // earlier on them no longer run. Their EAbort stops the operation, and FilaStock treats that
    // exception as one to pass over without a warning.
    if (m_soloLectura) {
        SetReadOnly(1);
        for (auto* event : {&q->BeforeEdit, &q->BeforeDelete, &q->BeforeInsert})
            *event = [](TDataSet*) { throw EAbort(QString()); };
    }

    // 7. with the name entry by measures the window sees key presses first
    if (m_nombrePorMedidas) qApp->installEventFilter(this);
}

// The filter sits on the whole application and sees the keys of other windows too, hence the test
// that the widget lies inside this card. Plain F3 in the name field opens the entry by measures
// and is consumed; everything else goes on to the base class.
bool TqzPR002::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && isAncestorOf(widget)) {
            // The key may arrive at an inner widget of the edit, so the parents are walked upwards
            // until a data edit is found or the card itself is reached.
            for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
                auto* edit = dynamic_cast<TkxMaskDBEdit*>(w);
                if (!edit) continue;
                // The first test keeps an edit without a field from matching when FindField finds
                // nothing, as two null pointers would be equal.
                if (edit->Field() && edit->Field() == dcProductos->FindField(kPR002Nombre)) {
                    NombrePorMedidas();
                    return true;
                }
                // The nearest data edit decides: if it shows another field, its parents are not
                // looked at.
                break;
            }
        }
    }
    return TkxMFData::eventFilter(watched, event);
}

// Lets the user build the name in a modal window and writes the result to the name field. If the
// window is left without OK, the product is not even put into edit state.
void TqzPR002::NombrePorMedidas()
{
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR010E"), this);
    if (!w) return;
    const bool ok = w->ShowModuleModal() == mrOk;
    // The result is copied out before FreeModule, since the link belongs to the window.
    const QString texto = w->Link().ResultValue.IsEmpty() ? QString() : w->Link().ResultValue.ToString();
    FreeModule(w);
    if (!ok) return;
    if (!EditandoPR002(dcProductos)) dcProductos->Edit();
    // Writing the field runs its change handler, so an alias that was following the name takes the
    // new one as well.
    dcProductos->FieldByName(kPR002Nombre)->SetAsString(stock::NombreDeMedidas(texto));
}

void TqzPR002::LoadUserSettings()
{
    // The card's own design, when the user has none stored.
    InstalarDisenoFicha(*this);
    TkxMFData::LoadUserSettings();
}

void TqzPR002::BuildMenus()
{
    // Makes the handler of a menu item that just opens a window; the flags are passed on to
    // AbrirVentana in the same order. For example ("TqzPR007", true, false, true) creates the
    // window on the product component, shows it without blocking the card and posts an open edit
    // first. The class name is kept as a bare pointer, so it must be a string literal.
    const auto abrir = [this](const char* cls, bool componente, bool modal, bool guardar) {
        return [this, cls, componente, modal, guardar] { AbrirVentana(QString::fromLatin1(cls), componente, modal, guardar); };
    };
    // "&Histórico"
    QMenu* historico = AddMenu(QStringLiteral("&Histórico"), QStringLiteral("mnuHistorico"));
    // F3 is given to this action only when the name entry by measures is off; otherwise the event
    // filter needs the key in the name field.
    AddAction(QStringLiteral("Extracto"), historico, 0, QStringLiteral("actExtracto"),
              m_nombrePorMedidas ? QString() : QStringLiteral("F3"), [this] {
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR030"), this)) {
            // The code and warehouse are read when the action is triggered, so the window gets the
            // product shown at that moment.
            w->Link().InputValue = Variant(VariantList{Variant(Codigo()), Variant(m_almacen)});
            w->ShowModuleModal();
            FreeModule(w);
        }
    });
    historico->addSeparator();
    AddAction(QStringLiteral("Movimientos"), historico, 0, QStringLiteral("actMovimientos"), QString(), abrir("TqzPR002H", false, false, false));
    AddAction(QStringLiteral("Consumo"), historico, 0, QStringLiteral("actConsumo"), QString(), abrir("TqzPR002C", false, false, false));
    historico->addSeparator();
    actEstadisticas = AddAction(QStringLiteral("Estadísticas"), historico, 0, QStringLiteral("actEstadisticas"), QString(),
                                abrir("TqzPR002E", true, false, false));

    // "&Conjunto"
    QMenu* conjunto = AddMenu(QStringLiteral("&Conjunto"), QStringLiteral("mnuConjunto"));
    AddAction(QStringLiteral("Lista Componentes"), conjunto, 0, QStringLiteral("actListaComponentes"), QString(),
              abrir("TqzPR101", true, false, true));
    actUsadoEn = AddAction(QStringLiteral("Usado En "), conjunto, 0, QStringLiteral("actUsadoEn"), QString(),
                           abrir("TqzPR002X", true, false, false));
    // Open to all while no user is logged in; with a login, the user needs the access to
    // restricted areas.
    actUsadoEn->setEnabled(!Session().UserLoggedIn || Session().UserRestrictedAreaAccess);
    conjunto->addSeparator();
    AddAction(QStringLiteral("Alérgenos"), conjunto, 0, QStringLiteral("actAlergenosConjunto"), QString(), [this] {
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR122"), this)) {
            w->Link().InputValue = Variant(Codigo());
            // The product goes in twice: as the plain input value and as a condition text, for
            // code A10 "Productos.Codigo=A10".
            w->Link().Command = QStringLiteral("Productos.Codigo=") + Codigo();
            w->ShowModuleModal();
            FreeModule(w);
        }
    });
    conjunto->addSeparator();
    actCalcularCoste = AddAction(QStringLiteral("Calcular Coste..."), conjunto, 0, QStringLiteral("actCalcularCoste"), QString(),
                                 [this] { CalcularCoste(); });

    // "&Producto"
    QMenu* producto = AddMenu(QStringLiteral("&Producto"), QStringLiteral("mnuProducto"));
    AddAction(QStringLiteral("Notas"), producto, 0, QStringLiteral("actNotas"), QString(), abrir("TqzPR007", true, false, true));
    // With the e-commerce service's database too, the one image window.
    AddAction(QStringLiteral("Imagen"), producto, 0, QStringLiteral("actImagen"), QStringLiteral("Ctrl+I"),
              abrir("TqzPR008I", true, false, true));
    producto->addSeparator();
    producto->addAction(actLinkedFiles);
    AddAction(QStringLiteral("Vinculos"), producto, 0, QStringLiteral("actVinculos"), QString(), abrir("TqzPR013", true, false, true));
    producto->addSeparator();
    AddAction(QStringLiteral("Traducciones"), producto, 0, QStringLiteral("actTraducciones"), QString(),
              abrir("TqzPR018", true, false, true));
    // Opens on the key of the sale unit and not on the product. When the product has no unit, that
    // key is empty and AbrirVentana falls back to the product's code.
    AddAction(QStringLiteral("Unidades Medida"), producto, 0, QStringLiteral("actUnidadesMedida"), QString(), [this] {
        AbrirVentana(QStringLiteral("TqzPR003"), true, false, true,
                     GetFieldAnnex(dcProductos->FieldByName(QStringLiteral("UnidadMedidaVenta")))->GetLookupKey());
    });
    producto->addSeparator();
    actECommerce = AddAction(QStringLiteral("eCommerce"), producto, 0, QStringLiteral("actECommerce"), QStringLiteral("Ctrl+Y"),
                             [this] { ECommerce(); });
    producto->addSeparator();
    AddAction(QStringLiteral("MFS"), producto, 0, QStringLiteral("actMFS"), QString(), abrir("TqzMF016", true, false, true));
    AddAction(QStringLiteral("Alérgenos"), producto, 0, QStringLiteral("actAlergenos"), QString(), abrir("TqzPR028", true, false, true));
    AddAction(QStringLiteral("Ficha Técnica"), producto, 0, QStringLiteral("actFichaTecnica"), QStringLiteral("Ctrl+1"),
              abrir("TqzPR050", true, true, true));
    producto->addSeparator();
    AddAction(QStringLiteral("Precio/Dto. por Cliente"), producto, 0, QStringLiteral("actPrecioCliente"), QString(),
              abrir("TqzPR006C", true, false, true));
    AddAction(QStringLiteral("Precio/Dto. por Cantidad"), producto, 0, QStringLiteral("actPrecioCantidad"), QString(), [this] {
        // A product without a quantity discount code gets its own code as one: product A10 is
        // given CodDtoCantVent A10. An existing code is kept, since several products might share
        // it.
        if (dcProductos->GetActive() && !Codigo().isEmpty() &&
            dcProductos->FieldByName(QStringLiteral("CodDtoCantVent"))->AsString().isEmpty()) {
            if (!EditandoPR002(dcProductos)) dcProductos->Edit();
            dcProductos->FieldByName(QStringLiteral("CodDtoCantVent"))->SetAsString(Codigo());
        }
        // The last argument posts the edit begun above, so the new discount code is stored before
        // the window opens.
        AbrirVentana(QStringLiteral("TqzPR009"), true, false, true);
    });
    AddAction(QStringLiteral("Tarifas"), producto, 0, QStringLiteral("actTarifas"), QString(), abrir("TqzPR006", true, false, true));
    producto->addSeparator();
    AddAction(QStringLiteral("Stocks"), producto, 0, QStringLiteral("actStocks"), QStringLiteral("Ctrl+S"),
              abrir("TqzPR032", false, true, false));
    producto->addSeparator();
    AddAction(QStringLiteral("Tarifas Proveedores"), producto, 0, QStringLiteral("actTarifasProveedores"), QString(),
              abrir("TqzPR019", true, false, true));
    AddAction(QStringLiteral("Buscar por MultiReferencia"), producto, 0, QStringLiteral("actMultiReferencia"),
              QStringLiteral("Alt+R"), [this] {
                  TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR012"), this);
                  if (!w) return;
                  const bool ok = w->ShowModuleModal() == mrOk;
                  const QString key = w->Link().ResultValue.IsEmpty() ? QString() : w->Link().ResultValue.ToString();
                  FreeModule(w);
                  if (!ok || key.isEmpty() || !dcProductos->GetActive()) return;
                  // The chosen code is entered as if typed: writing the field runs its change
                  // handler, and CodigoTecleado then deals with it. Edit state is needed for the
                  // write. m_tecleando is left down here, because raising it would silence that
                  // handler.
                  if (!EditandoPR002(dcProductos)) dcProductos->Edit();
                  dcProductos->FieldByName(kPR002Codigo)->SetAsString(key);
              });
    producto->addSeparator();
    actVariantes = AddAction(QStringLiteral("Variantes"), producto, 0, QStringLiteral("actVariantes"), QStringLiteral("Alt+V"),
                             [this] {
                                 // AbrirVentana is called without its own post, so pending changes
                                 // are saved here before the modal window opens.
                                 SaveData();
                                 AbrirVentana(QStringLiteral("TqzPR002VD"), true, true, false);
                             });

    // "Explorar": the item is the action.
    QMenu* explorar = AddMenu(QStringLiteral("Explorar"), QStringLiteral("mnuExplorar"));
    AddAction(QStringLiteral("Explorar"), explorar, 0, QStringLiteral("actExplorar"), QString(), [this] {
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR011"), this)) {
            w->Link().InputValue = Variant(VariantList{Variant(Codigo()), Variant(m_almacen)});
            // Shown without blocking, so it is not freed here; FreeModule goes with the windows
            // that are run modally and have returned.
            w->ShowModule();
        }
    });

    // "Acciones"
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    // Menus are built before mfOnCreate sets m_soloLectura, so the disabling at the end of this
    // method asks ProductosSoloLectura itself. DataChanged later sets the copy, duplicate and
    // numbering actions again by the record's state, but not actNuevo, actRecalcularTarifas or
    // actCalcularCoste: these stay as left here.
    actNuevo = AddAction(QStringLiteral("Nuevo"), acciones, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"),
                         [this] { AppendMainRecord(); });
    actCodigoAutomatico = AddAction(QStringLiteral("Asignar Código Automático"), acciones, 0,
                                    QStringLiteral("actCodigoAutomatico"), QString(), [this] { AsignarCodigoAutomatico(); });
    acciones->addSeparator();
    actCopiarAnterior = AddAction(QStringLiteral("Copiar Anterior"), acciones, 0, QStringLiteral("actCopiarAnterior"),
                                  QStringLiteral("Ctrl+F7"), [this] { CopiarAnterior(); });
    actCopiarModelo = AddAction(QStringLiteral("Copiar Modelo"), acciones, 0, QStringLiteral("actCopiarModelo"),
                                QStringLiteral("Alt+F7"), [this] { CopiarModelo(); });
    actDuplicar = AddAction(QStringLiteral("Duplicar"), acciones, 0, QStringLiteral("actDuplicar"), QStringLiteral("Ctrl+D"),
                            [this] { Duplicar(); });
    acciones->addSeparator();
    actRecalcularTarifas = AddAction(QStringLiteral("Recalcular Tarifas Venta"), acciones, 0,
                                     QStringLiteral("actRecalcularTarifas"), QStringLiteral("Ctrl+T"),
                                     [this] { RecalcularTarifasVenta(); });
    acciones->addSeparator();
    AddAction(QStringLiteral("Imprimer Etiqueta"), acciones, 0, QStringLiteral("actEtiqueta"), QStringLiteral("Ctrl+E"), [this] {
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR023"), this)) {
            w->Link().InputValue = Variant(Codigo());
            w->Link().Command = QStringLiteral("Productos.Codigo=") + Codigo();
            w->ShowModuleModal();
            FreeModule(w);
        }
    });
    // A user who may not change products starts none of these.
    if (stock::ProductosSoloLectura())
        for (QAction* a : {actNuevo, actCodigoAutomatico, actCopiarAnterior, actCopiarModelo, actDuplicar, actRecalcularTarifas,
                           actCalcularCoste})
            a->setEnabled(false);
}

// Gives the fields of the product and of the stock row their buttons, menus, checks and reactions.
// The handlers are assigned, not chained as the dataset events are, so a second reaction to the
// same field has to go into the existing handler.
void TqzPR002::BuildFieldHooks()
{
    TField* codigo = dcProductos->FieldByName(kPR002Codigo);
    TkxFieldAnnex* aCodigo = GetFieldAnnex(codigo);
    // The field's standard lookup is taken away so that its button runs Find, which moves the card
    // to the chosen product instead of writing a code into the current one.
    aCodigo->LookupModule.clear();
    aCodigo->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    auto* menuCodigo = new QMenu(this);
    QAction* automatico = menuCodigo->addAction(QStringLiteral("Asignar Automático"));
    QObject::connect(automatico, &QAction::triggered, this, [this] { AsignarCodigoAutomatico(); });
    menuCodigo->setDefaultAction(automatico);
    menuCodigo->addSeparator();
    QObject::connect(menuCodigo->addAction(QStringLiteral("Contadores...")), &QAction::triggered, this, [this] {
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzGN031"), this)) w->ShowModule();
    });
    aCodigo->PopupMenu = menuCodigo;
    codigo->OnChange = [this](TField* f) {
        // A code written by the program, such as an automatic number, must not be taken for one
        // the user typed in order to go to another product.
        if (m_tecleando) return;
        // The text is copied now because the field may hold something else by the time the timer
        // runs.
        const QString text = f->AsString();
        // The record is left after the field has taken the value.
        QTimer::singleShot(0, this, [this, text] { CodigoTecleado(text); });
    };

    dcProductos->FieldByName(kPR002Nombre)->OnChange = [this](TField* f) {
        TField* alias = dcProductos->FieldByName(QStringLiteral("Alias"));
        // The alias follows the name until the user gives it a text of its own. With name and
        // alias both "Tornillo", a change to "Tornillo M8" changes both; with the alias "TOR" only
        // the name changes.
        if (alias->AsString().isEmpty() || alias->AsString() == m_nombreAnterior) alias->SetAsString(f->AsString());
        // Updated after the comparison, which needs the name as it was before this change.
        m_nombreAnterior = f->AsString();
    };

    TField* categoria = dcProductos->FieldByName(QStringLiteral("Categoria"));
    GetFieldAnnex(categoria)->SetIsCode(false);
    categoria->OnChange = [this](TField* f) {
        const QString code = f->AsString();
        if (code.isEmpty()) {
            SetVariable(QStringLiteral("DescripcionCategoria"), QString());
            return;
        }
        // Created at the first category needed and then kept; LlenarVariables uses the same
        // component, and whichever comes first creates it.
        if (!m_categorias) m_categorias = CreateDataComponent<TdcProductosCategorias>(this, Connection());
        TkxHourglass hourglass;
        if (!m_categorias->SelectByPK(Variant(code))) return;
        SetVariable(QStringLiteral("DescripcionCategoria"), m_categorias->FieldByName(QStringLiteral("Descripcion"))->AsString());
        const QString grupo = m_categorias->FieldByName(QStringLiteral("GrupoContable"))->AsString();
        // The category's group replaces the product's own, whereas a category without a group
        // leaves it as it is.
        if (!grupo.isEmpty()) dcProductos->FieldByName(QStringLiteral("GrupoContable"))->SetAsString(grupo);
    };
    categoria->OnGetText = [this](TField* f, QString& text, bool displayText) {
        // While editing, or when the text is not for display, the bare code is left so that the
        // editor works on the real value. For display, code 12 with the description "Tornillos"
        // becomes "12 Tornillos".
        if (!displayText || f->AsString().isEmpty() || EditandoPR002(dcProductos)) return;
        text = f->AsString() + u' ' + Variables->DataSet()->FieldByName(QStringLiteral("DescripcionCategoria"))->AsString();
    };
    auto* menuCategoria = new QMenu(this);
    QAction* editar = menuCategoria->addAction(QStringLiteral("Editar Categorias"));
    menuCategoria->setDefaultAction(editar);
    QObject::connect(editar, &QAction::triggered, this, [this] {
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR004"), this)) w->ShowModule();
    });
    GetFieldAnnex(categoria)->PopupMenu = menuCategoria;

    // The barcode: its automatic EAN-13, the reader's prefix and the checks.
    TField* barras = dcProductos->FieldByName(QStringLiteral("CodBarras"));
    auto* menuBarras = new QMenu(this);
    QAction* ean = menuBarras->addAction(QStringLiteral("Asignar Automático"));
    menuBarras->setDefaultAction(ean);
    QObject::connect(ean, &QAction::triggered, this, [this] { AsignarEAN(); });
    GetFieldAnnex(barras)->PopupMenu = menuBarras;
    // Turns the text entered into the value to store, before the validation below sees it. Blanks
    // clear the field, a reader's text is reduced to its code, and a text that CodigoLectorOptico
    // does not recognise, shown by its empty result, is stored trimmed.
    barras->OnSetText = [](TField* f, const QString& text) {
        if (text.trimmed().isEmpty()) {
            f->Clear();
            return;
        }
        const QString leido = stock::CodigoLectorOptico(text.trimmed(), masters::RegistroEmpresaActiva().TPVCharLectorOptico);
        f->SetAsString(leido.isEmpty() ? text.trimmed() : leido);
    };
    barras->OnValidate = [this](TField* f) {
        const QString value = f->AsString();
        if (value.trimmed().isEmpty()) return;
        // A typed code that is no valid EAN needs the user's confirmation. AsignarEAN raises
        // m_generandoEAN, so its code is not questioned.
        if (!m_generandoEAN && !IsValidEAN(value)) ConfirmFieldWarning(f, QStringLiteral("Valor Incorrecto"), 1);
        // This check holds for generated codes too. Finding the code on the product being edited
        // is no duplicate, so that product can keep its own barcode.
        if (m_ean->Buscar(value) && m_ean->Producto() != dcProductos->FieldByName(kPR002Codigo)->AsString())
            RaiseStop(QStringLiteral("Código Duplicado. El Producto: ") + m_ean->Producto() +
                      QStringLiteral(" tiene el mismo Código de Barras."));
    };

    for (const char* name : {"UnidadMedidaBase", "UnidadMedidaCompra", "UnidadMedidaVenta"}) {
        TField* f = dcProductos->FieldByName(QString::fromLatin1(name));
        GetFieldAnnex(f)->OnEditButton = [this, f](TkxFieldAnnex*) {
            // The key is read at the click and not when the hook is set, so the window opens on
            // the unit the field holds then.
            AbrirVentana(QStringLiteral("TqzPR003"), true, false, true, GetFieldAnnex(f)->GetLookupKey());
        };
    }
    // A change of either supplier refreshes the card's texts together, the category's included,
    // since LlenarVariables works them out as a set.
    for (const char* name : {"PreveedorHabitual", "ProveedorUltimo"})
        dcProductos->FieldByName(QString::fromLatin1(name))->OnChange = [this](TField*) { LlenarVariables(); };

    // Costs and the sale tariff.
    GetFieldAnnex(dcProductos->FieldByName(QStringLiteral("TCCosteEstandard")))->OnEditButton = [this](TkxFieldAnnex*) {
        AbrirVentana(QStringLiteral("TqzPR019"), true, false, true);
    };
    // Cost, margin and price recalculate each other: a field written back
    // with the value it holds sets off no recalculation.
    for (const char* name : {"TCCosteEstandard", "TCDto1", "TCDto2", "TCRecargo1", "TCRecargo2", "UltimoCoste", "TVBaseCalculo",
                             "TVMargen", "TVRedondeo", "TVTarifaVenta"})
        dcProductos->FieldByName(QString::fromLatin1(name))->ChangeOnNewValueOnly = true;
    // These cost fields also mark the special tariffs as pending until the record is posted. The
    // base, margin and rounding fields below just offer a new sale tariff.
    for (const char* name : {"TCCosteEstandard", "TCDto1", "TCDto2", "TCRecargo1", "TCRecargo2", "UltimoCoste"})
        dcProductos->FieldByName(QString::fromLatin1(name))->OnChange = [this](TField*) { CosteCambiado(); };
    for (const char* name : {"TVBaseCalculo", "TVMargen", "TVRedondeo"})
        dcProductos->FieldByName(QString::fromLatin1(name))->OnChange = [this](TField*) { OfrecerTarifa(); };
    dcProductos->FieldByName(QStringLiteral("TVMargen"))->OnValidate = [this](TField*) { dcProductos->ValidateMargenVenta(); };
    TField* tarifa = dcProductos->FieldByName(QStringLiteral("TVTarifaVenta"));
    tarifa->OnChange = [this](TField*) {
        // Counts the tariffs entered by the user; those the component writes while recalculating
        // are left out. OfrecerTarifa compares the count before and after its delay. The margin is
        // recalculated in either case.
        if (!dcProductos->Recalculando()) ++m_tarifaTecleada;
        dcProductos->RecalcMargen();
    };
    tarifa->OnValidate = [this](TField*) { dcProductos->ConfirmCosteSobreTarifa(); };
    GetFieldAnnex(tarifa)->OnEditButton = [this](TkxFieldAnnex*) { AbrirVentana(QStringLiteral("TqzPR006"), true, false, true); };
    TField* conIVA = dcProductos->FieldByName(QStringLiteral("CALPrecioConIVA"));
    // The price with tax is a calculated field, so editing it has to be allowed expressly. The
    // text typed is not stored in it: the handler below hands it to AplicarPrecioConIVA together
    // with the product.
    GetFieldAnnex(conIVA)->EditableCalculated = true;
    conIVA->OnSetText = [this](TField*, const QString& text) {
        // A text set on this field while an earlier one is still being applied is ignored, so the
        // handler cannot call itself again.
        if (m_precioConIVA) return;
        TPR002Flag flag(m_precioConIVA);
        if (!EditandoPR002(dcProductos)) dcProductos->Edit();
        stock::AplicarPrecioConIVA(*dcProductos, text);
    };
    GetFieldAnnex(conIVA)->OnEditButton = [this](TkxFieldAnnex*) { AbrirVentana(QStringLiteral("TqzPR006"), true, false, true); };

    // Traceability, restricted products and the phytosanitary classes.
    TField* traza = dcProductos->FieldByName(QStringLiteral("Trazabilidad"));
    traza->OnValidate = [this](TField* f) {
        // The check gets the value that the field is about to take, as a yes or no: 1 means
        // traceable.
        TkxHourglass hourglass;
        stock::ValidarTrazabilidad(*dcProductos, f->AsInteger() == 1);
    };
    GetFieldAnnex(traza)->OnEditButton = [this](TkxFieldAnnex*) {
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002F"), this)) {
            w->Link().InputValue = Variant(Codigo());
            w->ShowModule();
        }
    };
    dcProductos->FieldByName(QStringLiteral("AccesoRestringido"))->OnValidate = [](TField*) {
        // The stop raised during validation refuses the change, whether the user was setting the
        // mark or removing it.
        if (products::SinAccesoRestringido()) RaiseStop(kxNoPermissionMessage);
    };
    GetFieldAnnex(dcProductos->FieldByName(QStringLiteral("CALClasificacionFitosanitario")))->OnEditButton =
        [this](TkxFieldAnnex*) { ClasificacionFitosanitaria(); };

    // The stock row's buttons.
    TkxFieldAnnex* almacen = GetFieldAnnex(dcStocks->FieldByName(QStringLiteral("Almacen")));
    // All three ways of choosing a warehouse are removed, so the button opens the product's stocks
    // and the card stays on its own warehouse.
    almacen->LookupModule.clear();
    almacen->LookupList = nullptr;
    almacen->LookupListClass = nullptr;
    almacen->OnEditButton = [this](TkxFieldAnnex*) { AbrirVentana(QStringLiteral("TqzPR032"), false, true, false); };
    GetFieldAnnex(dcStocks->FieldByName(QStringLiteral("StockActual")))->OnEditButton = [this](TkxFieldAnnex*) {
        // The action is found by the object name that BuildMenus gives it, so both must change
        // together. Going through the action keeps one way into the window; Qt ignores the trigger
        // while the action is disabled.
        if (QAction* a = findChild<QAction*>(QStringLiteral("actExtracto"))) a->trigger();
    };
    for (const auto& [field, cls] : {std::pair{"StockPdtServir", "TqzPR002P"}, std::pair{"StockPdtRecibir", "TqzPR002R"}}) {
        // Each button's handler keeps its own copy of the class name, since it runs long after the
        // loop has ended. The product and warehouse are read at the click.
        const QString className = QString::fromLatin1(cls);
        GetFieldAnnex(dcStocks->FieldByName(QString::fromLatin1(field)))->OnEditButton = [this, className](TkxFieldAnnex*) {
            if (TkxModuleForm* w = CreateModule(className, this)) {
                w->Link().InputValue = Variant(VariantList{Variant(Codigo()), Variant(m_almacen)});
                w->ShowModule();
            }
        };
    }
}

// ------------------------------------------------------------ data

void TqzPR002::OpenData()
{
    // NuevoProducto has already begun the insert when the window opens its data; selecting a
    // product now would lose it.
    if (m_nuevoProducto) return;
    // A product passed by the opener goes before the position remembered from the last use; an
    // input value that is present but blank counts as none.
    const Variant key = !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().isEmpty() ? Link().InputValue
                                                                                               : StoredPosition;
    dcProductos->SelectByPK(key);
    // Called here as well as from the events, so the stock row and texts are right even if the
    // selection moved no record.
    FilaStock();
}

void TqzPR002::DataReloaded()
{
    dcProductos->Refresh();
    FilaStock();
}

void TqzPR002::Navigate(int kind)
{
    // Navigate returns false when it could not move, and the user hears a beep instead of getting
    // a message.
    if (!dcProductos->Navigate(kind)) WarningBeep();
}

// Moves the card to a product from outside. An open edit is cancelled and its changes are lost,
// unlike in Find, which posts them first, so a caller that wants them must save before.
void TqzPR002::MostrarProducto(const QString& codigo)
{
    if (EditandoPR002(dcProductos)) dcProductos->Cancel();
    dcProductos->SelectByPK(Variant(codigo));
}

// Lets the user pick a product in a modal search window that starts from the current one. Pending
// changes are posted before it opens, so leaving it without OK still saves them.
void TqzPR002::Find()
{
    PostPendingChanges();
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzPR010"), this);
    if (!window) return;
    window->Link().SetMode(QStringLiteral("LOOKUP"));
    window->Link().InputValue = Variant(Codigo());
    const bool ok = window->ShowModuleModal() == mrOk;
    const QString key = window->Link().ResultValue.IsEmpty() ? QString() : window->Link().ResultValue.ToString();
    FreeModule(window);
    // The set already loaded is searched first, and only if the product is not there is it
    // selected from the database. The || serves as "otherwise"; its result is not used.
    if (ok && !key.isEmpty()) dcProductos->LocatePK(Variant(key)) || dcProductos->SelectByPK(Variant(key));
}

void TqzPR002::GoTo()
{
    bool ok = false;
    const QString code = QInputDialog::getText(this, QStringLiteral("Ir al Registro"), QStringLiteral("Código"),
                                               QLineEdit::Normal, Codigo(), &ok);
    // Leaving the dialog or entering blanks ends here, before the open edit is cancelled, so the
    // user's changes remain.
    if (!ok || code.trimmed().isEmpty()) return;
    if (EditandoPR002(dcProductos)) dcProductos->Cancel();
    dcProductos->SelectByPKOrRaise(Variant(code.trimmed()));
}

QString TqzPR002::LinkedFilesFolder() const
{
    // For product A10 this gives "Productos\A10". Without a product the result is empty, not the
    // bare folder that all products share.
    const QString code = Codigo();
    return code.isEmpty() ? QString() : QStringLiteral("Productos\\") + code;
}

// Brings the stock row, the looked-up texts and the info bar in line with the product shown. It
// runs after nearly every move or change of state, so it must cope with a closed or empty dataset
// and with a product not yet saved. An unsaved edit of the stock row is dropped.
void TqzPR002::FilaStock()
{
    if (!dcStocks) return;
    if (EditandoPR002(dcStocks)) dcStocks->Cancel();
    const QString code = dcProductos->GetActive() && !dcProductos->IsEmpty() ? dcProductos->FieldByName(kPR002Codigo)->AsString()
                                                                             : QString();
    const VariantList ops{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))};
    // A product being inserted is not in the database yet, so no stock row may be made for it. The
    // selection then asks for a null product, which takes the former product's row off the card.
    // AfterPost calls again once the product is saved.
    if (code.isEmpty() || dcProductos->GetState() == TDataSetState::Insert) {
        dcStocks->SelectWhere({QStringLiteral("Producto"), QStringLiteral("Almacen")}, 0, QString(),
                              Variant(VariantList{Variant(), Variant(m_almacen)}), Variant(ops));
    } else {
        TkxHourglass hourglass;
        const bool found = dcStocks->SelectWhere({QStringLiteral("Producto"), QStringLiteral("Almacen")}, 0, QString(),
                                                 Variant(VariantList{Variant(code), Variant(m_almacen)}), Variant(ops));
        // The missing row is created on the spot so that the card has one to show and edit. A
        // read-only user creates nothing, and without a warehouse the row would have no complete
        // key.
        if (!found && !m_soloLectura && !m_almacen.isEmpty()) {
            try {
                dcStocks->Append();
                dcStocks->FieldByName(QStringLiteral("Producto"))->SetAsString(code);
                dcStocks->FieldByName(QStringLiteral("Almacen"))->SetAsString(m_almacen);
                dcStocks->Post();
            } catch (const EAbort&) {
                // An abort is a silent stop: the half-made row is given up without a message and
                // the card goes on without it.
                if (EditandoPR002(dcStocks)) dcStocks->Cancel();
            } catch (const std::exception& e) {
                // Other errors are shown as a warning and not passed on, since FilaStock runs
                // inside dataset events and a missing stock row should not break the move or post
                // that led here.
                if (EditandoPR002(dcStocks)) dcStocks->Cancel();
                ShowWarning(KxExceptionMessage(e));
            }
        }
    }
    LlenarVariables();
    ShowInfoBar(stock::TextoInfoBar(*dcProductos));
}

void TqzPR002::SetVariable(const QString& name, const QString& value)
{
    TDataSet* ds = Variables->DataSet();
    // The row stays in insert state from one call to the next and is not posted. Should something
    // have ended that state, a new row is begun before the value is written.
    if (ds->State() != TDataSetState::Insert && ds->State() != TDataSetState::Edit) ds->Append();
    ds->FieldByName(name)->SetAsString(value);
}

// Looks up the three texts first and writes them together at the end. A text not found, or a card
// without a product, therefore writes an empty one and leaves nothing of the former product.
void TqzPR002::LlenarVariables()
{
    const bool hay = dcProductos->GetActive() && !dcProductos->IsEmpty();
    QString categoria, habitual, ultimo;
    if (hay) {
        TkxHourglass hourglass;
        const QString cat = dcProductos->FieldByName(QStringLiteral("Categoria"))->AsString();
        if (!cat.isEmpty()) {
            if (!m_categorias) m_categorias = CreateDataComponent<TdcProductosCategorias>(this, Connection());
            if (m_categorias->SelectByPK(Variant(cat))) categoria = m_categorias->FieldByName(QStringLiteral("Descripcion"))->AsString();
        }
        const auto nombre = [this](const char* field) {
            const int n = dcProductos->FieldByName(QString::fromLatin1(field))->AsInteger();
            // Supplier number 0 means that none is set, so no lookup is made for it.
            return n == 0 || !m_proveedores ? QString() : m_proveedores(n);
        };
        habitual = nombre("PreveedorHabitual");
        ultimo = nombre("ProveedorUltimo");
    }
    SetVariable(QStringLiteral("DescripcionCategoria"), categoria);
    SetVariable(QStringLiteral("NombreProveedorHabitual"), habitual);
    SetVariable(QStringLiteral("NombreProveedorUltimo"), ultimo);
}

// Keeps the actions and the info bar in step with the record's state. It may be called before
// mfOnCreate has made the component or while no data is open, and then leaves the actions alone.
void TqzPR002::DataChanged()
{
    TkxMFData::DataChanged();
    if (!dcProductos || !dcProductos->GetActive()) return;
    const bool insertando = dcProductos->GetState() == TDataSetState::Insert;
    const bool escribe = !m_soloLectura;
    // Needs a product to copy from: with an insert begun on an empty card there is no previous
    // code and the action stays off.
    actCopiarAnterior->setEnabled(escribe && insertando && !m_codigoAnterior.isEmpty());
    actCopiarModelo->setEnabled(escribe && insertando);
    actCodigoAutomatico->setEnabled(escribe && insertando);
    actDuplicar->setEnabled(escribe && !Codigo().isEmpty());
    actECommerce->setEnabled(ECommerceActivo());
    ShowInfoBar(stock::TextoInfoBar(*dcProductos));
}

// ------------------------------------------------------------ actions

void TqzPR002::AsignarCodigoAutomatico()
{
    // An existing product keeps its code: the menu items that lead here do nothing outside an
    // insert.
    if (dcProductos->GetState() != TDataSetState::Insert) return;
    TkxHourglass hourglass;
    const QString numero = m_numeracion->Asignar();
    // Without a number the code field is left as it is, for the user or the caller to fill.
    if (numero.isEmpty()) return;
    // Keeps the code's change handler from taking the number for a typed code and leaving the new
    // record in search of it.
    TPR002Flag flag(m_tecleando);
    dcProductos->FieldByName(kPR002Codigo)->SetAsString(numero);
}

// Handles a code entered by hand or by a barcode reader, once the field has taken it. A reader's
// text is looked up as a barcode and leads to the product that owns it; any other text goes to
// GoToTypedCode as a product code.
void TqzPR002::CodigoTecleado(const QString& texto)
{
    // Tested again because this runs from a timer: the dataset may have been closed since the text
    // was typed.
    if (m_tecleando || !dcProductos->GetActive()) return;
    const QString barras = stock::CodigoLectorOptico(texto, masters::RegistroEmpresaActiva().TPVCharLectorOptico);
    if (!barras.isEmpty()) {
        TPR002Flag flag(m_tecleando);
        if (!m_ean->Buscar(barras)) {
            // The reader's text is sitting in the code field of the current product. The edit is
            // cancelled before the message, so that this text cannot be saved as the product's
            // code.
            if (EditandoPR002(dcProductos)) dcProductos->Cancel();
            RaiseStopFmt(stock::kSinCodigoBarras, {Variant(barras)});
        }
        if (EditandoPR002(dcProductos)) dcProductos->Cancel();
        dcProductos->SelectByPKOrRaise(Variant(m_ean->Producto()));
        return;
    }
    GoToTypedCode(*dcProductos, *m_check, kPR002Codigo, texto, stock::kCodigoInexistente, m_tecleando);
}

void TqzPR002::AsignarEAN()
{
    // && binds more tightly than ||: the method leaves when the dataset is closed, or when it is
    // empty and no record is being inserted.
    if (!dcProductos->GetActive() || dcProductos->IsEmpty() && !EditandoPR002(dcProductos)) return;
    TField* barras = dcProductos->FieldByName(QStringLiteral("CodBarras"));
    // Asked before anything changes, so a refusal leaves the product out of edit state if it was
    // not in it.
    if (!barras->AsString().isEmpty() && !ConfirmYesNo(QStringLiteral("¿Sustituir el Código Actual?"))) return;
    // Raised around the assignment below, because the barcode's validation runs inside it and
    // reads the flag to skip the format question.
    TPR002Flag flag(m_generandoEAN);
    TkxHourglass hourglass;
    if (!EditandoPR002(dcProductos)) dcProductos->Edit();
    barras->SetAsString(stock::SiguienteCodigoEAN(Connection()));
}

void TqzPR002::CosteCambiado()
{
    // TarifasEspeciales and CalcularCoste hold this flag while they work. Costs they write
    // themselves must neither mark a recalculation as pending nor offer a tariff.
    if (m_ocupado) return;
    // Read and acted on after the post, so special tariffs are worked out from saved costs and not
    // on each change of a field.
    m_recalculoPendiente = true;
    OfrecerTarifa();
}

void TqzPR002::OfrecerTarifa()
{
    // The margin that the tariff's own recalculation writes offers no tariff
    // back: the tariff the user typed stays as typed.
    if (dcProductos->Recalculando()) return;
    // A field's change handler runs before the record's calculated fields
    // (the net cost) follow it: the tariff is offered once the change is
    // done, unless a tariff was typed meanwhile.
    const unsigned tecleada = m_tarifaTecleada;
    QTimer::singleShot(0, this, [this, tecleada] {
        // If the count was 3 when the cost changed and the user typed a tariff before the timer
        // ran, it is now 4, and the typed tariff is kept.
        if (tecleada != m_tarifaTecleada) return;
        // The conditions are tested at this point because the edit may have been posted or
        // cancelled during the wait. A calculation base of 0 gets no offer.
        if (!m_ocupado && EditandoPR002(dcProductos) && dcProductos->GetBaseCalculo() != 0)
            dcProductos->RecalcTarifaVenta(true, false);
    });
}

// Recalculates the product's special tariffs and refreshes what shows them. The order matters: the
// busy flag stops a second entry, and the pending mark is cleared before the post, since AfterPost
// would otherwise queue this method once more.
void TqzPR002::TarifasEspeciales()
{
    if (m_ocupado) return;
    TPR002Flag flag(m_ocupado);
    m_recalculoPendiente = false;
    PostPendingChanges();
    if (dcProductos->RecalcTarifasEspeciales(true)) {
        // After changed tariffs the product is read again, and so are the docked windows that show
        // data.
        dcProductos->Reopen();
        for (TkxModuleForm* w : DockedModules())
            if (auto* db = dynamic_cast<TkxModuleDBForm*>(w)) db->RefreshData();
    }
}

void TqzPR002::RecalcularTarifasVenta()
{
    if (!dcProductos->GetActive() || Codigo().isEmpty()) return;
    // Called directly and not through OfrecerTarifa: the user asked for it, so neither the delay
    // nor the test for a typed tariff applies.
    dcProductos->RecalcTarifaVenta(true, false);
    TarifasEspeciales();
}

// Fills the product being inserted from another one. After a successful copy the card selects the
// product by its new code, to show what was stored. A stop cancels the insert and returns to the
// product shown before it.
void TqzPR002::CopiarDe(const QString& origen)
{
    if (dcProductos->GetState() != TDataSetState::Insert || origen.trimmed().isEmpty()) return;
    TkxHourglass hourglass;
    // Kept in a local because a further insert would overwrite the member. CopiarAnterior passes
    // that same member by reference, so origen would change along with it.
    const QString anterior = m_codigoAnterior;
    try {
        if (stock::CopiarDeProducto(*dcProductos, origen)) {
            const QString nuevo = dcProductos->FieldByName(kPR002Codigo)->AsString();
            dcProductos->SelectByPK(Variant(nuevo));
            RefreshData();
        }
    } catch (const EStop&) {
        // Nothing of the copy was saved: the card goes back to the product
        // it showed before the insert.
        if (EditandoPR002(dcProductos)) dcProductos->Cancel();
        // The cancel above already reports this through AfterCancel when a record was open; the
        // direct call covers a stop that came with no edit open any more.
        m_numeracion->Cancelado();
        dcProductos->SelectByPK(Variant(anterior));
        // Passed on after the clean-up, so the caller still learns why the copy was stopped.
        throw;
    }
}

void TqzPR002::CopiarAnterior() { CopiarDe(m_codigoAnterior); }

void TqzPR002::CopiarModelo()
{
    auto* window = dynamic_cast<TqzPR002M*>(CreateModule(QStringLiteral("TqzPR002M"), this));
    if (!window) return;
    const bool ok = window->ShowModuleModal() == mrOk;
    // Read before the window is freed, since the window holds the chosen model.
    const QString modelo = window->GetProductoModelo();
    FreeModule(window);
    if (ok) CopiarDe(modelo);
}

// Works from a saved product and starts no insert on the card, unlike the two copy actions: the
// origin is handed to a window of its own. Changes are saved first so that the duplicate is taken
// from the current data.
void TqzPR002::Duplicar()
{
    SaveData();
    const QString origen = Codigo();
    if (origen.isEmpty()) return;
    auto* window = dynamic_cast<TqzPR002D*>(CreateModule(QStringLiteral("TqzPR002D"), this));
    if (!window) return;
    window->SetOrigen(origen);
    window->ShowModuleModal();
    FreeModule(window);
}

void TqzPR002::CalcularCoste()
{
    SaveData();
    if (!dcProductos->GetActive() || Codigo().isEmpty()) return;
    const int opcion = stock::PreguntarCalcularCoste(Codigo(), dcProductos->FieldByName(kPR002Nombre)->AsString());
    // A negative option means that no calculation was chosen. The busy flag is tested after the
    // question, just before the work starts.
    if (opcion < 0 || m_ocupado) return;
    bool cambiadas = false;
    {
        // The inner block lowers the flag before the docked windows are refreshed, so their
        // reactions do not find the card busy.
        TPR002Flag flag(m_ocupado);
        TkxHourglass hourglass;
        cambiadas = stock::CalcularCoste(*dcProductos, opcion);
    }
    if (cambiadas)
        for (TkxModuleForm* w : DockedModules())
            if (auto* db = dynamic_cast<TkxModuleDBForm*>(w)) db->RefreshData();
}

bool TqzPR002::ECommerceActivo() const
{
    // Offered with a shop: with PrestaShop only for a product it knows.
    if (!dcProductos || !dcProductos->GetActive()) return false;
    return masters::ECommerceDisponible(masters::TiendaOnline(), dcProductos->FieldByName(QStringLiteral("eCommerceId"))->AsString());
}

void TqzPR002::ECommerce()
{
    // Saved first, so the shop's product is opened with the stored code and shop identifier.
    SaveData();
    if (!dcProductos->GetActive() || Codigo().isEmpty()) return;
    masters::AbrirProductoTienda(Codigo(), dcProductos->FieldByName(QStringLiteral("eCommerceId"))->AsString());
}

// Opens the classification window for the product, which has to be saved first. The flag tells the
// BeforePost check that this post comes from here. It stays raised until the product is back in
// edit state, and the card is refreshed after it is lowered.
void TqzPR002::ClasificacionFitosanitaria()
{
    const bool editando = EditandoPR002(dcProductos);
    {
        TPR002Flag flag(m_clasificando);
        if (editando) dcProductos->Post();
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR029"), dcProductos)) {
            w->Link().InputValue = Variant(Codigo());
            w->ShowModuleModal();
            FreeModule(w);
        }
        // A user who was editing goes on editing; a card that was in browse state stays in it. The
        // field is written back with the value it already holds.
        if (editando) {
            dcProductos->Edit();
            TField* f = dcProductos->FieldByName(QStringLiteral("Fitosanitario"));
            f->SetValue(f->Value());
        }
    }
    RefreshData();
}

// The common way to open a window for the product. It returns the window only when shown without
// blocking; the result is null when it could not be created and also after a modal run, when it
// has already been freed.
TkxModuleForm* TqzPR002::AbrirVentana(const QString& className, bool conComponente, bool modal, bool guardar,
                                      const Variant& valor)
{
    // Comes first, so that a post that fails with an exception leaves no window behind, and a new
    // product is stored before a window refers to its code.
    if (guardar && EditandoPR002(dcProductos)) dcProductos->Post();
    TkxHourglass hourglass;
    TkxModuleForm* w = CreateModule(className, conComponente ? static_cast<QObject*>(dcProductos) : this);
    if (!w) return nullptr;
    // Without a value of its own the window gets the product's code; the unit windows pass the
    // unit's key instead.
    w->Link().InputValue = valor.IsEmpty() ? Variant(Codigo()) : valor;
    w->Link().SetInputKind(QStringLiteral("PK"));
    if (modal) {
        w->ShowModuleModal();
        FreeModule(w);
        return nullptr;
    }
    w->ShowModule();
    return w;
}

// Opens the card modally on a new product with the given data and returns the code of the product
// shown at the end, or an empty text if there is none.
QString TqzPR002::NuevoProducto(const QString& codigo, const QString& referencia, int proveedor)
{
    // Must be set before the window is shown, so that OpenData leaves the insert alone.
    m_nuevoProducto = true;
    dcProductos->AppendRecord();
    // Beginning the insert has already tried to number the product; a code given by the caller
    // replaces that number, and an empty one keeps it.
    if (!codigo.isEmpty()) dcProductos->FieldByName(kPR002Codigo)->SetAsString(codigo);
    dcProductos->FieldByName(QStringLiteral("Referencia"))->SetAsString(referencia);
    dcProductos->FieldByName(QStringLiteral("PreveedorHabitual"))->SetAsInteger(proveedor);
    ShowModuleModal();
    return dcProductos->GetActive() && !dcProductos->IsEmpty() ? dcProductos->FieldByName(kPR002Codigo)->AsString() : QString();
}

// Creates and saves a supplier's product without showing the card. Nobody is there to fill gaps,
// so the reference stands in for what is missing: for reference R-55 with no automatic number,
// both code and name become R-55. An error in the post goes to the caller.
QString TqzPR002::CrearProductoProveedor(int proveedor, const QString& referencia)
{
    m_nuevoProducto = true;
    dcProductos->AppendRecord();
    AsignarCodigoAutomatico();
    TField* codigo = dcProductos->FieldByName(kPR002Codigo);
    if (codigo->AsString().trimmed().isEmpty()) codigo->SetAsString(referencia);
    dcProductos->FieldByName(QStringLiteral("Referencia"))->SetAsString(referencia);
    dcProductos->FieldByName(QStringLiteral("PreveedorHabitual"))->SetAsInteger(proveedor);
    TField* nombre = dcProductos->FieldByName(QStringLiteral("Nombre"));
    if (nombre->AsString().trimmed().isEmpty()) nombre->SetAsString(referencia);
    dcProductos->Post();
    return codigo->AsString();
}

} // namespace products
