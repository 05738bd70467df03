/*
 * Puts a window around the editing rules held in Edicion, which own the header, the lines and the
 * variables shown here. mfOnCreate creates Edicion first, because the data sets, hooks and menus
 * are all taken from it. Calls run both ways: menu actions go down to the rules, and the rules
 * come back through the hooks when they need a dialog. Commands that hand the note to another
 * window save it first, test Numero() and then reload or refresh what may have changed.
 * ActualizarAcciones follows the changes of note or state, so that the actions fit the Estado
 * shown.
 */
#include "purchases/ui/qzPV302.h"

#include "accounting/ui/zevDisenos_p.h"
#include "documents/pcEdicionDocumentos.h"
#include "documents/ui/documentsVentana.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/pcEdicionAlbaranesCompras.h"
#include "purchases/pcRecibirPendientes.h"
#include "purchases/ui/qzPV302C.h"
#include "purchases/ui/qzPV302Filtros_p.h"
#include "purchases/ui/purchasesVentanas.h"
#include "purchases/ui/qzPV302P.h"
#include "stock/dmMovimientos.h"

#include <QAction>
#include <QMenu>

namespace purchases {

namespace {

namespace disenos = accounting::disenos;

const QString kNumeroPV302 = QStringLiteral("Numero");
const QString kCabPV302 = QStringLiteral("AlbaranesComprasCab");
const QString kLinPV302 = QStringLiteral("AlbaranesComprasLin");

// True while the header or another component holds unposted typing, whether in an existing record
// or in a new one.
bool EditandoPV302(const TkxDataComponent* dc)
{
    return dc->GetState() == TDataSetState::Edit || dc->GetState() == TDataSetState::Insert;
}


} // namespace

// Builds the design text from the live data sets, so they must have their fields when this runs.
// The heights have to add up to the form's: 114 for the header, 410 for the grid and 36 for the
// totals make 560. A change to one needs the opposite change in another.
QString DisenoAlbaranCompra(TDataSet* cabecera, TDataSet* lineas, TDataSet* variables)
{
    // Each inner list is one row of the header panel, as field name and width. The widths of a row
    // should stay below the panel's 1000: the second row, the widest, takes 70 + 230 + 100 + 90 +
    // 110 = 600.
    const QList<QList<disenos::TCampoAncho>> cab = {
        {{"Serie", 45}, {"Numero", 80}, {"Fecha", 90}, {"Estado", 90}, {"Centro", 80}, {"Almacen", 80}, {"Conforme", 60}},
        {{"ComProveedor", 70}, {"ComNombre", 230}, {"NIF", 100}, {"FormaPago", 90}, {"RegimenIVA", 110}},
        {{"ProvAlbaran", 110}, {"Comprador", 60}, {"DtoProveedor", 60}, {"Moneda", 60}, {"NReferencia", 150}},
        {{"NumFactura", 90}, {"Comentario", 400}},
    };
    // Semicolon-separated field names of the lines, in the order the grid is to show them.
    const QString columnas = QStringLiteral("Producto;Descripcion;Referencia;Cantidad;UnidadMedida;Unidades;Envases;PrecioCompra;DtoLinea1;DtoLinea2;"
                                            "Importe;TipoIVA;Almacen;NumeroSerie;FechaCaducidad;CantAFacturar;Proyecto;CALDetalle");
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(QStringLiteral("TqzPV302"), 1000, 560);
    disenos::PanelFilas(t, QStringLiteral("PanelCabecera"), QStringLiteral("alTop"), 1000, 114, cabecera, disenos::FilasDeCampos(cabecera, cab),
                        QString(), orden);
    disenos::PanelFilas(t, QStringLiteral("PanelTotales"), QStringLiteral("alBottom"), 1000, 36, variables,
                        disenos::FilasDeCampos(variables, {{{"SumaImportes", 110}}}), QStringLiteral("Var"), orden);
    // Starts at 114, right under the header panel, and its 410 end at 524, where the totals panel
    // begins.
    disenos::PanelRejilla(t, 114, 1000, 410, orden++, columnas, lineas);
    t.Fin();
    return t.Texto();
}

TqzPV302::TqzPV302(QObject* caller, bool embedded) : TqzVentanaCompras(caller, embedded) {}

TqzPV302::~TqzPV302() = default;

void TqzPV302::mfOnCreate()
{
    // Must stay the first step: every data set registered below belongs to this object.
    Edicion = new TpcEdicionAlbaranesCompras(this, Connection());
    SetDataSet(Edicion->Cab()->Query());
    DataSets().Add(Edicion->Cab()->Query());
    DataSets().Add(Edicion->Lin()->Query());
    TkxMemoryDataSet* variables = Edicion->Variables();
    // Named only when it has no name yet, so a name given by the rules is kept.
    if (variables->objectName().isEmpty()) variables->setObjectName(QStringLiteral("Variables"));
    ExtraDataSets().Add(variables);
    ExtraDataSets().Add(Edicion->GetProductos()->Query());
    ExtraDataSets().Add(Edicion->ProductosStocks()->Query());
    DockCaller = Edicion;
    RememberPosition = 1;
    SetTitle(QString::fromUtf8("Albarán Compra"));
    SetCaptionFields(QStringLiteral("Numero;ComNombre"));
    // The number's button finds a note.
    TkxFieldAnnex* numero = GetFieldAnnex(Edicion->Cab()->FieldByName(kNumeroPV302));
    // The lookup module is cleared so that the button is left to the handler below, which calls
    // Find; ClaseBuscador supplies the class of the find window.
    numero->LookupModule.clear();
    numero->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    BuildHooks();
    BuildMenus();
}

// Gives the rules their dialogs as callbacks, so that they can ask the user without knowing any
// window. The callbacks capture this window and must not be called after it is gone. Those that
// return bool answer false when the user cancels.
void TqzPV302::BuildHooks()
{
    TpcEdicionAlbaranesCompras& e = *Edicion;
    // The grid is passed as a function and not as a pointer, because Rejilla() can still be null
    // at this point; it is looked up when needed.
    InstalarVentanasCompras(*this, e, *e.Lin(), [this] { return Rejilla(); }, e.Cab()->FindField(kNumeroPV302));
    e.ElegirLote = [this](const QString& producto, const QString& almacen, QString& lote, QDate& caducidad) {
        return documents::ElegirLoteDocumento(this, producto, almacen, lote, caducidad);
    };
    // Only the product is used: AbrirPendientes reads the note's number, supplier and warehouse
    // from the header itself.
    e.RecibirPendientes = [this](const QString&, int, const QString&, const QString& producto) { return AbrirPendientes(producto); };
    e.PedirDatosFactura = [this](QString& numeroFactura, QDate& fechaFactura) {
        auto* w = dynamic_cast<TqzPV302C*>(CreateModule(QStringLiteral("TqzPV302C"), this));
        if (!w) return false;
        documents::TLiberarModuloDocumento liberar{w};
        // The references carry values both ways: they preset the dialog and are overwritten only
        // after OK, so a cancel leaves the caller's number and date as they were.
        w->SetNumeroFactura(numeroFactura);
        w->SetFechaFactura(fechaFactura);
        if (w->ShowModuleModal() != mrOk) return false;
        numeroFactura = w->GetNumeroFactura();
        fechaFactura = w->GetFechaFactura();
        return true;
    };
    e.AbrirFacturaCreada = [this](const QString& numFactura) {
        documents::AbrirModuloDocumento(this, QStringLiteral("TqzPV402"), Variant(numFactura), true,
                                        [](TkxModuleForm* w) { w->Link().SetMode(QStringLiteral("Facturando")); });
    };
    e.AbrirVentanaLinea = [this] {
        // The lines' component is passed as the caller here, not this window as in the other
        // dialogs.
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzPV302D"), Edicion->Lin());
        documents::TLiberarModuloDocumento liberar{w};
        w->ShowModuleModal();
    };
    // The carrier's tariff to the header's postcode (TqzGN002S): its price.
    e.ElegirPrecioPortes = [this](const QString& transportista, const QString& codigoPostal, double& precio) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzGN002S"), this);
        documents::TLiberarModuloDocumento liberar{w};
        w->Link().InputValue = VarArrayOf({Variant(transportista), Variant(codigoPostal)});
        // Cancelling and an OK without a value both return false, and precio keeps what the caller
        // had in it.
        if (w->ShowModuleModal() != mrOk || w->Link().ResultValue.IsEmpty()) return false;
        precio = w->Link().ResultValue.ToDouble();
        return true;
    };
    e.AvisoSonoro = [] { WarningBeep(); };
}

// The supplier and product menus are copied from the rules' own menus, so their items are changed
// there. The other actions call this window's commands, which save and refresh around the rules;
// Insertar alone goes straight to Edicion.
void TqzPV302::BuildMenus()
{
    maProveedor = AddMenu(QStringLiteral("&Proveedor"), QStringLiteral("maProveedor"));
    documents::CopiarItemsDocumento(this, maProveedor, Edicion->MenuProveedor(), QStringLiteral("actProveedor"));
    maProducto = AddMenu(QStringLiteral("&Producto"), QStringLiteral("maProducto"));
    documents::CopiarItemsDocumento(this, maProducto, Edicion->MenuProducto(), QStringLiteral("actProducto"));

    maLineas = AddMenu(QString::fromUtf8("&Líneas"), QStringLiteral("maLineas"));
    actInsertar = AddAction(QStringLiteral("Insertar"), maLineas, 0, QStringLiteral("actInsertar"), QStringLiteral("Ctrl+Insert"),
                            [this] { Edicion->InsertarLinea(); });
    AddMenuSeparator(maLineas);
    actCrearDesdePendientes = AddAction(QStringLiteral("Crear desde Pedidos Pendientes..."), maLineas, 0,
                                        QStringLiteral("actCrearDesdePendientes"), QString(), [this] { CrearDesdePedidosPendientes(); });
    AddMenuSeparator(maLineas);
    AddMenuSeparator(maLineas);
    actPedidosVentasPendientes = AddAction(QStringLiteral("Pedidos Ventas  Pendientes"), maLineas, 0,
                                           QStringLiteral("actPedidosVentasPendientes"), QString(), [this] { PedidosVentasPendientes(); });
    actOrdenesTrabajoPendientes = AddAction(QStringLiteral("Ordenes Trabajo Pendientes"), maLineas, 0,
                                            QStringLiteral("actOrdenesTrabajoPendientes"), QString(), [this] { OrdenesTrabajoPendientes(); });

    maAlbaran = AddMenu(QString::fromUtf8("Albarán"), QStringLiteral("maAlbaran"));
    actNuevo = AddAction(QStringLiteral("Nuevo"), maAlbaran, 0, QStringLiteral("actNuevoAlbaran"), QStringLiteral("F6"),
                         [this] { NuevoAlbaran(); });
    AddMenuSeparator(maAlbaran);
    actFacturar = AddAction(QStringLiteral("Facturar..."), maAlbaran, 0, QStringLiteral("actFacturar"), QStringLiteral("Ctrl+F"),
                            [this] { Facturar(); });
    actModificarFacturado = AddAction(QString::fromUtf8("Modificar Albarán Facturado"), maAlbaran, 0, QStringLiteral("actModificarFacturado"),
                                      QString(), [this] { ModificarAlbaranFacturado(); });
    AddMenuSeparator(maAlbaran);
    actImprimirAlbaran = AddAction(QString::fromUtf8("Impimir Albarán..."), maAlbaran, 0, QStringLiteral("actImprimirAlbaran"),
                                   QStringLiteral("Ctrl+I"), [this] { ImprimirAlbaran(); });
    actImprimirEtiquetas = AddAction(QStringLiteral("Impimir Etiquetas..."), maAlbaran, 0, QStringLiteral("actImprimirEtiquetas"),
                                     QStringLiteral("Ctrl+E"), [this] { ImprimirEtiquetas(); });
    AddMenuSeparator(maAlbaran);
    actCambiarSerie = AddAction(QStringLiteral("Cambiar la Serie..."), maAlbaran, 0, QStringLiteral("actCambiarSerie"), QString(),
                                [this] { CambiarSerie(); });
    AddMenuSeparator(maAlbaran);
    actCrearAlbaranVenta = AddAction(QString::fromUtf8("Crear Albarán de Venta..."), maAlbaran, 0, QStringLiteral("actCrearAlbaranVenta"),
                                     QString(), [this] { CrearAlbaranVenta(); });
    actCrearTraspaso = AddAction(QStringLiteral("Crear Traspaso..."), maAlbaran, 0, QStringLiteral("actCrearTraspaso"), QString(),
                                 [this] { CrearTraspaso(); });
    // ActualizarAcciones takes this action as the sign that the menus are complete, so it has to
    // remain the last one created among those it depends on.
    actCrearEntradaEmpresa = AddAction(QStringLiteral("Crear Entrada en Empresa..."), maAlbaran, 0, QStringLiteral("actCrearEntradaEmpresa"),
                                       QString(), [this] { CrearEntradaEmpresa(); });

    // The pop-up menus of the fields.
    MenusCamposCompras(*this, *Edicion, Edicion->Cab()->Query(), Edicion->Lin()->Query(), {QStringLiteral("Cantidad"), QStringLiteral("Unidades")},
                       Edicion->MenuPrecioCompra());
}

// The design is passed as a function, so its text can be built on demand.
void TqzPV302::LoadUserSettings()
{
    // The window's own design, when the database has none.
    disenos::AsegurarDiseno(Connection(), ClassName(),
                            [this] { return DisenoAlbaranCompra(Edicion->Cab()->Query(), Edicion->Lin()->Query(), Edicion->Variables()); });
    // Runs second, so that a design stored just now is already in the database.
    TkxMFData::LoadUserSettings();
}

// ------------------------------------------------------------ helpers

QString TqzPV302::Numero() const
{
    // The order of the tests matters: FieldByName is reached only with rules present and an open
    // header. An empty header still counts while it is being edited or inserted, so a first note
    // being typed can give its number before it is posted.
    const TkxDataComponent* cab = Edicion ? Edicion->Cab() : nullptr;
    if (!cab || !cab->GetActive() || (cab->IsEmpty() && !EditandoPV302(cab))) return {};
    return cab->FieldByName(kNumeroPV302)->AsString().trimmed();
}

// Returns 0 both for no note and for a note in state 0; where the difference matters, test
// Numero() for empty.
int TqzPV302::EstadoActual() const
{
    const TkxDataComponent* cab = Edicion ? Edicion->Cab() : nullptr;
    if (!cab || !cab->GetActive() || cab->IsEmpty()) return 0;
    return cab->FieldByName(QStringLiteral("Estado"))->AsInteger();
}

TkxDBGrid* TqzPV302::Rejilla() const
{
    // Null as long as the window has no grid panel, so callers must check the result.
    TkxGridPanel* panel = GridPanel();
    return panel ? panel->Grid() : nullptr;
}

// Reads the current line. With the lines closed or empty it gives an empty string, so the commands
// that use it also work on a note without lines.
QString TqzPV302::CampoLinea(const char* campo) const
{
    TDataSet* lin = Edicion->Lin()->Query();
    return lin->Active() && !lin->IsEmpty() ? lin->FieldByName(QString::fromLatin1(campo))->AsString().trimmed() : QString();
}

void TqzPV302::AbrirClave(const Variant& clave)
{
    // Cancel throws the typed header changes away. Code that wants to keep them must save before
    // calling this.
    if (EditandoPV302(Edicion->Cab())) Edicion->Cab()->Cancel();
    Edicion->AbrirAlbaran(clave);
    ActualizarAcciones();
}

// The rules of the dialog get their values before it is shown. An empty product comes from the
// menu command, a filled one from the RecibirPendientes hook. False means either that the window
// could not be made or that it was not accepted.
bool TqzPV302::AbrirPendientes(const QString& producto)
{
    auto* w = dynamic_cast<TqzPV302P*>(CreateModule(QStringLiteral("TqzPV302P"), this));
    if (!w) return false;
    documents::TLiberarModuloDocumento liberar{w};
    TpcRecibirPendientes* reglas = w->Reglas();
    reglas->NumAlbaran = Numero();
    reglas->Proveedor = Edicion->Cab()->FieldByName(QStringLiteral("ComProveedor"))->AsInteger();
    reglas->Almacen = Edicion->Cab()->FieldByName(QStringLiteral("Almacen"))->AsString().trimmed();
    reglas->Producto = producto;
    return w->ShowModuleModal() == mrOk;
}

void TqzPV302::AbrirDocumentoDestino(const QString& clase)
{
    {
        TkxHourglass reloj;
        // The dialog receives no more than the note's number, so what was typed has to be stored
        // before it opens. The inner block ends the hourglass before the modal window appears.
        SaveData();
    }
    // Tested after the save, on the record as it stands then; without a note no dialog opens.
    if (Numero().isEmpty()) return;
    documents::AbrirModuloDocumento(this, clase, Variant(Numero()), true);
    RefreshData();
}

// The table tells where the number filter goes: the print window filters the header table, the
// labels window the lines table, both on Numero.
void TqzPV302::AbrirImpresion(const QString& clase, const QString& tabla)
{
    {
        TkxHourglass reloj;
        SaveData();
    }
    if (Numero().isEmpty()) return;
    TkxModuleForm* w = CreateModule(clase, this);
    documents::TLiberarModuloDocumento liberar{w};
    FiltrarVentanaAlbaranCompra(w, tabla, kNumeroPV302, Numero());
    w->ShowModuleModal();
    // Done however the window was closed, since its result is not looked at.
    RefreshData();
}

// ------------------------------------------------------------ window operations

void TqzPV302::OpenData()
{
    const Variant inicio = Link().InputValue;
    // With this command the input value is a supplier code and not a note's key, so it must be
    // handled before the general case below, which would open a note by it.
    if (Link().Command == QLatin1String("NuevoDocumentoProveedor")) {
        // The supplier card's "Albaran Nuevo": a new note of the supplier.
        NuevoAlbaran();
        TkxDataComponent* cab = Edicion->Cab();
        // In read-only mode NuevoAlbaran returns without inserting, and then the supplier must not
        // be written over the note being shown. The state test ensures this.
        if (cab->GetState() == TDataSetState::Insert) cab->FieldByName(QStringLiteral("ComProveedor"))->SetAsInteger(inicio.ToInt());
        return;
    }
    if (!inicio.IsEmpty()) {
        Edicion->AbrirAlbaran(inicio);
    } else {
        // Only the last element of the stored position serves as the key. With nothing stored, an
        // empty value is passed to the rules.
        const VariantList guardada = StoredPosition.Elements();
        Edicion->AbrirAlbaran(guardada.isEmpty() ? Variant() : guardada.last());
    }
    ActualizarAcciones();
}

void TqzPV302::DataReloaded()
{
    TkxMFData::DataReloaded();
    // The rules reload the note after the base class has done its part, and the actions come last
    // because the note's Estado may be different now.
    Edicion->RecargarAlbaran();
    ActualizarAcciones();
}

void TqzPV302::GetDeleteQuestion(TDataSet* dataSet, QString& question) { Edicion->GetDeleteQuestion(dataSet, question); }

bool TqzPV302::NavegarCabecera(int kind)
{
    // A move that fails leaves the lines alone, as they still belong to the header shown. After a
    // successful one they must be reloaded, or the new header would stand over the old note's
    // lines.
    if (!Edicion->Cab()->Navigate(kind)) return false;
    Edicion->RecargarLineas();
    return true;
}

void TqzPV302::ActualizarAcciones()
{
    // Can be called while the window is still being built; until the last menu action exists there
    // is nothing to enable.
    if (!Edicion || !actCrearEntradaEmpresa) return;
    const int estado = EstadoActual();
    // Example: state 0 allows insertion, invoicing and the series change; state 1 drops insertion
    // and pending orders; in state 2 the only one of these five that can stay enabled is
    // actModificarFacturado.
    actFacturar->setEnabled(estado != 2);
    actInsertar->setEnabled(estado == 0);
    actCrearDesdePendientes->setEnabled(estado == 0);
    // The right the rules check again when it is used.
    actModificarFacturado->setEnabled(estado == 2 && PuedeModificarAlbaranFacturado());
    // A note still being inserted keeps its series here, even though its state is 0.
    actCambiarSerie->setEnabled(estado <= 1 && Edicion->Cab()->GetState() != TDataSetState::Insert);
}

// ------------------------------------------------------------ commands

void TqzPV302::NuevoAlbaran()
{
    // A read-only window ignores the command without a message; OpenData counts on that.
    if (ReadOnlyMode() != 0) return;
    AppendMainRecord();
    ActualizarAcciones();
}

void TqzPV302::CrearDesdePedidosPendientes()
{
    {
        TkxHourglass reloj;
        SaveData();
    }
    // A header still in edit after SaveData means the save did not complete, and lines must not be
    // received into such a note.
    if (Numero().isEmpty() || EditandoPV302(Edicion->Cab())) return;
    // The result is ignored on purpose of the refresh below, which runs after a cancel too.
    AbrirPendientes(QString());
    RefreshData();
}

void TqzPV302::PedidosVentasPendientes()
{
    // Product and warehouse of the current line, in this order; both are empty when there is no
    // line.
    documents::AbrirModuloDocumento(this, QStringLiteral("TqzPR002P"), VarArrayOf({Variant(CampoLinea("Producto")), Variant(CampoLinea("Almacen"))}),
                                    false);
}

void TqzPV302::OrdenesTrabajoPendientes()
{
    // Read before the window opens and captured by value, so the filters do not depend on the
    // lines' cursor or on how long the lambda lives.
    const QString producto = CampoLinea("Producto");
    const QString almacen = CampoLinea("Almacen");
    documents::AbrirModuloDocumento(this, QStringLiteral("TqzOT010Directo"), Variant(), false, [producto, almacen](TkxModuleForm* w) {
        FiltrarVentanaAlbaranCompra(w, QStringLiteral("OTOrdenCab"), QStringLiteral("Estado"), QStringLiteral("0"));
        FiltrarVentanaAlbaranCompra(w, QStringLiteral("OTOrdenLin"), QStringLiteral("TipoLinea"), QStringLiteral("1"));
        FiltrarVentanaAlbaranCompra(w, QStringLiteral("OTOrdenLin"), QStringLiteral("Codigo"), producto);
        FiltrarVentanaAlbaranCompra(w, QStringLiteral("OTOrdenLin"), QStringLiteral("Almacen"), almacen);
    });
}

void TqzPV302::Facturar()
{
    // Saved first, so that the rules invoice the note as typed; the actions are set again
    // afterwards because invoicing can change its state.
    SaveData();
    if (Numero().isEmpty()) return;
    Edicion->FacturarAlbaran();
    ActualizarAcciones();
}

void TqzPV302::ModificarAlbaranFacturado()
{
    // Anything but a yes leaves the note untouched. The rules come after the question, and the
    // actions are then set by the resulting state.
    if (!WarningYesNo(QString::fromUtf8("Para modificar un albarán facturado se recomienda retroceder primero la factura. ¿Confirma que de "
                                        "todas formas desea modificar este albarán sin retroceder la factura?"),
                      QString(), 2))
        return;
    Edicion->ModificarAlbaranFacturado();
    ActualizarAcciones();
}

void TqzPV302::ImprimirAlbaran() { AbrirImpresion(QStringLiteral("TqzPV302I"), kCabPV302); }

void TqzPV302::ImprimirEtiquetas() { AbrirImpresion(QStringLiteral("TqzPV302E"), kLinPV302); }

void TqzPV302::CambiarSerie()
{
    // The pending edit is stored before the rules change the series, and the note must exist by
    // then.
    SaveData();
    if (Numero().isEmpty()) return;
    Edicion->CambiarSerie();
    ActualizarAcciones();
}

void TqzPV302::CrearAlbaranVenta() { AbrirDocumentoDestino(QStringLiteral("TqzPV302AV")); }

void TqzPV302::CrearTraspaso() { AbrirDocumentoDestino(QStringLiteral("TqzPV302T")); }

void TqzPV302::CrearEntradaEmpresa()
{
    // Saved here already, before the link is read, so that the question rests on the stored note.
    // AbrirDocumentoDestino saves once more on its own account, as its other callers rely on it.
    SaveData();
    if (Numero().isEmpty()) return;
    const QString destino = Edicion->Cab()->FieldByName(QStringLiteral("DestinoNumDoc"))->AsString().trimmed();
    // A note that already names a target document needs a confirmation, as going on could make a
    // second one; an empty DestinoNumDoc goes straight to the dialog.
    if (!destino.isEmpty() &&
        !ConfirmYesNo(QStringLiteral("Este albarán ya se vinculado con el documento: ") + destino + QStringLiteral(". ¿Desea continuar?"),
                      QString(), 1))
        return;
    AbrirDocumentoDestino(QStringLiteral("TqzPV302ED"));
}

} // namespace purchases
