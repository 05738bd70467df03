/*
 * Builds and drives the record window shared by purchase quotes and orders. mfOnCreate creates the
 * editing component, gives it the kind from the derived class, registers its data sets and then
 * builds hooks and menus on it. Opening, reloading and changing documents go through that
 * component, and ActualizarAcciones then matches the actions to the document's state. Derived
 * classes supply texts, extra menu entries and the print and create commands, which run after
 * pending edits have been sent to SaveData.
 */
#include "purchases/ui/qzPV200Docs.h"

#include "accounting/ui/zevDisenos_p.h"
#include "documents/ui/documentsVentana.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/pcEdicionDocumentosCompras.h"
#include "purchases/ui/qzPV202L.h"
#include "purchases/ui/purchasesVentanas.h"
#include "stock/dmMovimientos.h"

#include <QAction>
#include <QMenu>

namespace purchases {

namespace {

namespace disenos = accounting::disenos;

const QString kNumero = QStringLiteral("Numero");

// A new record counts as being edited too, as Insert is a state apart from Edit. The component
// must not be null.
bool Editando(const TkxDataComponent* dc)
{
    return dc->GetState() == TDataSetState::Edit || dc->GetState() == TDataSetState::Insert;
}


} // namespace

QString DisenoDocumentosCompras(const QString& clase, TDataSet* cabecera, TDataSet* lineas, TDataSet* variables)
{
    // The comparison ignores case, and a class other than TqzPV202 gets the quote's columns. The
    // order's grid adds FechaEntrega and TotCantRecibida, while the quote's has UnidadesRecibidas.
    const bool pedido = clase.compare(QLatin1String("TqzPV202"), Qt::CaseInsensitive) == 0;
    const QList<QList<disenos::TCampoAncho>> cab = {
        {{"Serie", 45}, {"Numero", 80}, {"Fecha", 90}, {"Estado", 90}, {"Centro", 80}, {"Almacen", 80}, {"FechaEntrega", 90}},
        {{"ComProveedor", 70}, {"ComNombre", 230}, {"NIF", 100}, {"FormaPago", 90}, {"RegimenIVA", 110}},
        {{"EnvNombre", 200}, {"Comprador", 60}, {"DtoProveedor", 60}, {"Moneda", 60}, {"NReferencia", 150}},
        {{"NumAlbaran", 90}, {"Comentario", 400}},
    };
    const QString columnas =
        pedido ? QStringLiteral("Producto;Descripcion;Referencia;Cantidad;Unidades;CantRecibida;PrecioCompra;DtoLinea1;DtoLinea2;Importe;"
                                "TipoIVA;Almacen;FechaEntrega;TotCantRecibida;Proyecto")
               : QStringLiteral("Producto;Descripcion;Referencia;Cantidad;Unidades;CantRecibida;UnidadesRecibidas;PrecioCompra;DtoLinea1;"
                                "DtoLinea2;Importe;TipoIVA;Almacen;Proyecto");
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(clase, 1000, 560);
    disenos::PanelFilas(t, QStringLiteral("PanelCabecera"), QStringLiteral("alTop"), 1000, 114, cabecera, disenos::FilasDeCampos(cabecera, cab),
                        QString(), orden);
    disenos::PanelFilas(t, QStringLiteral("PanelTotales"), QStringLiteral("alBottom"), 1000, 36, variables,
                        disenos::FilasDeCampos(variables, {{{"SumaImportes", 110}}}), QStringLiteral("Var"), orden);
    // The heights must add up to the 560 given to Inicio: 114 for the header, 410 for the grid and
    // 36 for the totals. A change to one panel has to be balanced in the others, and the grid's
    // top of 114 must stay equal to the header's height.
    disenos::PanelRejilla(t, 114, 1000, 410, orden++, columnas, lineas);
    t.Fin();
    return t.Texto();
}

TqzPV200Docs::TqzPV200Docs(QObject* caller, bool embedded) : TqzVentanaCompras(caller, embedded) {}

TqzPV200Docs::~TqzPV200Docs() = default;

// The setup is done here and not in the constructor because TipoDocumento, Titulo and the menu
// texts are virtual: during construction a call would not reach the derived class. Edicion has to
// exist before the rest, since the data sets, hooks and menus are all taken from it.
void TqzPV200Docs::mfOnCreate()
{
    Edicion = new TpcEdicionDocumentosCompras(this, Connection());
    // The kind is set before the header's query is handed to the window, so the window is given a
    // header already tied to its own kind.
    Edicion->Cab()->SetTipoDoc(TipoDocumento());
    SetDataSet(Edicion->Cab()->Query());
    DataSets().Add(Edicion->Cab()->Query());
    DataSets().Add(Edicion->Lin()->Query());
    TkxMemoryDataSet* variables = Edicion->Variables();
    // A name that is already set is kept; the default is for a record without one.
    if (variables->objectName().isEmpty()) variables->setObjectName(QStringLiteral("Variables"));
    ExtraDataSets().Add(variables);
    ExtraDataSets().Add(Edicion->GetProductos()->Query());
    ExtraDataSets().Add(Edicion->ProductosStocks()->Query());
    DockCaller = Edicion;
    RememberPosition = 1;
    SetTitle(Titulo());
    SetCaptionFields(QStringLiteral("Numero;ComNombre;Estado"));
    TkxFieldAnnex* numero = GetFieldAnnex(Edicion->Cab()->FieldByName(kNumero));
    // The field's own lookup module is removed and its button calls the window's Find instead.
    numero->LookupModule.clear();
    numero->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    BuildHooks();
    BuildMenus();
}

void TqzPV200Docs::BuildHooks()
{
    // The grid is passed as a function and looked up when needed, since Rejilla answers null while
    // there is no grid panel.
    InstalarVentanasCompras(*this, *Edicion, *Edicion->Lin(), [this] { return Rejilla(); }, Edicion->Cab()->FindField(kNumero));
}

// The order of creation matters twice. MenuLineasExtra and MenuDocumentoExtra append to maLineas
// and maDocumento, so each runs after its menu exists, and ActualizarAcciones relies on
// actRetroceder being created after the other actions it enables.
void TqzPV200Docs::BuildMenus()
{
    maProveedor = AddMenu(QStringLiteral("&Proveedor"), QStringLiteral("maProveedor"));
    documents::CopiarItemsDocumento(this, maProveedor, Edicion->MenuProveedor(), QStringLiteral("actProveedor"));
    maProducto = AddMenu(QStringLiteral("&Producto"), QStringLiteral("maProducto"));
    documents::CopiarItemsDocumento(this, maProducto, Edicion->MenuProducto(), QStringLiteral("actProducto"));

    maLineas = AddMenu(QString::fromUtf8("&Líneas"), QStringLiteral("maLineas"));
    actInsertar = AddAction(QStringLiteral("Insertar"), maLineas, 0, QStringLiteral("actInsertar"), QStringLiteral("Ctrl+Insert"),
                            [this] { Edicion->InsertarLinea(); });
    actCopiarLineas =
        AddAction(TextoCopiarLineas(), maLineas, 0, QStringLiteral("actCopiarLineas"), QString(), [this] { CopiarLineas(); });
    MenuLineasExtra();

    maDocumento = AddMenu(TextoMenuDocumento(), QStringLiteral("maDocumento"));
    AddMenuSeparator(maDocumento);
    actNuevo = AddAction(QStringLiteral("Nuevo"), maDocumento, 0, QStringLiteral("actNuevoDocumento"), QStringLiteral("F6"),
                         [this] { NuevoDocumento(); });
    AddMenuSeparator(maDocumento);
    actImprimir = AddAction(QStringLiteral("Imprimir..."), maDocumento, 0, QStringLiteral("actImprimirDocumento"),
                            QStringLiteral("Ctrl+I"), [this] {
                                // Pending edits are saved first, so that the print starts from
                                // what the user sees on screen.
                                SaveData();
                                Imprimir();
                            });
    AddMenuSeparator(maDocumento);
    actCrear = AddAction(TextoCrear(), maDocumento, 0, QStringLiteral("actCrearDocumento"), QStringLiteral("Ctrl+F"), [this] {
        SaveData();
        Crear();
    });
    AddMenuSeparator(maDocumento);
    actPasarAHistorico = AddAction(QString::fromUtf8("Pasar a Histórico..."), maDocumento, 0, QStringLiteral("actPasarAHistorico"),
                                   QString(), [this] { Edicion->PasarAHistorico(); });
    actRetroceder = AddAction(QStringLiteral("Retroceder..."), maDocumento, 0, QStringLiteral("actRetroceder"), QStringLiteral("Alt+F9"),
                              [this] { Edicion->Retroceder(); });
    MenuDocumentoExtra();

    MenusCamposCompras(*this, *Edicion, Edicion->Cab()->Query(), Edicion->Lin()->Query(),
                       {QStringLiteral("Cantidad"), QStringLiteral("CantRecibida"), QStringLiteral("Unidades"), QStringLiteral("UnidadesRecibidas")},
                       Edicion->MenuPrecioCompra());
}

void TqzPV200Docs::LoadUserSettings()
{
    // The window's own design, when the database has none.
    disenos::AsegurarDiseno(Connection(), ClassName(), [this] {
        return DisenoDocumentosCompras(ClassName(), Edicion->Cab()->Query(), Edicion->Lin()->Query(), Edicion->Variables());
    });
    // The base loads its settings after the design has been ensured, so a first opening has one to
    // work with.
    TkxMFData::LoadUserSettings();
}

// ------------------------------------------------------------ helpers

void TqzPV200Docs::Abrir(const QString& clase, const Variant& valor, bool modal)
{
    documents::AbrirModuloDocumento(this, clase, valor, modal);
}

// Shows an options window modally and answers true only when it closes with mrOk. The input is set
// before showing, and the result is taken while the guard still holds the window.
bool TqzPV200Docs::AbrirOpciones(const QString& clase, const Variant& valor)
{
    TkxModuleForm* w = CreateModule(clase, this);
    documents::TLiberarModuloDocumento liberar{w};
    w->Link().InputValue = valor;
    return w->ShowModuleModal() == mrOk;
}

void TqzPV200Docs::AbrirClave(const Variant& numero)
{
    // An edit in progress on the header is cancelled, not saved, before moving. The key then pairs
    // the number with this window's kind, because a number alone does not tell a quote from an
    // order.
    if (Editando(Edicion->Cab())) Edicion->Cab()->Cancel();
    Edicion->IrADocumento(VarArrayOf({Variant(TipoDocumento()), numero}));
    ActualizarAcciones();
}

QString TqzPV200Docs::Numero() const
{
    const TkxDataComponent* cab = Edicion ? Edicion->Cab() : nullptr;
    // An empty header still counts while it is being edited: a new document in Insert may have no
    // stored row yet, but its Numero field can be read.
    if (!cab || !cab->GetActive() || (cab->IsEmpty() && !Editando(cab))) return {};
    return cab->FieldByName(kNumero)->AsString().trimmed();
}

// The answer is 0 both for a document in state 0 and when no document is shown. Code that must
// tell them apart checks Numero as well, as CopiarLineas does.
int TqzPV200Docs::EstadoActual() const
{
    const TkxDataComponent* cab = Edicion ? Edicion->Cab() : nullptr;
    if (!cab || !cab->GetActive() || cab->IsEmpty()) return 0;
    return cab->FieldByName(QStringLiteral("Estado"))->AsInteger();
}

TkxDBGrid* TqzPV200Docs::Rejilla() const
{
    TkxGridPanel* panel = GridPanel();
    return panel ? panel->Grid() : nullptr;
}

// ------------------------------------------------------------ window operations

void TqzPV200Docs::OpenData()
{
    Edicion->IrADocumento(documents::ClaveInicialDocumento(Link().InputValue, StoredPosition, TipoDocumento()));
    ActualizarAcciones();
}

void TqzPV200Docs::DataReloaded()
{
    TkxMFData::DataReloaded();
    // The component is refreshed before the actions are updated, because the reloaded document may
    // have a different Estado.
    Edicion->Refrescar();
    ActualizarAcciones();
}

void TqzPV200Docs::GetDeleteQuestion(TDataSet* dataSet, QString& question) { Edicion->GetDeleteQuestion(dataSet, question); }

bool TqzPV200Docs::NavegarCabecera(int kind)
{
    // The lines are reopened only after the header has moved; on a failed move they stay with the
    // current document.
    if (!Edicion->Cab()->Navigate(kind)) return false;
    Edicion->AbrirLineasActuales();
    return true;
}

void TqzPV200Docs::ActualizarAcciones()
{
    // This can be called before the menus are built. BuildMenus creates actRetroceder after the
    // three actions used below, so once it is set they are set too.
    if (!Edicion || !actRetroceder) return;
    const int estado = EstadoActual();
    actRetroceder->setEnabled(estado > 0);
    // With estado 0, these three are enabled and actRetroceder is not; with 1, all four are
    // enabled; with 2, only actRetroceder is.
    for (QAction* a : {actPasarAHistorico, actInsertar, actCopiarLineas}) a->setEnabled(estado < 2);
}

// ------------------------------------------------------------ commands

void TqzPV200Docs::NuevoDocumento()
{
    if (ReadOnlyMode() != 0) return;
    AppendMainRecord();
    ActualizarAcciones();
}

void TqzPV200Docs::CopiarLineas()
{
    if (Editando(Edicion->Cab()) || Editando(Edicion->Lin())) SaveData();
    // The states are tested again after saving: a record still in edit means the save did not
    // complete, and copying would then work beside unsaved data. A document without a number
    // cannot be a target either.
    if (Editando(Edicion->Cab()) || Editando(Edicion->Lin()) || Numero().isEmpty()) return;
    auto* importar = qobject_cast<TqzPV202L*>(CreateModule(QStringLiteral("TqzPV202L"), this));
    if (!importar) return;
    documents::TLiberarModuloDocumento liberar{importar};
    // TqzPV202L reads these three values by position: target number, kind and supplier. Their
    // order must match its BeforeShowModule.
    importar->Link().InputValue =
        VarArrayOf({Variant(Numero()), Variant(TipoDocumento()), Edicion->Cab()->FieldByName(QStringLiteral("ComProveedor"))->Value()});
    importar->ShowModuleModal();
    // The count decides, not the modal result, and it is read before the guard releases the
    // window.
    const bool copiadas = importar->Copiadas() > 0;
    // The copy is written through the import window's own connection, so this window has to reload
    // to see the new lines. The recalculation comes after that, on the lines just loaded.
    Edicion->Refrescar();
    if (copiadas) Edicion->RecalcularLineas(false);
    ActualizarAcciones();
}

} // namespace purchases
