/*
 * Runs the record window shared by quotes and orders, while the document rules live in the editing
 * component Edicion. On creation it builds Edicion, fixes the document kind, registers the
 * datasets, fills in the callbacks through which Edicion asks for dialogs, and only then builds
 * the menus, partly from Edicion's own menu lists. Derived windows supply titles, class names and
 * extra menus through virtual methods. Commands generally save pending edits, open a helper window
 * and refresh afterwards, and ActualizarAcciones keeps the actions in step with the document's
 * state.
 */
#include "sales/ui/qzVE200Docs.h"
#include "sales/ui/qzVE202D.h"
#include "sales/ui/qzVE202c.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxPasteFromExcel.h"
#include "masters/ui/qzGN039B.h"
#include "products/dmProductos.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/ui/qzVE200DocsDiseno.h"
#include "sales/ui/qzVE508.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"
#include "stock/dmMovimientos.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace sales {

namespace {

const QString kNumero = QStringLiteral("Numero");
const QString kVenCliente = QStringLiteral("VenCliente");
const QString kExcelColumns = QStringLiteral("ExcelColumns");

// A new record counts as being edited just like a changed one, so callers can use this as the test
// for unsaved work.
bool Editando(const TkxDataComponent* dc)
{
    return dc->GetState() == TDataSetState::Edit || dc->GetState() == TDataSetState::Insert;
}

bool Editando(const TDataSet* ds) { return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert; }

Money MoneyDe(const Variant& v)
{
    // An empty value and text that does not parse both give a default Money, so the caller cannot
    // tell them apart from a real default amount.
    const std::optional<Money> m = v.IsEmpty() ? std::nullopt : Money::FromSqlText(v.ToString());
    return m ? *m : Money();
}

// A catalogue row as the catalogue window gives it back: [Marca,
// Referencia, Descripcion, TipoIVA, Tarifa, Dto1, Dto2, PVP, PorcIVA].
TLineaCatalogo LineaCatalogoDe(const Variant& resultado)
{
    // A result that is not an array is read as an empty list, and a position past the end as an
    // empty Variant. An array of four elements therefore fills Marca to TipoIVA and leaves the
    // five amounts at their default.
    const VariantList v = resultado.IsArray() ? resultado.Elements() : VariantList{};
    const auto e = [&v](int i) { return i < v.size() ? v.at(i) : Variant(); };
    TLineaCatalogo l;
    l.Marca = e(0).ToString();
    l.Referencia = e(1).ToString();
    l.Descripcion = e(2).ToString();
    l.TipoIVA = e(3).ToString();
    l.Tarifa = MoneyDe(e(4));
    l.Dto1 = MoneyDe(e(5));
    l.Dto2 = MoneyDe(e(6));
    l.PVP = MoneyDe(e(7));
    l.PorcIVA = MoneyDe(e(8));
    return l;
}

} // namespace

TqzVE200Docs::TqzVE200Docs(QObject* caller, bool embedded) : TqzVentasDocumento(caller, embedded) {}

TqzVE200Docs::~TqzVE200Docs() = default;

void TqzVE200Docs::mfOnCreate()
{
    // The order matters: the kind is set before the data is registered, and the hooks and menus
    // below both dereference Edicion.
    Edicion = new TpcEdicionDocumentosVentas(this, Connection());
    Edicion->Cab()->SetTipoDoc(TipoDocumento());
    RegistrarDatos(Edicion, Edicion->Cab(), Edicion->Lin(), Edicion->Variables(), Edicion->GetProductos()->Query(),
                   Edicion->ProductosStocks()->Query(), Titulo());
    BuildHooks();
    BuildMenus();
    // The fields stay in the dataset and only stop being shown, so code that reads them still
    // works.
    for (const QString& campo : CamposLineasOcultos()) Edicion->Lin()->FieldByName(campo)->SetVisible(false);
}

void TqzVE200Docs::BuildHooks()
{
    // Edicion opens no windows through these calls itself; it invokes a callback and looks at the
    // answer. In the callbacks that return bool, false means that nothing was chosen or the dialog
    // was not accepted, and the output arguments must then not be used.
    TpcEdicionDocumentosVentas& e = *Edicion;
    e.MostrarInfo = [this](const QString& texto) { ShowInfoBar(texto); };
    e.MostrarEstado = [](const QString& texto) { ModuleStatusBar().SetText(texto); };
    e.GuardarVentana = [this] { SaveData(); };
    e.RefrescarVentana = [this] { RefreshData(); };
    e.AbrirModulo = [this](const QString& clase, const Variant& valor, bool modal) { Abrir(clase, valor, modal); };
    e.AbrirOpciones = [this](const QString& clase, const Variant& valor) { return AbrirOpciones(clase, valor); };
    e.EnfocarColumnaLinea = [this](const QString& campo) { documents::EnfocarColumnaDocumento(Rejilla(), *Edicion->Lin(), campo); };
    e.EditandoNumero = [this] { return documents::EditaCampoEnfocado(this, Edicion->Cab()->FindField(kNumero)); };
    e.ElegirDireccionEnvio = [this](int cliente, QString& codigo) { return ElegirDireccionEnvioVentas(this, cliente, codigo); };
    e.ElegirProductos = [this](const QString& texto, TProductosElegidos& elegidos) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR010"), this);
        // The guard lives until the lambda returns, on every path, so results must be copied out
        // of the window's link before then.
        TLiberarModuloVentas liberar{w};
        w->Link().SetInputKind(QStringLiteral("DOCUMENT"));
        w->Link().InputValue = Variant(texto);
        w->Link().CallerClassName = ClassName();
        if (w->ShowModuleModal() != mrOk) return false;
        elegidos.Modo = w->Link().ResultKind();
        // PRICOL means that a single catalogue row was chosen instead of existing products. It
        // then arrives in Catalogo and Codigos is not filled, which is why the return value
        // accepts this mode without any codes.
        if (elegidos.Modo == QLatin1String("PRICOL")) elegidos.Catalogo = LineaCatalogoDe(w->Link().ResultValue);
        else elegidos.Codigos = CodigosElegidosVentas(*w);
        return elegidos.Modo == QLatin1String("PRICOL") || !elegidos.Codigos.isEmpty();
    };
    e.ElegirCatalogo = [this](TLineaCatalogo& linea) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR410"), this);
        TLiberarModuloVentas liberar{w};
        w->Link().SetMode(QStringLiteral("PRESUP"));
        w->Link().SetInputKind(QStringLiteral("DOCUMENT"));
        // Accepting the dialog is not enough: the result must also be a catalogue row. Otherwise
        // linea keeps what the caller had in it.
        if (w->ShowModuleModal() != mrOk || w->Link().ResultKind() != QLatin1String("PRICOL")) return false;
        linea = LineaCatalogoDe(w->Link().ResultValue);
        return true;
    };
    e.ElegirVariantes = [this](const QString& producto, const QString& atributo1, const QString& atributo2, double cantidad,
                               const QString& atributo3, QList<TVarianteElegida>& variantes) {
        return ElegirVariantesVentas(this, producto, TVarianteElegida{atributo1, atributo2, atributo3, cantidad}, variantes);
    };
    // The batches of the product in the warehouse.
    e.ElegirLote = [this](const QString& producto, const QString& almacen, QString& lote, QDate& caducidad) {
        return ElegirLoteVentas(this, producto, almacen, lote, caducidad);
    };
    e.ElegirPrecio = [this](int cliente, const QString& producto, const QDate& fecha, TPrecioElegido& precio) {
        return ElegirPrecioHistoricoVentas(this, cliente, producto, fecha, precio);
    };
    // The products the customer bought (TqzVE508), the document's own drawn
    // grey.
    e.ElegirConsumo = [this](int cliente, const QString& productos, TProductosElegidos& elegidos) {
        // The concrete type is needed for SetCliente, so a window of another class counts as no
        // choice.
        auto* w = dynamic_cast<TqzVE508*>(CreateModule(QStringLiteral("TqzVE508"), this));
        if (!w) return false;
        TLiberarModuloVentas liberar{w};
        w->Link().SetMode(QStringLiteral("LOOKUP"));
        // The document's products come joined by bars: "A1||B2" gives A1 and B2, as empty parts
        // are dropped.
        w->SetCliente(cliente, productos.split(u'|', Qt::SkipEmptyParts));
        if (w->ShowModuleModal() != mrOk) return false;
        elegidos.Modo = w->Link().ResultKind();
        elegidos.Codigos = CodigosElegidosVentas(*w);
        return !elegidos.Codigos.isEmpty();
    };
    // The kit components of the line (TqzVE202D) on the lines; their totals
    // go back to the editing component, which offers them to the line.
    e.VerComponentes = [this](TTotalesConjunto* totales) {
        // The window is created on the lines component rather than on this window, so that it
        // works on the current line.
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE202D"), Edicion->Lin());
        TLiberarModuloVentas liberar{w};
        w->ShowModuleModal();
        // The totals are copied however the dialog was closed, provided the caller passed
        // somewhere to put them.
        if (auto* componentes = dynamic_cast<TqzVE202D*>(w); componentes && totales) *totales = componentes->Totales();
    };
    e.PegarDesdeExcelDialogo = [this](const QString& defecto, QString& columnas) { return PegarDesdeExcel(defecto, columnas); };
    e.LeerColumnasExcel = [this] { return ReadUserString(kExcelColumns, QString()); };
    e.GuardarColumnasExcel = [this](const QString& columnas) { WriteUserString(kExcelColumns, columnas); };
    e.EditarTexto = [this](const QString& titulo, QString& texto) { return EditarTextoVentas(this, titulo, texto); };
    // "Crear Albarán" (TqzVE202c): the date of the note.
    e.PedirFechaAlbaran = [this](QDate& fecha) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE202c"), this);
        TLiberarModuloVentas liberar{w};
        // Without acceptance fecha is left alone, and the caller learns from false not to create
        // the note.
        if (w->ShowModuleModal() != mrOk) return false;
        if (auto* opciones = qobject_cast<TqzVE202c*>(w)) fecha = opciones->GetFechaAlbaran();
        return true;
    };
    // The documents a serving made (TqzVE290A).
    e.MostrarResultadoServir = [this](TkxMemoryDataSet* resultado) {
        // The result dataset itself is the caller object, which is how the window receives the
        // rows to show.
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE290A"), resultado);
        TLiberarModuloVentas liberar{w};
        w->ShowModuleModal();
    };
}

// The paste dialog over the lines with the columns given: the rows it reads
// become lines, each appended and posted so that every rule of the lines
// runs.
bool TqzVE200Docs::PegarDesdeExcel(const QString& columnasDefecto, QString& columnas)
{
    const QStringList disponibles = columnasDefecto.split(u';', Qt::SkipEmptyParts);
    // columnas works both ways: it brings in the previous choice and, once the dialog is accepted,
    // takes back the new one. A cancelled dialog leaves it unchanged.
    QStringList elegidas = ColumnsFromText(columnas, disponibles);
    TDataSet* lin = Edicion->Lin()->Query();
    TkxFormPasteFromExcel dialogo(this);
    if (!dialogo.Execute(lin, disponibles, elegidas)) return false;
    columnas = ColumnsToText(elegidas);
    TkxHourglass reloj;
    for (const QStringList& fila : dialogo.Rows()) {
        // Moving to the end first puts each row after the existing lines, in the order in which it
        // was pasted.
        lin->Last();
        lin->Append();
        // The shorter of the two lists sets the limit, and a column without a field name is
        // skipped. With columns Producto, empty, Cantidad and cells "P1", "x", " 5 ", Producto
        // becomes P1, the "x" is ignored and Cantidad becomes 5.
        for (int i = 0; i < elegidas.size() && i < fila.size(); ++i)
            if (!elegidas.at(i).isEmpty()) lin->FieldByName(elegidas.at(i))->SetText(fila.at(i).trimmed());
        lin->Post();
    }
    return true;
}

void TqzVE200Docs::BuildMenus()
{
    // The customer and product menus start with copies of Edicion's lists. The same lists also
    // feed the pop-up menus assigned at the end, so a command added to Edicion appears in both
    // places.
    maCliente = AddMenu(QStringLiteral("&Cliente"), QStringLiteral("maCliente"));
    CopiarItemsDocumento(this, maCliente, Edicion->MenuCliente(), QStringLiteral("actCliente"));
    AddMenuSeparator(maCliente);
    QMenu* crm = maCliente->addMenu(QStringLiteral("CRM"));
    crm->setObjectName(QStringLiteral("maCRM"));
    AddAction(QStringLiteral("Actividades Cliente..."), crm, 0, QStringLiteral("actActividadesCliente"), QString(),
              [this] { ActividadesCliente(); });
    AddMenuSeparator(crm);
    AddAction(QStringLiteral("Actividades Proyecto..."), crm, 0, QStringLiteral("actActividadesProyecto"), QString(),
              [this] { ActividadesProyecto(); });
    AddAction(TextoActividadesDocumento(), crm, 0, QStringLiteral("actActividadesDocumento"), QString(), [this] { ActividadesDocumento(); });

    maProducto = AddMenu(QStringLiteral("&Producto"), QStringLiteral("maProducto"));
    CopiarItemsDocumento(this, maProducto, Edicion->MenuProducto(), QStringLiteral("actProducto"));

    maLineas = AddMenu(QStringLiteral("&Líneas"), QStringLiteral("maLineas"));
    if (TipoDocumento() == 1) AddMenuSeparator(maLineas);
    actInsertar = AddAction(QStringLiteral("Insertar Línea"), maLineas, 0, QStringLiteral("actInsertarLinea"), QStringLiteral("Ctrl+Insert"),
                            [this] { Edicion->InsertarLinea(); });
    actSubirLinea = AddAction(QStringLiteral("Subir Línea"), maLineas, 0, QStringLiteral("actSubirLinea"), QStringLiteral("Ctrl+1"),
                              [this] { Edicion->SubirLinea(); });
    actBajarLinea = AddAction(QStringLiteral("Bajar Línea"), maLineas, 0, QStringLiteral("actBajarLinea"), QStringLiteral("Ctrl+9"),
                              [this] { Edicion->BajarLinea(); });
    AddMenuSeparator(maLineas);
    actImportarDeOtro =
        AddAction(TextoImportar(), maLineas, 0, QStringLiteral("actImportarDeOtro"), QString(), [this] { ImportarDeOtroDocumento(); });
    actPegarDesdeExcel = AddAction(QStringLiteral("Pegar desde Excel..."), maLineas, 0, QStringLiteral("actPegarDesdeExcel"),
                                   QStringLiteral("Ctrl+Shift+V"), [this] { Edicion->PegarDesdeExcel(); });
    AddMenuSeparator(maLineas);
    actComponentesConjunto = AddAction(QStringLiteral("Componentes Conjunto"), maLineas, 0, QStringLiteral("actComponentesConjunto"),
                                       QString(), [this] { Edicion->VerComponentesConjunto(); });
    // Derived windows can add line commands here, after the common ones.
    MenuLineasExtra();

    // The derived window must create the actions for going back, history and needs in this call,
    // because ActualizarAcciones enables and disables them through base pointers.
    MenuDocumento();
    // This menu has to exist before the next call, in which derived windows add their print
    // commands to it.
    maImprimir = AddMenu(QStringLiteral("&Imprimir"), QStringLiteral("maImprimir"));
    MenuImprimir();

    // The fields' pop-up menus.
    TDataSet* cab = Edicion->Cab()->Query();
    TDataSet* lin = Edicion->Lin()->Query();
    // Pop-ups belong to fields rather than to controls, so they are attached through the field
    // annex. Quantities and units, ordered or to be sent, share one menu.
    AsignarMenuCampo(cab, {kNumero}, MenuEmergenteDocumento(this, Edicion->MenuNumero()));
    AsignarMenuCampo(cab, {kVenCliente}, MenuEmergenteDocumento(this, Edicion->MenuCliente()));
    AsignarMenuCampo(cab, {QStringLiteral("Proyecto")}, MenuEmergenteDocumento(this, Edicion->MenuProyecto()));
    AsignarMenuCampo(lin, {QStringLiteral("Producto")}, MenuEmergenteDocumento(this, Edicion->MenuProducto()));
    AsignarMenuCampo(lin,
                     {QStringLiteral("Cantidad"), QStringLiteral("CantAEnviar"), QStringLiteral("Unidades"), QStringLiteral("UnidadesAEnviar")},
                     MenuEmergenteDocumento(this, Edicion->MenuCantidades()));
    AsignarMenuCampo(lin, {QStringLiteral("PrecioVenta")}, MenuEmergenteDocumento(this, Edicion->MenuPrecio()));
}

void TqzVE200Docs::AsignarMenuCampo(TDataSet* dataSet, const QStringList& campos, QMenu* menu)
{
    // No menu means that the fields keep what they have. A field absent from the dataset is
    // skipped too, so one list of names can serve datasets with different fields.
    if (!menu) return;
    for (const QString& campo : campos)
        if (TField* f = dataSet->FindField(campo)) GetFieldAnnex(f)->PopupMenu = menu;
}

void TqzVE200Docs::LoadUserSettings()
{
    // The window's own design, when the database has none.
    AsegurarDisenoDocumentosVentas(Connection(), ClassName(), Edicion->Cab()->Query(), Edicion->Lin()->Query(), Edicion->Variables());
    TqzVentasDocumento::LoadUserSettings();
}

// ------------------------------------------------------------ helpers

void TqzVE200Docs::Abrir(const QString& clase, const Variant& valor, bool modal)
{
    // The caller object decides what the opened window works on: the lines for TqzVE202D and
    // TqzVE202M, the header for TqzVE202K, and this window for any other class. Class names are
    // compared without regard to case.
    QObject* vinculo = this;
    for (const char* deLinea : {"TqzVE202D", "TqzVE202M"})
        if (clase.compare(QLatin1String(deLinea), Qt::CaseInsensitive) == 0) vinculo = Edicion->Lin();
    if (clase.compare(QLatin1String("TqzVE202K"), Qt::CaseInsensitive) == 0) vinculo = Edicion->Cab();
    AbrirModuloVentas(vinculo, clase, valor, modal);
}

bool TqzVE200Docs::AbrirOpciones(const QString& clase, const Variant& valor)
{
    TkxModuleForm* w = CreateModule(clase, this);
    TLiberarModuloVentas liberar{w};
    // The input has to be set before the window is shown. Only acceptance is reported back;
    // whatever else the options window produces is not read here.
    w->Link().InputValue = valor;
    return w->ShowModuleModal() == mrOk;
}

void TqzVE200Docs::AbrirClave(const Variant& numero, const Variant& linea)
{
    // A header edit still open at this point is dropped, so a command that wants to keep it must
    // save before calling.
    if (Editando(Edicion->Cab())) Edicion->Cab()->Cancel();
    VariantList clave{Variant(TipoDocumento()), numero};
    if (!linea.IsEmpty()) clave << linea;
    Edicion->AbrirDocumento(VarArrayOf(clave));
    ActualizarAcciones();
}

// ------------------------------------------------------------ data

TkxDataComponent* TqzVE200Docs::CabeceraDocumento() const { return Edicion->Cab(); }
// The base window's requests to load, refresh and recalculate go straight to Edicion, which keeps
// the document rules in one place.
void TqzVE200Docs::CargarDocumentoActual() { Edicion->CargarDocumentoActual(); }
void TqzVE200Docs::RefrescarDocumento() { Edicion->Refrescar(); }
void TqzVE200Docs::RecalcularLineas(bool conPrecios) { Edicion->RecalcularLineas(conPrecios); }

void TqzVE200Docs::OpenData()
{
    // The first document is worked out from the link's input, the stored position and this
    // window's kind. The actions are updated afterwards because they depend on the state of the
    // document just opened.
    Edicion->AbrirDocumento(documents::ClaveInicialDocumento(Link().InputValue, StoredPosition, TipoDocumento()));
    ActualizarAcciones();
}

void TqzVE200Docs::ActualizarAcciones()
{
    // This can run before creation has finished. actRetroceder comes from the derived
    // MenuDocumento, so having it means that the line actions, built earlier, exist as well.
    if (!Edicion || !actRetroceder) return;
    const bool abierto = EstadoActual() == 0;
    actRetroceder->setEnabled(!abierto);
    // Going back and moving to history exclude each other: in state 0 only the move to history is
    // enabled, in any other state only going back.
    actPasarAHistorico->setEnabled(!actRetroceder->isEnabled());
    // Commands that add or reorder lines need an open document. The kit components remain
    // available in every state.
    for (QAction* a : {actImportarDeOtro, actInsertar, actPegarDesdeExcel, actSubirLinea, actBajarLinea}) a->setEnabled(abierto);
    actComponentesConjunto->setEnabled(true);
    actCalculoNecesidades->setEnabled(abierto);
}

void TqzVE200Docs::Find()
{
    // Saving comes first because choosing another document leads to AbrirClave, which cancels a
    // header edit still in progress.
    SaveData();
    TkxModuleForm* w = CreateModule(ClaseBuscador());
    TLiberarModuloVentas liberar{w};
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().CallerClassName = ClassName();
    if (w->ShowModuleModal() != mrOk) return;
    // An accepted search without a key leaves the current document open.
    const QString numero = TextoClaveVentas(w->Link().ResultValue);
    if (!numero.isEmpty()) AbrirClave(Variant(numero));
}

void TqzVE200Docs::GoTo()
{
    // AbrirClave runs only when a code was given. The text of the active control is selected in
    // either case.
    if (QString codigo; PedirCodigoIrAVentas(this, Numero(), codigo)) AbrirClave(Variant(codigo));
    SelectActiveControlText(this);
}

void TqzVE200Docs::GetDeleteQuestion(TDataSet* dataSet, QString& question) { Edicion->GetDeleteQuestion(dataSet, question); }

// ------------------------------------------------------------ commands

void TqzVE200Docs::NuevoParaCliente(int cliente)
{
    NuevoDocumento();
    // In read-only mode NuevoDocumento returns without appending, so the customer is written only
    // if the header is really being edited.
    if (Editando(Edicion->Cab())) Edicion->Cab()->FieldByName(kVenCliente)->SetAsInteger(cliente);
}

// Always a new header, whichever control has the focus.
void TqzVE200Docs::NuevoDocumento()
{
    // Any mode other than 0 refuses the new document, and menu command and customer shortcut both
    // pass through here.
    if (ReadOnlyMode() != 0) return;
    AppendMainRecord();
    ActualizarAcciones();
}

void TqzVE200Docs::Duplicar()
{
    TkxHourglass reloj;
    // The copy window receives just the kind and number, not the edited record, so pending changes
    // must be stored before it opens.
    SaveData();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE202DU"), this);
    TLiberarModuloVentas liberar{w};
    w->Link().InputValue = VarArrayOf({Variant(TipoDocumento()), Variant(Numero())});
    w->ShowModuleModal();
    // The dialog's result is not checked; the document is read again whether or not a copy was
    // made.
    Edicion->Refrescar();
}

void TqzVE200Docs::ImportarDeOtroDocumento()
{
    TDataSet* cab = Edicion->Cab()->Query();
    TDataSet* lin = Edicion->Lin()->Query();
    if (Editando(cab) || Editando(lin)) SaveData();
    // If header or lines are still being edited after the save, it did not complete, and importing
    // stops rather than working beside unsaved data.
    if (Editando(cab) || Editando(lin)) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVE202L"), this);
    TLiberarModuloVentas liberar{w};
    // Here the number comes before the kind, unlike the key used for duplicating, and the customer
    // follows.
    w->Link().InputValue =
        VarArrayOf({Variant(Numero()), Variant(TipoDocumento()), Edicion->Cab()->FieldByName(kVenCliente)->Value()});
    w->ShowModuleModal();
    Edicion->Refrescar();
}

void TqzVE200Docs::CalculoNecesidades()
{
    TkxHourglass reloj;
    SaveData();
    // The derived window names the class, and quotes use TqzVE221P.
    TkxModuleForm* w = CreateModule(ClaseNecesidades(), this);
    TLiberarModuloVentas liberar{w};
    // The needs window is a list report's window: its preset filters are a
    // report window's.
    if (auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(w))
        informe->GetFieldFilters().Add(QStringLiteral("DocumentosVentasCab"), kNumero, Numero());
    else if (auto* vistas = dynamic_cast<TkxModuleViewsForm*>(w))
        vistas->GetFieldFilters().Add(QStringLiteral("DocumentosVentasCab"), kNumero, Numero());
    // Either kind of window already has its filter on this document's number when shown. Being
    // modal, it is finished before the refresh that follows, which picks up its changes.
    w->ShowModuleModal();
    RefreshData();
}

void TqzVE200Docs::ActividadesDocumento()
{
    SaveData();
    // The activities window takes the header as its caller. It is not modal, so unlike the dialogs
    // above it gets no guard here: it must outlive this call.
    CreateModule(ClaseActividadesDocumento(), Edicion->Cab())->ShowModule();
}

} // namespace sales
