/*
 * Joins the delivery-note window to Edicion, the component that holds the note and its editing
 * rules. mfOnCreate creates the component, then BuildHooks gives it handlers through which it asks
 * the window for choices, and BuildMenus adds commands that call the component or open other
 * windows. Commands that hand the note to another window save pending edits first, and those that
 * can change it refresh it afterwards. What the user may do follows from the note's Estado, so
 * ActualizarAcciones has to run after a step that changes the note shown or its state.
 */
#include "sales/ui/qzVE302.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxTxtFil.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxDlgGoto.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxPasteFromExcel.h"
#include "masters/pcTiendaOnline.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/qzGN039B.h"
#include "products/dmProductos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/ui/qzVE200Docs.h"
#include "sales/ui/qzVE302D.h"
#include "sales/ui/qzVE302I.h"
#include "sales/ui/qzVE302Facturar_p.h"
#include "sales/ui/qzVE302Diseno.h"
#include "sales/ui/qzVE302K.h"
#include "sales/ui/qzVE508.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"
#include "stock/dmMovimientos.h"

#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QUrl>

namespace sales {

namespace {

const QString kNumeroVE302 = QStringLiteral("Numero");
const QString kEstadoVE302 = QStringLiteral("Estado");
const QString kFicheroSocioVE302 = QStringLiteral("FicheroExportacionSocio");
const QString kExcelColumnsVE302 = QStringLiteral("ExcelColumns");

// Insert counts as editing too: a new record that is not yet posted needs the same saving or
// cancelling as a changed one.
bool EditandoVE302(const TkxDataComponent* dc)
{
    return dc->GetState() == TDataSetState::Edit || dc->GetState() == TDataSetState::Insert;
}

std::optional<Money> MoneyVE302(const Variant& v)
{
    if (v.IsEmpty()) return std::nullopt;
    return Money::FromSqlText(v.ToString());
}

} // namespace

// A missing value reads as 0 and only exactly 1 switches the export on. The setting is read again
// at each call.
bool ExportacionLineasSocioActiva()
{
    return TkxApplicationRegistry(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"))
               .ReadInteger(QStringLiteral("ExportacionLineasSocio"), 0) == 1;
}

// The id and the token are percent-encoded, so a character such as "&" inside them cannot start
// another parameter. The id " 15 " gives "id_order=15", and the token "a&b" gives "&token=a%26b".
// A blank token adds no parameter at all.
QString DireccionPedidoPrestaShop(const QString& direccionTienda, const QString& token, const QString& id)
{
    QString direccion = direccionTienda.trimmed() + QStringLiteral("?controller=AdminOrders&id_order=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(id.trimmed())) + QStringLiteral("&vieworder");
    if (!token.trimmed().isEmpty()) direccion += QStringLiteral("&token=") + QString::fromLatin1(QUrl::toPercentEncoding(token.trimmed()));
    return direccion;
}

// The line fields a pasted column can be matched to. PegarFilas passes this list both to the
// reading of the stored choice and to the dialog, so a field added here is offered in both places.
QStringList CamposPegarLineasAlbaran()
{
    return {QStringLiteral("Producto"), QStringLiteral("Descripcion"), QStringLiteral("Cantidad"), QStringLiteral("PrecioVenta"),
            QStringLiteral("DtoLinea1")};
}

TqzVE302::TqzVE302(QObject* caller, bool embedded) : TqzVentasDocumento(caller, embedded) {}

TqzVE302::~TqzVE302() = default;

void TqzVE302::mfOnCreate()
{
    // The component must exist first: the registration, the hooks and the menus below all
    // dereference Edicion.
    Edicion = new TpcEdicionAlbaranesVentas(this, Connection());
    RegistrarDatos(Edicion, Edicion->Cab(), Edicion->Lin(), Edicion->Variables(), Edicion->GetProductos()->Query(), Edicion->Stocks()->Query(),
                   QStringLiteral("Albarán Venta"));
    BuildHooks();
    BuildMenus();
}

// The handlers capture this window, so they are usable only while it lives. In the choosers
// written out here, false means that nothing was chosen, and true is returned only after the
// output parameters have been filled.
void TqzVE302::BuildHooks()
{
    TpcEdicionAlbaranesVentas& e = *Edicion;
    e.MostrarInfo = [this](const QString& texto) { ShowInfoBar(texto); };
    e.GuardarVentana = [this] { SaveData(); };
    e.AbrirModulo = [this](const QString& clase, const Variant& valor, bool modal) { Abrir(clase, valor, modal); };
    InstalarVentanasSalidaAlbaran(this, e);
    e.EnfocarColumnaLinea = [this](const QString& campo) {
        TkxDBGrid* g = Rejilla();
        if (!g) return;
        g->setFocus();
        TField* f = campo.isEmpty() ? nullptr : Edicion->Lin()->FindField(campo);
        // An empty or unknown field name falls back to the field of the first grid column. In a
        // grid without columns the focus still moves, but no field is selected.
        if (!f && g->Columns().Count() > 0) f = Edicion->Lin()->FindField(g->Columns()[0]->FieldName());
        if (f) g->SetSelectedField(f);
    };
    // The towns of a postal code shared by several.
    e.ElegirCodigoPostal = [](const QString& cp, QString& elegido, QString& poblacion, QString& provincia, QString& pais) {
        const std::optional<masters::TLugarCodigoPostal> lugar = masters::ElegirLugarCodigoPostal(cp);
        // Without a choice the four outputs keep the values they came with.
        if (!lugar) return false;
        elegido = lugar->Codigo;
        poblacion = lugar->Poblacion;
        provincia = lugar->Provincia;
        pais = lugar->Pais;
        return true;
    };
    // The customer's ship-to addresses (TqzVE004B).
    e.ElegirDireccionEnvio = [this](int cliente, const QString&, QString& codigo) {
        return ElegirDireccionEnvioVentas(this, cliente, codigo);
    };
    e.ElegirProductos = [this](const QString& texto, QStringList& codigos) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR010"), this);
        // The guard lives until the handler returns, so whatever is needed from the window must be
        // read before that.
        TLiberarModuloVentas liberar{w};
        w->Link().SetMode(QStringLiteral("LOOKUP"));
        w->Link().InputValue = Variant(texto);
        w->Link().CallerClassName = ClassName();
        if (w->ShowModuleModal() != mrOk) return false;
        codigos = CodigosElegidosVentas(*w);
        // Closing the window with OK but without any product counts as no choice.
        return !codigos.isEmpty();
    };
    // The variants preset with the line's attributes and quantity (the
    // first of the list the component gives).
    e.ElegirVariantes = [this](const QString& producto, QList<TVarianteElegida>& variantes) {
        // The line's entry is copied out first because the same list is also the output. value(0)
        // gives a default entry when the list is empty, where direct indexing would be out of
        // range.
        const TVarianteElegida linea = variantes.value(0);
        return ElegirVariantesVentas(this, producto, linea, variantes);
    };
    e.ElegirLote = [this](const QString& producto, const QString& almacen, QString& lote, QDate& caducidad) {
        return ElegirLoteVentas(this, producto, almacen, lote, caducidad);
    };
    // The customer's prices and references (TqzVE007) in selection mode,
    // on the component's customer: the reference of the row opened.
    e.ElegirReferenciaCliente = [this](int cliente, const QString&, QString& producto, QString& referencia) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE007"), Edicion->GetClientes());
        TLiberarModuloVentas liberar{w};
        w->Link().InputValue = Variant(cliente);
        w->Link().SetInputKind(QStringLiteral("SELECT"));
        if (w->ShowModuleModal() != mrOk) return false;
        // The chosen row yields a reference and no product code, so the product is cleared to keep
        // an old code from being paired with the new reference.
        producto.clear();
        referencia = w->Link().ResultValue.ToString();
        return true;
    };
    // The product's tariffs (TqzVE302I): the price of the row opened.
    e.ElegirTarifa = [this](const QString& producto, Money& precio) {
        // The cast gives access to PrecioElegido, the member that carries the price back. If
        // another class was created, the handler answers that no price was chosen.
        auto* w = dynamic_cast<TqzVE302I*>(CreateModule(QStringLiteral("TqzVE302I"), this));
        if (!w) return false;
        TLiberarModuloVentas liberar{w};
        w->Link().InputValue = Variant(producto);
        if (w->ShowModuleModal() != mrOk) return false;
        precio = w->PrecioElegido;
        return true;
    };
    // The customer and product price history (TqzVE302K) on the date.
    e.ElegirPrecio = [this](int cliente, const QString& producto, const QDate& fecha, TPrecioElegido& precio) {
        return ElegirPrecioHistoricoVentas(this, cliente, producto, fecha, precio);
    };
    // The products the customer bought (TqzVE508), the note's own drawn grey.
    e.ElegirConsumo = [this](int cliente, QStringList& productos) {
        auto* w = dynamic_cast<TqzVE508*>(CreateModule(QStringLiteral("TqzVE508"), this));
        if (!w) return false;
        TLiberarModuloVentas liberar{w};
        w->Link().SetMode(QStringLiteral("LOOKUP"));
        // The products already on the note are handed over before the window is shown, since it
        // needs them to draw its rows.
        w->SetCliente(cliente, ProductosDeLineasVentas(Edicion->Lin()->Query()));
        if (w->ShowModuleModal() != mrOk) return false;
        productos = CodigosElegidosVentas(*w);
        return !productos.isEmpty();
    };
    e.VerComponentes = [this] {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE302DC"), Edicion->Lin());
        TLiberarModuloVentas liberar{w};
        w->ShowModuleModal();
    };
    // The paste dialog, with the columns this user chose last time.
    e.PegarFilas = [this](QList<QStringList>& filas, QStringList& campos) {
        const QStringList disponibles = CamposPegarLineasAlbaran();
        // The stored choice is read together with the available fields and becomes the starting
        // selection of the dialog.
        QStringList columnas = ColumnsFromText(ReadUserString(kExcelColumnsVE302, QString()), disponibles);
        TkxFormPasteFromExcel dialogo(this);
        if (!dialogo.Execute(Edicion->Lin()->Query(), disponibles, columnas)) return false;
        // Remembered only once the dialog has been accepted. Cancelling leaves the stored choice
        // and both outputs unchanged.
        WriteUserString(kExcelColumnsVE302, ColumnsToText(columnas));
        filas = dialogo.Rows();
        campos = columnas;
        return true;
    };
    e.LeerLector = [this](QString& texto) {
        bool ok = false;
        const QString leido = QInputDialog::getMultiLineText(this, QStringLiteral("Importar de Lector"),
                                                             QStringLiteral("Códigos leídos:"), texto, &ok);
        // texto is both the starting text and the result, so it is replaced only when the user
        // accepts.
        if (ok) texto = leido;
        return ok;
    };
    e.PedirTexto = [this](const QString& titulo, const QString& prompt, QString& valor) {
        bool ok = false;
        const QString texto = QInputDialog::getText(this, titulo, prompt, QLineEdit::Normal, valor, &ok);
        // Cancelling leaves valor as the component passed it in.
        if (ok) valor = texto;
        return ok;
    };
    e.EditarTexto = [this](const QString& titulo, QString& texto) { return EditarTextoVentas(this, titulo, texto); };
}

void TqzVE302::BuildMenus()
{
    // "Embalajes" takes Alt+F6 from the linked files.
    actLinkedFiles->setShortcut(QKeySequence());
    actLinkedFiles->setVisible(false);

    maCliente = AddMenu(QStringLiteral("Cliente"), QStringLiteral("maCliente"));
    MenuCliente();
    maProducto = AddMenu(QStringLiteral("Producto"), QStringLiteral("maProducto"));
    CopiarItemsDocumento(this, maProducto, Edicion->MenuProducto(), QStringLiteral("actProducto"));
    // The pop-up menus of the line's fields.
    TDataSet* lin = Edicion->Lin()->Query();
    // One menu object is built per call and shared by the fields named in it, so Cantidad and
    // Unidades open the same menu. The annex of each field holds the pointer.
    const auto emergente = [this, lin](const QStringList& campos, const QList<TItemMenuDocumento>& items) {
        QMenu* menu = MenuEmergenteDocumento(this, items);
        for (const QString& campo : campos) GetFieldAnnex(lin->FieldByName(campo))->PopupMenu = menu;
    };
    emergente({QStringLiteral("Producto")}, Edicion->MenuProducto());
    emergente({QStringLiteral("Cantidad"), QStringLiteral("Unidades")}, Edicion->MenuCantidades());
    emergente({QStringLiteral("PrecioVenta")}, Edicion->MenuPrecio());

    maAcciones = AddMenu(QStringLiteral("&Líneas"), QStringLiteral("maAcciones"));
    actInsertar = AddAction(QStringLiteral("Insertar"), maAcciones, 0, QStringLiteral("actInsertar"), QStringLiteral("Ctrl+Insert"),
                            [this] { Edicion->InsertarLinea(); });
    actSubirLinea = AddAction(QStringLiteral("Subir Línea"), maAcciones, 0, QStringLiteral("actSubirLinea"), QStringLiteral("Ctrl+1"),
                              [this] { Edicion->SubirLinea(); });
    actBajarLinea = AddAction(QStringLiteral("Bajar Línea"), maAcciones, 0, QStringLiteral("actBajarLinea"), QStringLiteral("Ctrl+9"),
                              [this] { Edicion->BajarLinea(); });
    AddMenuSeparator(maAcciones);
    actImportarDeOtroAlbaran = AddAction(QStringLiteral("Importar de otro Albarán..."), maAcciones, 0,
                                         QStringLiteral("actImportarDeOtroAlbaran"), QString(), [this] { ImportarDeOtroAlbaran(); });
    actPegarDesdeExcel = AddAction(QStringLiteral("Pegar desde Excel..."), maAcciones, 0, QStringLiteral("actPegarDesdeExcel"),
                                   QStringLiteral("Ctrl+Shift+V"), [this] { Edicion->PegarDesdeExcel(); });
    actImportarDeLector = AddAction(QStringLiteral("Importar de Lector..."), maAcciones, 0, QStringLiteral("actImportarDeLector"),
                                    QString(), [this] { Edicion->ImportarDeLector(); });
    AddMenuSeparator(maAcciones);
    actComponentesConjunto = AddAction(QStringLiteral("Componentes Conjunto"), maAcciones, 0, QStringLiteral("actComponentesConjunto"),
                                       QString(), [this] { Edicion->VerComponentesConjunto(); });

    maAlbaran = AddMenu(QStringLiteral("Albarán"), QStringLiteral("maAlbaran"));
    actNuevo = AddAction(QStringLiteral("Nuevo"), maAlbaran, 0, QStringLiteral("actNuevoAlbaran"), QStringLiteral("F6"),
                         [this] { NuevoAlbaran(); });
    AddMenuSeparator(maAlbaran);
    actDuplicar = AddAction(QStringLiteral("Duplicar"), maAlbaran, 0, QStringLiteral("actDuplicar"), QStringLiteral("Ctrl+D"),
                            [this] { Duplicar(); });
    AddMenuSeparator(maAlbaran);
    actPendienteDeFacturar = AddAction(QStringLiteral("Pendiente de Facturar..."), maAlbaran, 0, QStringLiteral("actPendienteDeFacturar"),
                                       QString(), [this] { PendienteDeFacturar(); });
    AddMenuSeparator(maAlbaran);
    actVerPedidoOrigen = AddAction(QStringLiteral("Ver Pedido Origen"), maAlbaran, 0, QStringLiteral("actVerPedidoOrigen"), QString(),
                                   [this] { Edicion->VerPedidoOrigen(); });
    actVerPresupuestoOrigen = AddAction(QStringLiteral("Ver Presupuesto Origen"), maAlbaran, 0, QStringLiteral("actVerPresupuestoOrigen"),
                                        QString(), [this] { Edicion->VerPresupuestoOrigen(); });
    actVerPedidoECommerce = AddAction(QStringLiteral("Ver Pedido eCommerce"), maAlbaran, 0, QStringLiteral("actVerPedidoECommerce"),
                                      QStringLiteral("Ctrl+Y"), [this] { VerPedidoECommerce(); });
    actVerFacturaDestino = AddAction(QStringLiteral("Ver Factura Destino"), maAlbaran, 0, QStringLiteral("actVerFacturaDestino"),
                                     QString(), [this] { Edicion->VerFacturaDestino(); });
    AddMenuSeparator(maAlbaran);
    actEmbalajes = AddAction(QStringLiteral("Embalajes"), maAlbaran, 0, QStringLiteral("actEmbalajes"), QStringLiteral("Alt+F6"),
                             [this] { VerEmbalajes(); });
    AddMenuSeparator(maAlbaran);
    actRetroceder = AddAction(QStringLiteral("Retroceder..."), maAlbaran, 0, QStringLiteral("actRetroceder"), QStringLiteral("Alt+F9"),
                              [this] { Retroceder(); });
    AddMenuSeparator(maAlbaran);
    actCambiarSerie = AddAction(QStringLiteral("Cambiar la Serie..."), maAlbaran, 0, QStringLiteral("actCambiarSerie"), QString(),
                                [this] { Edicion->CambiarSerie(); });
    // The setting is looked at once, while the menus are built, so changing it later neither adds
    // nor removes the entry in an open window. ExportarLineasSocio checks it again when it runs.
    if (ExportacionLineasSocioActiva()) {
        AddMenuSeparator(maAlbaran);
        actExportarLineasSocio = AddAction(QStringLiteral("Exportar Líneas Socio..."), maAlbaran, 0,
                                           QStringLiteral("actExportarLineasSocio"), QString(), [this] { ExportarLineasSocio(); });
    }
    AddMenuSeparator(maAlbaran);

    maImprimir = AddMenu(QStringLiteral("&Imprimir"), QStringLiteral("maImprimir"));
    actImprimirAlbaran = AddAction(QStringLiteral("Albarán..."), maImprimir, 0, QStringLiteral("actImprimirAlbaran"), QStringLiteral("F9"),
                                   [this] { ImprimirAlbaran(); });
    AddMenuSeparator(maImprimir);
    actImprimirFactura = AddAction(QStringLiteral("Factura..."), maImprimir, 0, QStringLiteral("actImprimirFactura"), QStringLiteral("F7"),
                                   [this] { ImprimirFactura(); });
    AddMenuSeparator(maImprimir);
    actEtiquetas = AddAction(QStringLiteral("Etiquetas..."), maImprimir, 0, QStringLiteral("actEtiquetas"), QStringLiteral("Ctrl+E"),
                             [this] { ImprimirEtiquetas(); });
}

// The customer's entries, as the customer field's menu has them.
void TqzVE302::MenuCliente()
{
    // Reads the customer when an entry is clicked and not when the menu is built, so the commands
    // follow the note on screen. The lambda is copied into the handlers that need it.
    const auto cliente = [this] { return Edicion->Cab()->FieldByName(QStringLiteral("VenCliente"))->AsInteger(); };
    AddAction(QStringLiteral("Ficha"), maCliente, 0, QStringLiteral("actClienteFicha"), QString(), [this, cliente] {
        // A customer number of 0 means the note has none yet, so there is no record to open.
        if (cliente() != 0) Abrir(QStringLiteral("TqzVE002"), Variant(cliente()), false);
    });
    AddAction(QStringLiteral("Explorar"), maCliente, 0, QStringLiteral("actClienteExplorar"), QString(),
              [this, cliente] { Abrir(QStringLiteral("TqzVE015"), Variant(cliente()), false); });
    AddMenuSeparator(maCliente);
    AddAction(QStringLiteral("Extracto Contable"), maCliente, 0, QStringLiteral("actClienteExtracto"), QString(), [this, cliente] {
        TdcClientes* clientes = Edicion->GetClientes();
        // The account belongs to the customer's record, so that record has to be selected first.
        // No customer, an unknown one or a blank account opens nothing.
        if (cliente() == 0 || !clientes->SelectByPK(Variant(cliente()))) return;
        const QString cuenta = clientes->FieldByName(QStringLiteral("CuentaContable"))->AsString().trimmed();
        if (!cuenta.isEmpty()) Abrir(QStringLiteral("TqzZEV531D"), Variant(cuenta), false);
    });
    AddMenuSeparator(maCliente);
    AddAction(QStringLiteral("Estadísticas"), maCliente, 0, QStringLiteral("actClienteEstadisticas"), QString(),
              [this, cliente] { Abrir(QStringLiteral("TqzVE002E"), Variant(cliente()), true); });
    AddMenuSeparator(maCliente);
    AddAction(QStringLiteral("Consumo"), maCliente, 0, QStringLiteral("actClienteConsumo"), QString(),
              [this] { Edicion->AnadirConsumoCliente(); });
    AddAction(QStringLiteral("Histórico"), maCliente, 0, QStringLiteral("actClienteHistorico"), QString(),
              [this, cliente] { Abrir(QStringLiteral("TqzVE002H"), Variant(cliente()), false); });
    AddMenuSeparator(maCliente);
    QMenu* crm = maCliente->addMenu(QStringLiteral("CRM"));
    crm->setObjectName(QStringLiteral("maCRM"));
    AddAction(QStringLiteral("Actividades Cliente..."), crm, 0, QStringLiteral("actActividadesCliente"), QString(),
              [this] { ActividadesCliente(); });
    AddMenuSeparator(crm);
    AddAction(QStringLiteral("Actividades Proyecto..."), crm, 0, QStringLiteral("actActividadesProyecto"), QString(),
              [this] { ActividadesProyecto(); });
    AddAction(QStringLiteral("Actividades Albarán..."), crm, 0, QStringLiteral("actActividadesAlbaran"), QString(),
              [this] { ActividadesAlbaran(); });
    AddMenuSeparator(maCliente);
    AddAction(QStringLiteral("Tarjeta Fidelización..."), maCliente, 0, QStringLiteral("actTarjetaFidelizacion"), QString(),
              [this] { TarjetaFidelizacion(); });
}

void TqzVE302::LoadUserSettings()
{
    // The window's own design, when the database has none.
    AsegurarDisenoVE302(Connection(), Edicion->Cab()->Query(), Edicion->Lin()->Query(), Edicion->Variables());
    // The base loads the user's settings after the design has been ensured, so it can find one
    // even on a database that had none.
    TqzVentasDocumento::LoadUserSettings();
}

// ------------------------------------------------------------ helpers

void TqzVE302::Abrir(const QString& clase, const Variant& valor, bool modal)
{
    // The line's memo, detail and kit components share the note's lines.
    const bool deLinea = clase.compare(QLatin1String("TqzVE302M"), Qt::CaseInsensitive) == 0 ||
                         clase.compare(QLatin1String("TqzVE302D"), Qt::CaseInsensitive) == 0 ||
                         clase.compare(QLatin1String("TqzVE302DC"), Qt::CaseInsensitive) == 0;
    // The caller passed on decides what data the new window shares: the lines component for the
    // three line windows, this window for the others. The names are compared without regard to
    // case, so "tqzve302m" also gets the lines.
    AbrirModuloVentas(deLinea ? static_cast<QObject*>(Edicion->Lin()) : this, clase, valor, modal, [this](TkxModuleForm* w) {
        // Runs on the created window. TqzVE302D is the one class that takes the note's header; for
        // others the cast gives null and nothing happens.
        if (auto* detalle = dynamic_cast<TqzVE302D*>(w)) detalle->SetCabecera(Edicion->Cab());
    });
}

// ------------------------------------------------------------ data

TkxDataComponent* TqzVE302::CabeceraDocumento() const { return Edicion->Cab(); }
void TqzVE302::CargarDocumentoActual() { Edicion->CargarAlbaranActual(); }
void TqzVE302::RefrescarDocumento() { Edicion->Refrescar(); }
void TqzVE302::RecalcularLineas(bool conPrecios) { Edicion->RecalcularLineas(conPrecios); }

void TqzVE302::OpenData()
{
    // A key given by the caller wins over the position stored for the user.
    const Variant inicio = Link().InputValue;
    if (!inicio.IsEmpty()) {
        Edicion->AbrirAlbaran(inicio);
    } else {
        const VariantList guardada = StoredPosition.Elements();
        // Only the last part of the stored position is used: from the parts [1, "A15"] the note
        // "A15" is opened. With nothing stored an empty key is passed, and AbrirAlbaran decides
        // what that shows.
        Edicion->AbrirAlbaran(guardada.isEmpty() ? Variant() : guardada.last());
    }
    ActualizarAcciones();
}

void TqzVE302::ActualizarAcciones()
{
    // Returns while the component or the menus do not exist yet, because the lines below
    // dereference the actions without a test.
    if (!Edicion || !actRetroceder) return;
    const int estado = EstadoActual();
    // For the three groups ruled by the state: in state 0 lines can be changed, the series
    // replaced and the note stepped back. In state 1 the line commands go off, in state 2 only
    // stepping back is left, and from 3 on that goes too.
    actRetroceder->setEnabled(estado < 3);
    for (QAction* a : {actImportarDeOtroAlbaran, actInsertar, actPegarDesdeExcel, actSubirLinea, actBajarLinea, actImportarDeLector})
        a->setEnabled(estado == 0);
    // A note still being inserted keeps this off even in state 0 or 1, until it has been posted.
    actCambiarSerie->setEnabled(estado <= 1 && Edicion->Cab()->GetState() != TDataSetState::Insert);
    // The jumps to related documents are live only when the note holds the number of the document
    // they open.
    actVerPedidoOrigen->setEnabled(!CampoCab("NumPedido").isEmpty());
    actVerPresupuestoOrigen->setEnabled(!CampoCab("NumPresupuesto").isEmpty());
    actVerFacturaDestino->setEnabled(!CampoCab("NumFactura").isEmpty());
    actComponentesConjunto->setEnabled(true);
    // The pointer is null both when there is no header and when the table has no such field, so
    // the test below covers the two cases.
    const TField* ecommerce = HayCabecera() ? Edicion->Cab()->FindField(QStringLiteral("eCommerceId")) : nullptr;
    actVerPedidoECommerce->setEnabled(ecommerce && !ecommerce->IsNull());
}

bool TqzVE302::ElegirAlbaran(Variant& clave, bool soloPendientes)
{
    // Pending edits are saved before the search opens, so this happens even if the user then
    // cancels it.
    SaveData();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE301"));
    TLiberarModuloVentas liberar{w};
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().CallerClassName = ClassName();
    // The filter has to be in place before the window is shown. It is added only when the created
    // window is a views window, since that class owns the field filters.
    if (soloPendientes)
        if (auto* vistas = dynamic_cast<TkxModuleViewsForm*>(w))
            vistas->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasCab"), kEstadoVE302, QStringLiteral("<Facturado"));
    if (w->ShowModuleModal() != mrOk) return false;
    clave = w->Link().ResultValue;
    // Accepting without a row leaves an empty key, which the callers treat like a cancelled
    // search.
    return !clave.IsEmpty();
}

void TqzVE302::AbrirAlbaranElegido(const Variant& clave)
{
    // ElegirAlbaran has already called SaveData, so an edit still open here was not stored. Cancel
    // discards it before the component moves to another note.
    if (EditandoVE302(Edicion->Cab())) Edicion->Cab()->Cancel();
    // A key with several parts arrives as an array and is turned into text first; a single value
    // is passed on as it is.
    Edicion->AbrirAlbaran(clave.IsArray() ? Variant(TextoClaveVentas(clave)) : clave);
    ActualizarAcciones();
}

void TqzVE302::Find()
{
    Variant clave;
    if (ElegirAlbaran(clave, false)) AbrirAlbaranElegido(clave);
}

void TqzVE302::PendienteDeFacturar()
{
    Variant clave;
    // True limits the search to notes not yet invoiced. The note chosen then opens just as with
    // Find.
    if (ElegirAlbaran(clave, true)) AbrirAlbaranElegido(clave);
}

void TqzVE302::GoTo()
{
    if (QString codigo; PedirCodigoIrAVentas(this, Numero(), codigo)) {
        // An open edit of the header is cancelled here, not saved, before the component goes to
        // the number typed.
        if (EditandoVE302(Edicion->Cab())) Edicion->Cab()->Cancel();
        Edicion->AbrirAlbaran(Variant(codigo));
        ActualizarAcciones();
    }
    // Runs whether or not a number was given, so the active control ends with its text selected.
    SelectActiveControlText(this);
}

void TqzVE302::GetDeleteQuestion(TDataSet* dataSet, QString& question) { Edicion->GetDeleteQuestion(dataSet, question); }

void TqzVE302::ExecuteCommand(uint8_t kind)
{
    TqzVentasDocumento::ExecuteCommand(kind);
    // The base handles the command first; for kind 13 the note's activities open as well.
    if (kind == 13) ActividadesAlbaran();
}

void TqzVE302::DoneModule()
{
    TqzVentasDocumento::DoneModule();
    // The component is tested because it is created in mfOnCreate, and a window can end without
    // having got that far.
    if (Edicion) Edicion->CerrarVisor();
}

// ------------------------------------------------------------ commands

void TqzVE302::NuevoParaCliente(int cliente)
{
    NuevoAlbaran();
    Edicion->Cab()->FieldByName(QStringLiteral("VenCliente"))->SetAsInteger(cliente);
}

void TqzVE302::NuevoAlbaran()
{
    // Any mode other than 0 is read-only, and then no record is appended.
    if (ReadOnlyMode() != 0) return;
    AppendMainRecord();
    ActualizarAcciones();
}

void TqzVE302::Duplicar()
{
    TkxHourglass reloj;
    // The duplicating window receives only the note's number, so the edits on screen have to be
    // stored before it opens.
    SaveData();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE302DU"), this);
    TLiberarModuloVentas liberar{w};
    w->Link().InputValue = Variant(Numero());
    w->ShowModuleModal();
    // Refreshes whatever way the window was closed, since its result is not looked at.
    Edicion->Refrescar();
}

void TqzVE302::ImportarDeOtroAlbaran()
{
    // The same rule that ActualizarAcciones applies to the menu entry: lines come in only while
    // the note is in state 0. It is repeated here for calls that do not come from the menu.
    if (EstadoActual() != 0) return;
    if (EditandoVE302(Edicion->Cab()) || EditandoVE302(Edicion->Lin())) SaveData();
    // The states are tested again after the save. A record still in edition was not posted, and
    // the import must not add lines underneath it.
    if (EditandoVE302(Edicion->Cab()) || EditandoVE302(Edicion->Lin())) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE302L"), this);
    TLiberarModuloVentas liberar{w};
    // The import window takes the two values by position: the number of this note first, then its
    // customer.
    w->Link().InputValue = VarArrayOf({Variant(Numero()), Edicion->Cab()->FieldByName(QStringLiteral("VenCliente"))->Value()});
    w->ShowModuleModal();
    // The lines are reloaded before any recalculation, so that RecalcularLineas finds the imported
    // ones.
    Edicion->Refrescar();
    // The import window tells whether it copied lines and whether they
    // take new prices in its result: [importadas, actualizarTarifas].
    const VariantList r = w->Link().ResultValue.Elements();
    // [true, false] recalculates with the prices as they are, and [true, true] takes new ones. A
    // result with fewer than two elements, as when the window sets none, skips the recalculation.
    if (r.size() >= 2 && r[0].ToBool()) Edicion->RecalcularLineas(r[1].ToBool());
}

void TqzVE302::ImprimirEtiquetas()
{
    TkxHourglass reloj;
    SaveData();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE302ET"), this);
    TLiberarModuloVentas liberar{w};
    // A label window filters by the note's number like a views window.
    if (auto* vistas = dynamic_cast<TkxModuleViewsForm*>(w))
        vistas->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasLin"), kNumeroVE302, Numero());
    else if (auto* etiquetas = dynamic_cast<TkxModuleReportViewsForm*>(w))
        etiquetas->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasLin"), kNumeroVE302, Numero());
    w->ShowModuleModal();
    RefreshData();
}

void TqzVE302::VerEmbalajes()
{
    SaveData();
    // The caller is the header component and not this window, so the packing window can work on
    // the same note.
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE303"), Edicion->Cab());
    TLiberarModuloVentas liberar{w};
    w->Link().InputValue = Variant(Numero());
    w->ShowModuleModal();
}

void TqzVE302::ActividadesAlbaran()
{
    SaveData();
    // Opened without waiting, unlike the modal windows here, so no guard is placed on it: the
    // window goes on after this method returns.
    CreateModule(QStringLiteral("TqzCRM009"), Edicion->Cab())->ShowModule();
}

void TqzVE302::TarjetaFidelizacion()
{
    SaveData();
    const int cliente = Edicion->Cab()->FieldByName(QStringLiteral("VenCliente"))->AsInteger();
    // Without a customer number above zero the card window is not opened, though the note has
    // already been saved.
    if (cliente <= 0) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzTAR010"), this);
    TLiberarModuloVentas liberar{w};
    w->Link().SetMode(QStringLiteral("ALBARAN"));
    w->Link().InputValue = Variant(cliente);
    w->ShowModuleModal();
}

// The order's page of the shop opens through the link opener, never a
// shell; the address (with its token) is written nowhere.
void TqzVE302::VerPedidoECommerce()
{
    SaveData();
    // Passes null when there is no header or no such field, as in the test ActualizarAcciones
    // makes for the menu entry.
    AbrirPedidoTiendaVentas(HayCabecera() ? Edicion->Cab()->FindField(QStringLiteral("eCommerceId")) : nullptr);
}

// The print options of the note (TqzVE302B).
void TqzVE302::ImprimirAlbaran()
{
    SaveData();
    // Tested after the save, because a new note may get its number only then. If it is still empty
    // there is no stored note to print.
    if (Numero().isEmpty()) return;
    Edicion->ImprimirAlbaran();
}

// An invoiced note: the print options of its invoice (TqzVE402C); else the
// invoicing of this note on the spot (TqzVE302C).
void TqzVE302::ImprimirFactura()
{
    SaveData();
    if (Numero().isEmpty()) return;
    Edicion->ImprimirFactura();
    // The component may have invoiced the note on the way, which changes its state and its invoice
    // number, so the actions are worked out again.
    ActualizarAcciones();
}

// A printed note back to edition; an invoiced one back to not invoiced by
// undoing its invoice when it is the last of its series.
void TqzVE302::Retroceder()
{
    SaveData();
    if (Numero().isEmpty()) return;
    Edicion->Retroceder();
    // Going back lowers the state, and line commands that were off may be allowed again.
    ActualizarAcciones();
}

// ------------------------------------------------------------ partner export

void TqzVE302::CheckExportacionSocio()
{
    // Does all its checks before a file is asked for. A failed check or a refusal leaves by
    // exception, so ExportarLineasSocio goes on only with complete data and the user's consent.
    TdcAlbaranesVentasCab* cab = Edicion->Cab();
    TdcAlbaranesVentasLin* lin = Edicion->Lin();
    TField* socio = cab->FieldByName(QStringLiteral("LibreEntero1"));
    if (socio->AsInteger() == 0)
        RaiseStop(QStringLiteral("Albarán: %1 - Falta el código de cliente del socio en el campo %2")
                      .arg(cab->FieldByName(kNumeroVE302)->AsString(), socio->DisplayLabel()));
    int lineas = 0;
    // Inactive lines are not walked, so the count stays at 0 and the stop below ends the export.
    if (lin->GetActive())
        for (lin->First(); !lin->Eof(); lin->Next()) {
            // A line with an empty LibreTexto1 is not meant for the partner, so it is neither
            // checked nor counted. The writing loop uses the same test; the two must agree, or the
            // number confirmed would differ from the lines written. With 5 lines, 2 of them empty
            // here, the question says 3.
            if (lin->FieldByName(QStringLiteral("LibreTexto1"))->AsString().isEmpty()) continue;
            for (const char* campo : {"LibreNumerico1", "LibreEntero1"}) {
                TField* f = lin->FieldByName(QString::fromLatin1(campo));
                // Zero counts as a missing value in either field, and the stop names the first
                // line where it happens.
                if (f->AsCurrency().IsZero())
                    RaiseStop(QStringLiteral("Línea: %1 (%2) - Falta Valor en el campo %3")
                                  .arg(lin->FieldByName(QStringLiteral("Producto"))->AsString(),
                                       lin->FieldByName(QStringLiteral("Descripcion"))->AsString(), f->DisplayLabel()));
            }
            ++lineas;
        }
    if (lineas == 0) RaiseStop(QStringLiteral("No hay ninguna línea para exportar al socio"));
    // A refusal throws EAbort, which also ends the calling export before any file is chosen.
    if (!ConfirmYesNo(QStringLiteral("¿Confirma la exportación de %1 líneas?").arg(lineas), DisplayTitle(), 1)) throw EAbort(QString());
}

void TqzVE302::ExportarLineasSocio()
{
    // The menu entry does not exist while the setting is off, but the method can be called without
    // it.
    if (!ExportacionLineasSocioActiva()) return;
    SaveData();
    CheckExportacionSocio();
    QString fichero = ReadUserString(kFicheroSocioVE302, QStringLiteral("LineasSocio.txt"));
    // When this handler is set it takes the place of the file dialog. It receives the last name
    // used, may change it, and cancels the export by returning false.
    if (PedirFicheroExportacion) {
        if (!PedirFicheroExportacion(fichero)) return;
    } else {
        fichero = QFileDialog::getSaveFileName(this, QString(), fichero, QStringLiteral("Archivos (*.txt)"));
        if (fichero.isEmpty()) return;
    }
    {
        TkxHourglass reloj;
        TdcAlbaranesVentasLin* lin = Edicion->Lin();
        // This is the header's LibreEntero1, the partner's code for the customer, repeated at the
        // end of each record. The lines have a field of the same name with a value of their own.
        const QString socio = Edicion->Cab()->FieldByName(QStringLiteral("LibreEntero1"))->AsString();
        TkxTextFile f;
        f.SetFileName(fichero);
        f.SetMode(TkxTextFileMode::Rewrite);
        // The file is written in Windows-1252, where an accented letter takes one byte, and not in
        // UTF-8.
        f.SetEncoding(TkxTextFileEncoding::Windows1252);
        // The standard save dialog already asks before an existing file is replaced, so the text
        // file does not ask a second time.
        f.ConfirmOverwrite = false;
        f.Open();
        const auto texto = [lin](const char* campo) { return lin->FieldByName(QString::fromLatin1(campo))->AsString(); };
        // The check has left the cursor past the last line, so the walk starts again from the
        // first.
        for (lin->First(); !lin->Eof(); lin->Next()) {
            if (texto("LibreTexto1").isEmpty()) continue;
            // The position of a field is its meaning to the reader of the file. The fourth is left
            // empty on purpose to hold its place, so the description stays fifth.
            const QStringList campos{texto("LibreTexto1"), texto("Unidades"),       texto("Numero"),       QString(),
                                     texto("Descripcion"), texto("LibreNumerico1"), texto("LibreEntero1"), socio};
            // The join puts separators between the eight fields and one more closes the record,
            // for example "R1;2;A15;;Caja;3;7;55;".
            f.Line = campos.join(u';') + u';';
            f.WriteLine();
        }
        f.Close();
    }
    // Stored only after the file has been closed, so an export that was cancelled or stopped by an
    // exception keeps the earlier name.
    WriteUserString(kFicheroSocioVE302, fichero);
}

} // namespace sales
