/*
 * Shows the stock ledger of one product, narrowed by warehouse, batch and expiry date, in a window
 * whose header is the selection and whose grid holds the movements. Extracto owns both data sets;
 * a change in a selection field runs Seleccion, which loads the lines through Cargar. Methods that
 * fill several of those fields raise m_sinRecarga meanwhile, so that one load follows and not one
 * for each field. After a load or a move, ActualizarAcciones sets the menu actions by the lines at
 * hand. The grid's keys and double click are linked only once the window has been shown.
 */
#include "stock/ui/qzPR030.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExtractoPeriodo.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/reports/ui/kxModulExtracto.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxPickDate.h"
#include "framework/windows/kxRejillaExtracto.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "stock/pcExtractoProducto.h"
#include "stock/pcFichaProducto.h"
#include "stock/ui/qzStockDiseno.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace stock {

namespace {

const QString kFechaPR030 = QStringLiteral("Fecha");
// Key of the user setting that keeps the last product: Seleccion writes it and OpenData reads it
// when no caller gives a value. Renaming it would lose what users have stored.
const QString kProductoPR030 = QStringLiteral("Producto");

// The fields have generic names: Texto1 holds the product, Texto3 the warehouse, Texto4 the batch
// and Fecha1 its expiry date, as ElegirLote and Seleccion use them.
const TFilasDiseno kCabeceraPR030 = {
    {{"Texto1", 110}, {"Texto2", 300}, {"Texto3", 90}},
    {{"Texto4", 110}, {"Fecha1", 90}, {"Texto5", 70}, {"Texto6", 70}, {"Texto7", 70}},
    {{"Money1", 100}, {"Money2", 100}, {"Money3", 100}},
};
const char* const kColumnasPR030 = "Fecha;Almacen;Tipo;Origen;Documento;Entradas;Salidas;Saldo;NombreOrigen;NumeroSerie;FechaCaducidad";

} // namespace

void TqzPR030::mfOnCreate()
{
    TkxMFDataRO::mfOnCreate();
    SetTitle(QStringLiteral("Extracto Producto"));
    Extracto = new TpcExtractoProducto(this, Connection());
    TDataSet* cab = Extracto->Cabecera();
    DataSets().Add(cab);
    ExtraDataSets().Add(Extracto->Vista());
    SetDataSet(cab);
    SetCaptionFields(QStringLiteral("Texto1;Texto2"));

    // The selection: codes typed or picked; every change reloads.
    const struct {
        const char* Campo;
        // A value of -1 marks the date field: only positive widths are applied, and the code flag
        // goes with them.
        int Ancho;
    } seleccion[] = {{"Texto1", 10}, {"Texto3", 12}, {"Texto4", 12}, {"Texto5", 12}, {"Texto6", 12}, {"Texto7", 12}, {"Fecha1", -1}};
    for (const auto& s : seleccion) {
        TField* f = cab->FieldByName(QString::fromLatin1(s.Campo));
        if (s.Ancho > 0) f->SetDisplayWidth(s.Ancho);
        TkxFieldAnnex* annex = GetFieldAnnex(f);
        if (s.Ancho > 0) annex->SetIsCode(true);
        // The name is captured as a pointer to a string literal, which lives as long as the
        // program, so the handler may outlast this array.
        f->OnChange = [this, campo = s.Campo](TField*) { Seleccion(campo); };
    }
    GetFieldAnnex(cab->FieldByName(QStringLiteral("Fecha1")))->DateOnly = true;
    GetFieldAnnex(cab->FieldByName(QStringLiteral("Texto1")))->LookupModule = QStringLiteral("TqzPR010");
    GetFieldAnnex(cab->FieldByName(QStringLiteral("Texto3")))->LookupListClass = [](QObject* owner) {
        return new products::TluAlmacenes(owner);
    };
    GetFieldAnnex(cab->FieldByName(QStringLiteral("Texto4")))->OnEditButton = [this](TkxFieldAnnex*) { ElegirLote(); };
    for (const char* n : {"Texto2", "Money1", "Money2", "Money3"}) GetFieldAnnex(cab->FieldByName(QString::fromLatin1(n)))->InputKind = 1;
    cab->FieldByName(QStringLiteral("Texto2"))->SetDisplayWidth(30);

    Extracto->AbrirModulo = [this](const QString& clase, const Variant& valor) {
        TkxModuleForm* w = CreateModule(clase, this);
        if (!w) return;
        w->Link().InputValue = valor;
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
    };
    Extracto->VistaCambiada = [this] {
        // The view can change before the design has given the window a grid, hence the test.
        if (TkxDBGrid* g = Rejilla()) g->viewport()->update();
        ActualizarAcciones();
        UpdateCaption();
    };

    // The inherited find action is left without keys; searching within the lines is the job of
    // actBuscar, on Ctrl+B.
    actFind->setShortcut(QKeySequence());
    QMenu* producto = AddMenu(QStringLiteral("&Producto"), QStringLiteral("mnuProducto"));
    AddAction(QStringLiteral("Ficha"), producto, 0, QStringLiteral("actFicha"), QString(), [this] {
        const QString codigo = Extracto->Cabecera()->FieldByName(QStringLiteral("Texto1"))->AsString().trimmed();
        if (codigo.isEmpty()) return;
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002"), this)) {
            w->Link().InputValue = Variant(codigo);
            w->ShowModule();
        }
    });
    QMenu* extracto = AddMenu(QStringLiteral("&Extracto"), QStringLiteral("mnuExtracto"));
    actImprimir = AddAction(QStringLiteral("Imprimir"), extracto, 0, QStringLiteral("actImprimirExtracto"), QStringLiteral("Ctrl+P"),
                            [this] { Imprimir(kExtractoSalidaImpresora); });
    actExportar = AddAction(QStringLiteral("Exportar a Excel"), extracto, 0, QStringLiteral("actExportarExtracto"), QString(),
                            [this] { Imprimir(kExtractoSalidaExcel); });
    AddMenuSeparator(extracto);
    QMenu* lineas = AddMenu(QStringLiteral("&Líneas"), QStringLiteral("mnuLineas"));
    actCargarMas = AddAction(QStringLiteral("Cargar más líneas"), lineas, 0, QStringLiteral("actCargarMas"), QStringLiteral("F9"),
                             [this] { CargarMas(); });
    AddMenuSeparator(lineas);
    actBuscar = AddAction(QStringLiteral("Buscar"), lineas, 0, QStringLiteral("actBuscar"), QStringLiteral("Ctrl+B"), [this] {
        if (TkxGridPanel* panel = GridPanel()) panel->Find();
    });
    actIrAFecha = AddAction(QStringLiteral("Ir a Fecha"), lineas, 0, QStringLiteral("actIrAFecha"), QStringLiteral("F3"), [this] { IrAFecha(); });
    AddMenuSeparator(lineas);
    actMostrarDocumento = AddAction(QStringLiteral("Mostrar Documento"), lineas, 0, QStringLiteral("actMostrarDocumento"), QString(),
                                    [this] { Extracto->MostrarDocumento(); });
    // Comes last because the method does nothing until actCargarMas exists.
    ActualizarAcciones();
}

void TqzPR030::LoadUserSettings()
{
    // Runs before the base method loads the settings, so that there is a design to load. The
    // function builds it from the live data sets, so mfOnCreate must have created Extracto.
    AsegurarDisenoStock(Connection(), ClassName(), [this] {
        return DisenoCabeceraLineas(ClassName(), 1000, Extracto->Cabecera(), kCabeceraPR030, Extracto->Vista(),
                                    QString::fromLatin1(kColumnasPR030));
    });
    TkxMFDataRO::LoadUserSettings();
}

void TqzPR030::Seleccion(const char* campo)
{
    // Raised while the window itself fills the selection; the method that raised it sees to the
    // load.
    if (m_sinRecarga) return;
    TDataSet* cab = Extracto->Cabecera();
    // A batch emptied by hand empties the expiry date too.
    if (qstrcmp(campo, "Texto4") == 0 && cab->FieldByName(QStringLiteral("Texto4"))->AsString().trimmed().isEmpty()) {
        // Clearing the date fires this same method through OnChange; without the flag the lines
        // would load once for the date and again for the batch.
        m_sinRecarga = true;
        cab->FieldByName(QStringLiteral("Fecha1"))->Clear();
        m_sinRecarga = false;
    }
    // With no product, only a change of the product itself goes on: emptying Texto1 still reaches
    // Cargar, while a warehouse typed first waits for a product.
    if (qstrcmp(campo, "Texto1") != 0 && cab->FieldByName(QStringLiteral("Texto1"))->AsString().trimmed().isEmpty()) return;
    TkxHourglass reloj;
    Extracto->Cargar();
    // Only a product that gave lines is remembered, so a mistyped code does not replace the last
    // useful one at the next opening.
    if (qstrcmp(campo, "Texto1") == 0 && Extracto->Vista()->RecordCount() > 0)
        WriteUserString(kProductoPR030, cab->FieldByName(QStringLiteral("Texto1"))->AsString().trimmed());
    UpdateCaption();
    ActualizarAcciones();
}

void TqzPR030::ElegirLote()
{
    TDataSet* cab = Extracto->Cabecera();
    const QString producto = cab->FieldByName(QStringLiteral("Texto1"))->AsString().trimmed();
    if (producto.isEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002F"));
    if (!w) return;
    // Frees the picker on each way out, a cancel included, so its result has to be read before the
    // method ends.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    w->Link().InputValue = VarArrayOf({Variant(producto), Variant(cab->FieldByName(QStringLiteral("Texto3"))->AsString())});
    if (w->ShowModuleModal() != mrOk) return;
    // [batch, warehouse, stock, expiry date]
    const VariantList elegido = w->Link().ResultValue.Elements();
    // Held back so that the load below sees the finished selection; otherwise writing the batch
    // would already load it with the previous date.
    m_sinRecarga = true;
    cab->FieldByName(QStringLiteral("Texto4"))->SetValue(elegido.value(0));
    if (!elegido.value(3).IsNull()) cab->FieldByName(QStringLiteral("Fecha1"))->SetValue(elegido.value(3));
    m_sinRecarga = false;
    Extracto->Cargar();
    ActualizarAcciones();
    if (TkxDBGrid* g = Rejilla()) g->setFocus();
}

// ------------------------------------------------------------ actions

void TqzPR030::ActualizarAcciones()
{
    // Base class events may arrive before mfOnCreate has built the component and the menus; there
    // is nothing to enable yet.
    if (!Extracto || !actCargarMas) return;
    actCargarMas->setEnabled(Extracto->MasLineasPendientes());
    const TkxMemoryDataSet* vista = Extracto->Vista();
    const bool conLineas = vista && vista->Active() && vista->RecordCount() > 0;
    for (QAction* a : {actImprimir, actExportar})
        if (a) a->setEnabled(conLineas);
}

void TqzPR030::Imprimir(int salida)
{
    TkxDBGrid* grid = Rejilla();
    TkxMemoryDataSet* vista = Extracto->Vista();
    // Nothing is printed from an empty ledger, the same condition that disables the two actions.
    if (!grid || !vista || !vista->Active() || vista->RecordCount() == 0) return;
    // The line the ledger was on, back after the print.
    const int linea = vista->RecNo();
    TkxModuleExtracto::Ejecutar(QStringLiteral("TqzPR030P"), this, grid, windowTitle(), KxPeriodoPropuestoExtracto(vista), salida);
    if (linea > 0 && linea <= vista->RecordCount()) vista->SetRecNo(linea);
}

void TqzPR030::ExecuteCommand(uint8_t kind)
{
    switch (kind) {
    // New, Save, Delete and Cancel have nothing to do here.
    case 0:
    case 1:
    case 2:
    case 5: return;
    case 7:
    case 8:
    case 9:
    // Commands 7 to 10 become moves 0 to 3, so command 8 is move 1 and command 10 is move 3.
    case 10: Navigate(kind - 7); return;
    default: TkxMFDataRO::ExecuteCommand(kind); return;
    }
}

void TqzPR030::ActionExecute(QAction* action)
{
    // The same edits arriving as actions instead of command numbers are swallowed too;
    // save-and-close is dropped whole, so it does not close the window either.
    if (action && (action == actNew || action == actSave || action == actDelete || action == actSaveAndClose)) return;
    TkxMFDataRO::ActionExecute(action);
}

void TqzPR030::Navigate(int kind)
{
    // Keeps the selection fields the component may write during the move from starting Seleccion
    // and a second load.
    m_sinRecarga = true;
    const bool movido = Extracto->Navegar(kind);
    m_sinRecarga = false;
    // A move that could not be made only beeps; the caption and actions are refreshed either way.
    if (!movido) WarningBeep();
    UpdateCaption();
    ActualizarAcciones();
}

void TqzPR030::CargarMas()
{
    if (!Extracto->MasLineasPendientes()) return;
    TkxHourglass reloj;
    Extracto->CargarMas();
    ActualizarAcciones();
}

void TqzPR030::IrAFecha()
{
    TkxMemoryDataSet* v = Extracto->Vista();
    QDate fecha;
    // The current line's date is proposed; with no lines or no date in the line, the proposal is
    // an invalid date.
    if (v->Active() && !v->IsEmpty() && !v->FieldByName(kFechaPR030)->IsNull()) fecha = v->FieldByName(kFechaPR030)->AsDateTime().date();
    bool ok = false;
    // When PedirFecha is set it takes the place of the dialog: it gets the proposed date, and its
    // answer decides whether the ledger moves.
    if (PedirFecha) {
        ok = PedirFecha(fecha);
    } else {
        TkxPickDateForm dialogo(this);
        dialogo.setWindowTitle(QStringLiteral("Fecha"));
        dialogo.SetDate(fecha);
        ok = dialogo.Execute();
        if (ok) fecha = dialogo.Date();
    }
    if (!ok) return;
    TkxHourglass reloj;
    Extracto->IrAFecha(fecha);
    ActualizarAcciones();
    if (TkxDBGrid* g = Rejilla()) g->setFocus();
}

// ------------------------------------------------------------ the grid

TkxDBGrid* TqzPR030::Rejilla() const
{
    TkxGridPanel* panel = GridPanel();
    return panel ? panel->Grid() : nullptr;
}

void TqzPR030::EnlazarRejilla()
{
    TkxDBGrid* g = Rejilla();
    // The flag keeps a second showing from installing the key handler twice. It is raised only
    // once a grid is found, so a call made too early can be repeated.
    if (m_rejillaEnlazada || !g) return;
    m_rejillaEnlazada = true;
    // Qt marks keys of the numeric keypad with KeypadModifier; it is masked out so that the
    // keypad's Enter passes the test for no modifiers in TeclaRejilla.
    new TkxRejillaExtracto(g, [this](QKeyEvent* key) { return TeclaRejilla(key->key(), key->modifiers() & ~Qt::KeypadModifier); });
    g->OnDblClick = [this](TkxCustomDBGrid*) {
        Extracto->MostrarDocumento();
        ActualizarAcciones();
    };
}

// Answers true when the key has been dealt with here, and false for the keys it does not use.
bool TqzPR030::TeclaRejilla(int k, Qt::KeyboardModifiers mods)
{
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && mods == Qt::NoModifier) {
        Extracto->MostrarDocumento();
        ActualizarAcciones();
        return true;
    }
    if (k == Qt::Key_B && mods == Qt::ControlModifier) {
        actBuscar->trigger();
        return true;
    }
    if (k == Qt::Key_Plus || k == Qt::Key_Minus) {
        // Plus and minus are the moves of commands 9 and 8. Modifiers are not tested, so a plus
        // that needs Shift works like the keypad's.
        Navigate(k == Qt::Key_Plus ? 2 : 1);
        return true;
    }
    // A digit opens the date dialog but is not carried into it. Shift is tolerated, for layouts
    // that need it for digits; Ctrl and Alt are not.
    if (k >= Qt::Key_0 && k <= Qt::Key_9 && (mods & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
        IrAFecha();
        return true;
    }
    if (k == Qt::Key_Escape) {
        // A window opened on a caller's value closes on Escape; one opened on its own starts a new
        // selection instead.
        if (m_conValor) {
            close();
            return true;
        }
        // Reloads are not held back here, so the change runs Seleccion, which goes on to Cargar
        // with an empty product.
        Extracto->Cabecera()->FieldByName(QStringLiteral("Texto1"))->Clear();
        const TField* producto = Extracto->Cabecera()->FieldByName(QStringLiteral("Texto1"));
        // The editor comes from the design and is found by the field it shows; without one, the
        // focus stays where it is.
        for (TkxMaskDBEdit* edit : findChildren<TkxMaskDBEdit*>())
            if (edit->Field() == producto) edit->setFocus();
        return true;
    }
    return false;
}

// ------------------------------------------------------------ data

void TqzPR030::OpenData()
{
    // [product, warehouse, batch, expiry date] or a product code from a
    // caller; else the product of the last time in the user's warehouse.
    const Variant inicio = Link().InputValue;
    // Kept beyond this method because Escape in the grid depends on it.
    m_conValor = !inicio.IsEmpty();
    QString producto, almacen, lote;
    QDate caducidad;
    if (m_conValor) {
        // A single code is wrapped in a list, so A100 and [A100] read alike; missing places give
        // empty texts.
        const VariantList valores = inicio.IsArray() ? inicio.Elements() : VariantList{inicio};
        producto = valores.value(0).ToString().trimmed();
        almacen = valores.value(1).ToString().trimmed();
        lote = valores.value(2).ToString().trimmed();
        // Values that cannot be read are ignored (0: no expiry date).
        try {
            const Variant fecha = valores.value(3);
            if (fecha.Type() == TVarType::DateTime || fecha.Type() == TVarType::String) caducidad = fecha.ToDateTime().date();
        } catch (...) {
        }
    } else {
        producto = ReadUserString(kProductoPR030, QString());
    }
    // Also fills the warehouse for a caller that gave a product without one.
    if (almacen.isEmpty()) almacen = AlmacenFicha(Connection());
    // With the flag up, filling the header neither loads for each field nor runs Seleccion, so a
    // product given by a caller does not replace the remembered one. The one load follows below,
    // if there is a product.
    m_sinRecarga = true;
    Extracto->SetSeleccion(producto, almacen, lote, caducidad);
    m_sinRecarga = false;
    if (!producto.isEmpty()) Extracto->Cargar();
    UpdateCaption();
    ActualizarAcciones();
}

void TqzPR030::ReloadData()
{
    TkxHourglass reloj;
    Extracto->Cargar();
    ActualizarAcciones();
}

void TqzPR030::AfterShowModule()
{
    TkxMFDataRO::AfterShowModule();
    EnlazarRejilla();
    ActualizarAcciones();
}

bool TqzPR030::CloseQuery()
{
    // Refused while a page loads.
    if (Extracto->Cargando()) return false;
    return TkxMFDataRO::CloseQuery();
}

} // namespace stock
