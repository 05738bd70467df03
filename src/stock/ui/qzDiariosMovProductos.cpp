/*
 * Runs the editing window of one stock journal, header above lines, and holds the helpers that
 * open other windows, read the journal shown and give its design. Preparar must come first: it
 * creates the Edicion component that the later methods work through, then installs its hooks and
 * builds the menus from it. Opening, finding, go-to and reloading end in AbrirDiario, which drops
 * unsaved edits before it loads. Moves and changes of data or state end in ActualizarAcciones, so
 * that the actions follow the journal shown. Module windows run modally here are held by
 * TVentanaModal, which frees them on leaving the block.
 */
#include "stock/ui/qzDiariosMovProductos.h"
#include "stock/ui/qzPR900.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDlgGoto.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "products/dmProductos.h"
#include "stock/dmDiarios.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/ui/qzPR305.h"
#include "stock/ui/qzPR320M.h"
#include "stock/ui/qzStockDiseno.h"
#include "stock/ui/qzVariantesDiario.h"

#include <QAction>
#include <QFont>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>

namespace stock {

using diarios::EnEdicion;
using diarios::TVentanaModal;

// ------------------------------------------------------------ building

void TqzDiarioMovProductos::Preparar(int codDiario, const QString& titulo, const QString& camposTitulo)
{
    // Created before anything else because the data sets, fields and menus below are all taken
    // from it, and Hooks and Emergentes use it without a null check.
    Edicion = new TpcEdicionDiariosMovProductos(this, Connection());
    // The kind is given once, here; opening a journal, storing the design and duplicating read it
    // back through Edicion->Diario().
    Edicion->SetDiario(codDiario);
    TDataSet* cab = Edicion->Cab()->Query();
    // The lines' columns in characters, narrow enough for the amounts to
    // show beside them.
    for (const auto& [campo, ancho] : {std::pair{"Tipo", 8}, std::pair{"Descripcion", 30}, std::pair{"Atributo1", 8},
                                       std::pair{"Almacen", 10}, std::pair{"NumeroSerie", 12}})
        Edicion->Lin()->Query()->FieldByName(QString::fromLatin1(campo))->SetDisplayWidth(ancho);
    SetDataSet(cab);
    DataSets().Add(cab);
    DataSets().Add(Edicion->Lin()->Query());
    ExtraDataSets().Add(Edicion->Productos()->Query());
    DockCaller = Edicion;
    RememberPosition = 1;
    SetTitle(titulo);
    SetCaptionFields(camposTitulo);
    TkxFieldAnnex* numero = GetFieldAnnex(cab->FieldByName(QStringLiteral("Numero")));
    // With the lookup module emptied, the button of the number is answered by Find, which loads
    // the journal picked through AbrirDiario.
    numero->LookupModule.clear();
    numero->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    Hooks();
    Emergentes();
}

// Gives the component its ways out to the screen. The hooks run later, when a rule asks for them,
// so those that capture the window must not be called once it is gone.
void TqzDiarioMovProductos::Hooks()
{
    TpcEdicionDiariosMovProductos& e = *Edicion;
    e.MostrarInfo = [this](const QString& texto) { ShowInfoBar(texto); };
    e.Pitido = [] { WarningBeep(); };
    e.AbrirModulo = [this](const QString& clase, const Variant& valor, bool modal) { Abrir(clase, valor, modal); };
    e.EnfocarColumnaLinea = [this](const QString& campo) {
        TkxDBGrid* g = Rejilla();
        if (!g) return;
        g->setFocus();
        // An empty name, or one the lines do not have, falls back to the field of the grid's first
        // column; with no columns either, the grid gets the focus and its selected field stays.
        TField* f = campo.isEmpty() ? nullptr : Edicion->Lin()->FindField(campo);
        if (!f && g->Columns().Count() > 0) f = Edicion->Lin()->FindField(g->Columns()[0]->FieldName());
        if (f) g->SetSelectedField(f);
    };
    e.PedirTexto = [this](const QString& titulo, const QString& prompt, QString& valor) {
        bool ok = false;
        const QString texto = QInputDialog::getText(this, titulo, prompt, QLineEdit::Normal, valor, &ok);
        // The caller's text changes only on acceptance; a cancelled dialog returns false and
        // leaves it as it was.
        if (ok) valor = texto;
        return ok;
    };
    // The stock-by-batch picker by class name on [product, warehouse]; it
    // answers [batch, expiry date]. The variant selector is the one the
    // program put in qzVariantesDiario.h.
    e.ElegirLote = [this](const QString& producto, const QString& almacen, QString& lote, QDateTime& caducidad) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002F"), this);
        TVentanaModal liberar{w};
        w->Link().InputValue = VarArrayOf({Variant(producto), Variant(almacen)});
        // A cancel returns before either output is written, so the caller's batch and date keep
        // their values.
        if (w->ShowModuleModal() != mrOk) return false;
        const VariantList r = w->Link().ResultValue.Elements();
        lote = r.value(0).ToString();
        caducidad = r.size() > 1 && !r[1].IsEmpty() ? r[1].ToDateTime() : QDateTime();
        return true;
    };
    e.ElegirVariantes = [this](const QString& producto, const QString& atributo1, const QString& atributo2,
                               const QString& atributo3, Money cantidad, QList<TVarianteDiario>& variantes) {
        return ElegirVariantesDiario(this, producto, atributo1, atributo2, atributo3, cantidad, variantes);
    };
    // The reader import window: on a regularisation its exit warehouse is
    // the regularisation's and a new location may be given; on entries and
    // exits both warehouses are asked.
    e.LeerLector = [this](int codDiario, const QString& almacen, TLecturaLector& lectura) {
        TFilasLector filas;
        filas.AlmacenSalida = almacen;
        if (codDiario == 1) {
            filas.TituloSalida = QString::fromUtf8("Almacen Regularización");
            filas.TituloUbicacion = QString::fromUtf8("Nueva Ubicación");
        } else {
            // One warehouse is proposed for both ends: called with 01, the window gets 01 as exit
            // and 01 as entry.
            filas.MostrarEntrada = true;
            filas.AlmacenEntrada = almacen;
        }
        return LeerDatosLectorVentana(this, filas, lectura);
    };
    // The three progress hooks work on the one status bar and belong together: the start sets
    // phase and count, each step names its task before advancing, and the end closes what
    // BeginProcess opened.
    e.ProgresoInicio = [](const QString& fase, int pasos) {
        TkxModuleStatusBar& bar = ModuleStatusBar();
        bar.BeginProcess();
        bar.SetProcessPhase(fase);
        bar.SetProcessCount(pasos);
    };
    e.ProgresoPaso = [](const QString& tarea) {
        ModuleStatusBar().SetProcessTask(tarea);
        ModuleStatusBar().StepProcess();
    };
    e.ProgresoFin = [] { ModuleStatusBar().EndProcess(); };
}

QMenu* TqzDiarioMovProductos::Emergente(const QList<TItemMenuDiario>& items)
{
    // No items gives null, so the field is left without a pop-up menu instead of with an empty
    // one.
    if (items.isEmpty()) return nullptr;
    auto* menu = new QMenu(this);
    for (const TItemMenuDiario& item : items) {
        // Copied into the lambda because the click comes long after the list passed in may be
        // gone. The test inside matters: calling an empty std::function throws.
        const std::function<void()> accion = item.Accion;
        QAction* a = menu->addAction(item.Texto, [accion] {
            if (accion) accion();
        });
        if (!item.Atajo.isEmpty()) a->setShortcut(QKeySequence(item.Atajo));
        // Only the first item finds no default action yet, so it becomes the menu's default.
        if (!menu->defaultAction()) menu->setDefaultAction(a);
    }
    return menu;
}

void TqzDiarioMovProductos::Emergentes()
{
    TDataSet* cab = Edicion->Cab()->Query();
    TDataSet* lin = Edicion->Lin()->Query();
    GetFieldAnnex(cab->FieldByName(QStringLiteral("Numero")))->PopupMenu = Emergente(Edicion->MenuNumero());
    GetFieldAnnex(lin->FieldByName(QStringLiteral("NumeroSerie")))->PopupMenu = Emergente(Edicion->MenuLote());
    GetFieldAnnex(lin->FieldByName(QStringLiteral("Producto")))->PopupMenu = Emergente(Edicion->MenuProducto());
    // One menu object serves both amount fields, so a change made to it shows in the two.
    QMenu* cantidades = Emergente(Edicion->MenuCantidades());
    for (const char* campo : {"Cantidad", "Unidades"}) GetFieldAnnex(lin->FieldByName(QString::fromLatin1(campo)))->PopupMenu = cantidades;
    maProducto = AddMenu(QStringLiteral("Producto"), QStringLiteral("maProducto"));
    int n = 0;
    for (const TItemMenuDiario& item : Edicion->MenuProducto()) {
        const std::function<void()> accion = item.Accion;
        // The names are numbered by position, so two items become actProducto1 and actProducto2;
        // reordering the component's list moves the names to other items.
        AddAction(item.Texto, maProducto, 0, QStringLiteral("actProducto%1").arg(++n), QString(), [accion] {
            if (accion) accion();
        });
    }
}

void TqzDiarioMovProductos::LoadUserSettings()
{
    const int cod = Edicion->Diario();
    // Done before the base method so that the class has a design when its settings load. The
    // design text is built on each call, even when the database already holds one.
    diarios::AsegurarDiseno(Connection(), ClassName(),
                            diarios::Diseno(ClassName(), Edicion->Cab()->Query(), Edicion->Lin()->Query(), cod));
    TkxMFData::LoadUserSettings();
}

// ------------------------------------------------------------ the journal shown

QString TqzDiarioMovProductos::Numero() const { return diarios::NumeroMostrado(Edicion ? Edicion->Cab()->Query() : nullptr); }

// Before Preparar there is no Edicion; the null passed on makes the helper answer 0, as Numero
// then answers with an empty text.
int TqzDiarioMovProductos::Estado() const { return diarios::EstadoMostrado(Edicion ? Edicion->Cab()->Query() : nullptr); }

TkxDBGrid* TqzDiarioMovProductos::Rejilla() const { return diarios::RejillaDe(*this); }

void TqzDiarioMovProductos::AbrirDiario(const QString& numero)
{
    // Edits are cancelled here, not saved: a caller that wants them kept must save first, as Find
    // does. The lines go before the header they belong to.
    if (EnEdicion(Edicion->Lin()->Query())) Edicion->Lin()->Cancel();
    if (EnEdicion(Edicion->Cab()->Query())) Edicion->Cab()->Cancel();
    Edicion->OpenDiario(VarArrayOf({Variant(Edicion->Diario()), Variant(numero)}));
    ActualizarAcciones();
}

void TqzDiarioMovProductos::OpenData()
{
    Variant clave = Link().InputValue;
    if (clave.IsEmpty()) {
        const VariantList guardada = StoredPosition.Elements();
        // Without a value from a caller, the last element of the remembered position is the key;
        // it may be a plain number or itself an array, and both are resolved below.
        if (!guardada.isEmpty()) clave = guardada.last();
    }
    const VariantList partes = clave.Elements();
    // Only the last element counts: [1, 000123] and 000123 alone both open 000123, and the kind is
    // the window's own. An empty array gives an empty number.
    AbrirDiario(clave.IsArray() ? partes.value(partes.size() - 1).ToString() : clave.ToString());
}

void TqzDiarioMovProductos::ReloadData()
{
    TkxMFData::ReloadData();
    // The number is read after the base reload and before AbrirDiario cancels a pending edit, so
    // the same journal comes back.
    AbrirDiario(Numero());
}

void TqzDiarioMovProductos::Find()
{
    // Saved before the search because opening the journal found would cancel the pending edits.
    SaveData();
    TkxModuleForm* w = CreateModule(VentanaBuscar(), this);
    TVentanaModal liberar{w};
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().CallerClassName = ClassName();
    if (w->ShowModuleModal() != mrOk) return;
    const Variant clave = w->Link().ResultValue;
    const VariantList partes = clave.Elements();
    if (clave.IsEmpty()) return;
    AbrirDiario(clave.IsArray() ? partes.value(partes.size() - 1).ToString() : clave.ToString());
}

void TqzDiarioMovProductos::GoTo()
{
    auto* w = dynamic_cast<TkxFormGotoRecord*>(CreateModule(QStringLiteral("TkxFormGotoRecord"), this));
    if (w) {
        TVentanaModal liberar{w};
        w->SetRecordID(Numero());
        // A blank text counts as a cancel and leaves the journal shown untouched.
        if (w->ShowModuleModal() == mrOk && !w->GetRecordID().trimmed().isEmpty()) AbrirDiario(w->GetRecordID().trimmed());
    }
    SelectActiveControlText(this);
}

void TqzDiarioMovProductos::GetDeleteQuestion(TDataSet* dataSet, QString& question) { Edicion->GetDeleteQuestion(dataSet, question); }

void TqzDiarioMovProductos::Navigate(int kind)
{
    Edicion->Navigate(kind);
    ActualizarAcciones();
}

void TqzDiarioMovProductos::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    // Set after the base method so that its decision on these two is overridden: another journal
    // can be looked for in whatever state this one is.
    if (actFind) actFind->setEnabled(true);
    if (actGoTo) actGoTo->setEnabled(true);
    ActualizarAcciones();
}

void TqzDiarioMovProductos::DataChanged()
{
    TkxMFData::DataChanged();
    ActualizarAcciones();
}

void TqzDiarioMovProductos::StateChanged()
{
    TkxMFData::StateChanged();
    ActualizarAcciones();
}

// ------------------------------------------------------------ windows

void TqzDiarioMovProductos::Abrir(const QString& clase, const Variant& valor, bool modal)
{
    // The line labels are this library's own window, made here.
    if (clase == QLatin1String("TqzPR305")) {
        // Read as [kind, number]: [1, 000123] calls Filtrar(1, 000123), and missing places become
        // 0 and an empty text. The filter is set before showing, and this window runs modally
        // whatever the modal argument says.
        const VariantList clave = valor.Elements();
        auto* w = CrearVentana<TqzPR305>(this);
        TVentanaModal liberar{w};
        w->Filtrar(clave.value(0).ToInt(), clave.value(1).ToString());
        w->ShowModuleModal();
        return;
    }
    diarios::AbrirVentana(this, clase, valor, modal);
}

void TqzDiarioMovProductos::Duplicar()
{
    // The duplicating component receives the kind, series, date and number, not this window's data
    // sets, so pending edits have to be stored before it runs.
    SaveData();
    const QString numero = Numero();
    if (numero.isEmpty()) return;
    QDateTime fecha;
    {
        // The inner block frees the date dialog before the copy starts; that is why the date is
        // declared outside it.
        auto* w = CrearVentana<TqzPR320M>(this);
        TVentanaModal liberar{w};
        if (w->ShowModuleModal() != mrOk) return;
        fecha = w->Fecha();
    }
    if (!fecha.isValid()) return;
    // The check returns nothing, so a derived window can refuse the date only by throwing; coming
    // back means the copy goes on.
    ComprobarFechaDuplicado(fecha);
    // Lives on the stack without an owner and ends with the method, before the window its hook
    // captures.
    TpcDuplicarMovimientoDiario duplicar(nullptr, Connection());
    duplicar.AbrirModulo = [this](const QString& clase, const Variant& valor, bool modal) { Abrir(clase, valor, modal); };
    duplicar.Duplicar(Edicion->Diario(), Edicion->Cab()->FieldByName(QStringLiteral("Serie"))->AsInteger(), fecha, numero);
}

// ------------------------------------------------------------ the design

namespace diarios {

namespace {

// The two rows in the order shown. A change here reaches only databases with no stored design for
// the class, since an existing one is kept.
const TFilasDiseno kCabecera = {
    {{"Serie", 45}, {"Numero", 80}, {"Fecha", 90}, {"Centro", 80}, {"Estado", 90}},
    {{"Motivo", 300}, {"DocumentoExterno", 120}},
};

} // namespace

bool EnEdicion(TDataSet* ds) { return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert; }

// Runs on returns and exceptions alike, so results must be read before the block ends. A copy of
// the struct would free the window twice.
TVentanaModal::~TVentanaModal() { FreeModule(w); }

void SinArchivosVinculados(TkxModuleDBForm& ventana)
{
    if (!ventana.actLinkedFiles) return;
    ventana.actLinkedFiles->setShortcut(QKeySequence());
    ventana.actLinkedFiles->setVisible(false);
}

void AbrirVentana(QObject* llamador, const QString& clase, const Variant& valor, bool modal)
{
    TkxModuleForm* w = CreateModule(clase, llamador);
    // The link is filled before showing because a window reads its key from there when it opens
    // its data, as OpenData does here.
    w->Link().InputValue = valor;
    w->Link().SetInputKind(QStringLiteral("PK"));
    if (!modal) {
        // Must return before the guard below, which would free a window still on screen.
        w->ShowModule();
        return;
    }
    TVentanaModal liberar{w};
    w->ShowModuleModal();
}

QString NumeroMostrado(TDataSet* cab)
{
    // A first journal being typed sits in an empty data set in insert state, and its number still
    // counts as shown.
    if (!cab || !cab->Active() || (cab->IsEmpty() && !EnEdicion(cab))) return {};
    return cab->FieldByName(QStringLiteral("Numero"))->AsString().trimmed();
}

int EstadoMostrado(TDataSet* cab)
{
    // Without the insert exception of NumeroMostrado: a header being typed into an empty data set
    // answers 0, the same as no header.
    if (!cab || !cab->Active() || cab->IsEmpty()) return 0;
    return cab->FieldByName(QStringLiteral("Estado"))->AsInteger();
}

TkxDBGrid* RejillaDe(const TkxMFData& ventana)
{
    TkxGridPanel* panel = ventana.GridPanel();
    // Null while the window has no grid panel, so callers must test it, as the focus hook does.
    return panel ? panel->Grid() : nullptr;
}

QString ColumnasLineas(int codDiario)
{
    // Kind 1 leads with the product and adds the calculated and physical stock; any other value
    // takes the second list, which leads with Tipo and has Unidades.
    if (codDiario == 1)
        return QStringLiteral("Producto;Descripcion;Atributo1;Almacen;NumeroSerie;FechaCaducidad;UnidStockCalculadas;"
                              "UnidStockFisico;EnvasesStockFisico;Tipo;Cantidad;Precio;Importe");
    return QStringLiteral("Tipo;Producto;Descripcion;Atributo1;Almacen;NumeroSerie;FechaCaducidad;Cantidad;Unidades;Precio;"
                          "Importe");
}

QString Diseno(const QString& clase, TDataSet* cabecera, TDataSet* lineas, int codDiario)
{
    return DisenoCabeceraLineas(clase, 1000, cabecera, kCabecera, lineas, ColumnasLineas(codDiario));
}

void AsegurarDiseno(TkxConnection* connection, const QString& clase, const QString& diseno)
{
    // Captured by reference, so the function must be run before this call returns and not be kept
    // for later.
    AsegurarDisenoStock(connection, clase, [&diseno] { return diseno; });
}

} // namespace diarios

} // namespace stock
