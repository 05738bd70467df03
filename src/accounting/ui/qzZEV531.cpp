/*
 * Ties the statement object Extracto, which holds the account and its lines, to the window: menu
 * actions, grid keys and clicks become calls on it, and its hooks call back to open windows, ask
 * for text and refresh the screen. mfOnCreate creates that object before the hooks and menus that
 * use it, and the grid is tied in only once the window is shown. Ticking involves three parts,
 * namely Extracto, the panel in m_panel and the Punteo column, and SetPunteo is where they are
 * switched together.
 */
#include "accounting/ui/qzZEV531.h"

#include "accounting/dmZEVTemporal.h"
#include "accounting/pcExtracto.h"
#include "accounting/pcExtractoInforme.h"
#include "accounting/qmZEV.h"
#include "accounting/ui/qzZEV531Diseno.h"
#include "accounting/ui/qzZEV531P2.h"
#include "accounting/ui/qzZEV531Punteo.h"
#include "accounting/ui/qzZEV533.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxPickDate.h"
#include "framework/windows/kxRejillaExtracto.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOptionButton>

namespace accounting {

namespace {

const QString kPunteoZEV531 = QStringLiteral("Punteo");
const QString kFechaZEV531 = QStringLiteral("Fecha");
const QString kTexto1ZEV531 = QStringLiteral("Texto1");
// The side of the Punteo column's pictures.
constexpr int kLadoPunteoZEV531 = 12;

// Frees a window created here when it goes out of scope.
struct TLiberarZEV531 {
    TkxModuleForm* w;
    ~TLiberarZEV531() { FreeModule(w); }
};

} // namespace

TqzZEV531::TqzZEV531(QObject* caller, bool embedded) : TkxMFDataRO(caller, embedded) {}

TqzZEV531::~TqzZEV531() = default;

// Set in the constructor because mfOnCreate, which runs later, hands the flag to Extracto.
TqzZEV531D::TqzZEV531D(QObject* caller, bool embedded) : TqzZEV531(caller, embedded) { m_restringido = true; }

void TqzZEV531::mfOnCreate()
{
    TkxMFDataRO::mfOnCreate();
    SetTitle(QStringLiteral("Extracto"));
    Extracto = new TpcExtracto(this, Connection());
    Extracto->SetRestringido(m_restringido);
    TDataSet* cab = Extracto->Cabecera()->Query();
    // Added after the read-only mode was set: the account stays editable,
    // every other header field is read-only by itself.
    DataSets().Add(cab);
    TkxMemoryDataSet* vista = Extracto->Vista();
    if (vista->objectName().isEmpty()) vista->setObjectName(QStringLiteral("DSExtractoLin"));
    ExtraDataSets().Add(vista);
    SetDataSet(cab);
    SetCaptionFields(QStringLiteral("Texto1;Texto2"));

    // The account typed, or chosen in its finder (the field's lookup
    // window): the statement takes it, or puts the shown one back.
    TField* cuenta = cab->FieldByName(kTexto1ZEV531);
    // Clear and SetValue below change the same field and would come back into this handler. While
    // m_validando is set, such an inner call returns at once.
    cuenta->OnChange = [this](TField* f) {
        if (m_validando) return;
        m_validando = true;
        // Resets the flag on every way out, including the rethrow; otherwise later input in the
        // field would be ignored.
        struct TFin {
            bool& b;
            ~TFin() { b = false; }
        } fin{m_validando};
        bool tomada = false;
        try {
            tomada = Extracto->IntroducirCuenta(f->AsString());
        } catch (...) {
            // The field is put back before the exception goes on, so that it doesn't keep an
            // account the statement hasn't loaded.
            if (Extracto->Cuenta().isEmpty()) f->Clear();
            else f->SetValue(Extracto->Cuenta());
            throw;
        }
        // Example: 4300001 is loaded and 4309999 is typed but not taken, so the field returns to
        // 4300001. With no account loaded it is cleared instead.
        if (!tomada && f->AsString() != Extracto->Cuenta()) {
            if (Extracto->Cuenta().isEmpty()) f->Clear();
            else f->SetValue(Extracto->Cuenta());
        }
        UpdateCaption();
        ActualizarAcciones();
    };
    GetFieldAnnex(cab->FieldByName(QStringLiteral("Money4")))->OnEditButton = [this](TkxFieldAnnex*) { Extracto->AbrirCartera(); };

    BuildHooks();
    BuildMenus();
}

void TqzZEV531::BuildHooks()
{
    TpcExtracto& e = *Extracto;
    // codigo is written only after the finder closes with OK; on the false returns it keeps its
    // value. The result is read before liberar frees the window.
    e.BuscarSubcuenta = [](const QString& texto, QString& codigo) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV512C"));
        if (!w) return false;
        TLiberarZEV531 liberar{w};
        w->Link().SetMode(QStringLiteral("LOOKUP"));
        w->Link().InputValue = Variant(texto);
        if (w->ShowModuleModal() != mrOk) return false;
        codigo = w->Link().ResultValue.ToString();
        return true;
    };
    e.MostrarEstado = [](const QString& texto) {
        ModuleStatusBar().SetText(texto);
        // Lets the new text be painted during a long operation. It also delivers waiting user
        // input, so actions of this window can start in the middle of that operation; CloseQuery
        // therefore asks PuedeCerrar first.
        QApplication::processEvents();
    };
    e.MostrarInfo = [this](const QString& texto) { ShowInfoBar(texto); };
    e.AbrirModulo = [this](const QString& clase, const Variant& valor, bool modal) {
        TkxModuleForm* w = CreateModule(clase, this);
        if (!w) return;
        w->Link().InputValue = valor;
        w->Link().SetInputKind(QStringLiteral("PK"));
        // A non-modal window outlives this call and must not be freed here. Only the modal one is
        // freed, when liberar goes out of scope.
        if (!modal) {
            w->ShowModule();
            return;
        }
        TLiberarZEV531 liberar{w};
        w->ShowModuleModal();
    };
    e.PedirTexto = [](const QString& titulo, const QString& prompt, QString& valor) { return InputTextDialog(titulo, prompt, valor); };
    // The grid and the panel are both checked, since the view can change while the layout has no
    // grid or ticking is off.
    e.VistaCambiada = [this] {
        if (TkxDBGrid* g = Rejilla()) g->viewport()->update();
        if (m_panel) m_panel->Mostrar();
        ActualizarAcciones();
        UpdateCaption();
    };
}

void TqzZEV531::BuildMenus()
{
    // F3 and Ctrl+B belong to the statement's own menus; Alt+F6 to
    // "Documentos Vivos".
    actFind->setShortcut(QKeySequence());
    // Qt triggers no action when two active ones share a key in the same context, so the inherited
    // shortcuts are cleared before the new actions take those keys.
    actLinkedFiles->setShortcut(QKeySequence());
    actLinkedFiles->setVisible(false);

    QMenu* cuenta = AddMenu(QStringLiteral("&Cuenta"), QStringLiteral("mnuCuenta"));
    actFicha = AddAction(QStringLiteral("Ficha"), cuenta, 0, QStringLiteral("actFicha"), QString(), [this] { Extracto->AbrirFicha(); });
    AddMenuSeparator(cuenta);
    actCartera = AddAction(QStringLiteral("Cartera"), cuenta, 0, QStringLiteral("actCartera"), QStringLiteral("F7"),
                           [this] { Extracto->AbrirCartera(); });
    AddMenuSeparator(cuenta);
    actSaldosMensuales = AddAction(QStringLiteral("Saldos Mensuales"), cuenta, 0, QStringLiteral("actSaldosMensuales"),
                                   QStringLiteral("Ctrl+S"), [this] { Extracto->AbrirSaldosMensuales(); });

    QMenu* lineas = AddMenu(QStringLiteral("&Lineas"), QStringLiteral("mnuLineas"));
    actCargarMas = AddAction(QStringLiteral("Cargar más líneas"), lineas, 0, QStringLiteral("actCargarMas"), QStringLiteral("F9"),
                             [this] { CargarMas(); });
    AddMenuSeparator(lineas);
    actBuscar = AddAction(QStringLiteral("Buscar"), lineas, 0, QStringLiteral("actBuscar"), QStringLiteral("Ctrl+B"), [this] {
        if (TkxGridPanel* panel = GridPanel()) panel->Find();
    });
    actIrAFecha = AddAction(QStringLiteral("Ir a Fecha"), lineas, 0, QStringLiteral("actIrAFecha"), QStringLiteral("F3"), [this] { IrAFecha(); });
    AddMenuSeparator(lineas);
    actMostrarAsiento = AddAction(QStringLiteral("Mostrar Asiento"), lineas, 0, QStringLiteral("actMostrarAsiento"), QString(),
                                  [this] { Extracto->MostrarAsiento(); });
    AddMenuSeparator(lineas);
    actConciliar = AddAction(QStringLiteral("Conciliar"), lineas, 0, QStringLiteral("actConciliar"), QStringLiteral("F10"), [this] { Conciliar(); });

    QMenu* extracto = AddMenu(QStringLiteral("&Extracto"), QStringLiteral("mnuExtracto"));
    actImprimir = AddAction(QStringLiteral("Imprimir"), extracto, 0, QStringLiteral("actImprimir"), QStringLiteral("Ctrl+P"), [this] { Imprimir(); });
    actExportarExcel = AddAction(QStringLiteral("Exportar a Excel"), extracto, 0, QStringLiteral("actExportarExcel"), QString(),
                                 [this] { ExportarExcel(); });
    AddMenuSeparator(extracto);
    actDocumentosVivos = AddAction(QStringLiteral("Documentos Vivos"), extracto, 0, QStringLiteral("actDocumentosVivos"), QStringLiteral("Alt+F6"),
                                   [this] { DocumentosVivos(); });

    // A top-level entry without items: its button switches ticking.
    mnuPuntear = AddMenu(QStringLiteral("Puntear"), QStringLiteral("mnuPuntear"));
    // With no items to choose from, the click is taken from the menu's own action.
    connect(mnuPuntear->menuAction(), &QAction::triggered, this, [this] { Puntear(); });
    ActualizarAcciones();
}

void TqzZEV531::LoadUserSettings()
{
    // The window's own design, when the database has none.
    AsegurarDisenoZEV531(Connection(), ClassName(), Extracto->Cabecera()->Query(), Extracto->Vista());
    TkxMFDataRO::LoadUserSettings();
}

// ------------------------------------------------------------ actions

void TqzZEV531::ActualizarAcciones()
{
    // The base class can call in here through its overridden methods before BuildMenus has run,
    // when these pointers are still null.
    if (!Extracto || !actCargarMas) return;
    actCargarMas->setEnabled(Extracto->PuedeCargarMas());
    const bool abiertas = Extracto->Vista() && Extracto->Vista()->Active();
    for (QAction* a : {actImprimir, actExportarExcel, actDocumentosVivos}) a->setEnabled(abiertas);
}

void TqzZEV531::UpdateEditActions()
{
    TkxMFDataRO::UpdateEditActions();
    // Set after the base call, so that it overrides whatever state the base gave the action.
    if (actFind) actFind->setEnabled(true);
    ActualizarAcciones();
}

void TqzZEV531::ExecuteCommand(uint8_t kind)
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
    // Kinds 7 to 10 become the navigation steps 0 to 3; for example 8 gives 1, the step the minus
    // key uses in the grid.
    case 10: Navigate(kind - 7); return;
    default: TkxMFDataRO::ExecuteCommand(kind); return;
    }
}

void TqzZEV531::ActionExecute(QAction* action)
{
    // These actions are stopped here as well as in ExecuteCommand, because an action can arrive by
    // either route.
    if (action && (action == actNew || action == actSave || action == actDelete || action == actSaveAndClose)) return;
    TkxMFDataRO::ActionExecute(action);
}

void TqzZEV531::Navigate(int kind)
{
    if (!Extracto->Navegar(kind)) WarningBeep();
    ActualizarAcciones();
}

void TqzZEV531::Find()
{
    // Find in the grid searches its lines.
    QWidget* foco = focusWidget();
    TkxDBGrid* g = Rejilla();
    // The focus may be on a child widget inside the grid, hence the ancestor test. With the focus
    // elsewhere the command does nothing.
    if (g && foco && (foco == g || g->isAncestorOf(foco)))
        if (TkxGridPanel* panel = GridPanel()) panel->Find();
}

void TqzZEV531::CargarMas()
{
    if (!Extracto->PuedeCargarMas()) return;
    Extracto->CargarMas();
    ActualizarAcciones();
}

void TqzZEV531::IrAFecha()
{
    TkxMemoryDataSet* v = Extracto->Vista();
    QDate fecha;
    // The current line's date is the proposal. Without open lines the date stays invalid, and that
    // is what the dialog receives.
    if (v && v->Active() && !v->IsEmpty()) fecha = v->FieldByName(kFechaZEV531)->AsDateTime().date();
    bool ok = false;
    if (PedirFecha) {
        ok = PedirFecha(fecha);
    } else {
        TkxPickDateForm dialogo(this);
        dialogo.setWindowTitle(QStringLiteral("Fecha"));
        dialogo.SetDate(fecha);
        ok = dialogo.Execute();
        if (ok) fecha = dialogo.Date();
    }
    if (ok) Extracto->IrAFecha(fecha);
}

void TqzZEV531::Conciliar()
{
    TkxDBGrid* g = Rejilla();
    TkxMemoryDataSet* v = Extracto->Vista();
    QList<int> contadores;
    if (g && v && v->Active()) {
        // Reading the selected rows moves the view from bookmark to bookmark, so the record number
        // is kept and restored after the loop. A bookmark that can't be reached is left out of the
        // list.
        const int actual = v->RecNo();
        TBookmarkList& seleccion = g->SelectedRows();
        for (int i = 0; i < seleccion.Count(); ++i)
            if (seleccion.GotoBookmark(seleccion.Item(i))) contadores << v->FieldByName(QStringLiteral("Contador"))->AsInteger();
        v->SetRecNo(actual);
    }
    // Also called with an empty list when nothing is selected; that case is left to
    // ConciliarSeleccion. The grid selection is cleared afterwards, so a second F10 doesn't send
    // the same rows again.
    Extracto->ConciliarSeleccion(contadores);
    if (g) g->SelectedRows().Clear();
    if (m_panel) m_panel->Mostrar();
}

void TqzZEV531::Imprimir() { Informe(kExtractoSalidaImpresora); }

void TqzZEV531::ExportarExcel() { Informe(kExtractoSalidaExcel); }

void TqzZEV531::Informe(int salida)
{
    TkxDBGrid* g = Rejilla();
    TkxMemoryDataSet* v = Extracto->Vista();
    if (!g || !v || !v->Active()) return;
    // The grid keeps its place and stays still while the report walks it.
    const int posicion = v->RecNo();
    const QString periodo = PeriodoPropuestoExtracto(v);
    g->setUpdatesEnabled(false);
    struct TVolver {
        TkxDBGrid* g;
        TkxMemoryDataSet* v;
        int posicion;
        ~TVolver()
        {
            // The old place is restored only if it still exists: position 40 is skipped when 25
            // rows remain. Painting is switched on again in either case, also after an exception.
            if (posicion > 0 && posicion <= v->RecordCount()) v->SetRecNo(posicion);
            g->setUpdatesEnabled(true);
        }
    } volver{g, v, posicion};
    TqzZEV531P2::Ejecutar(this, g, windowTitle(), periodo, salida);
}

void TqzZEV531::DocumentosVivos()
{
    TkxMemoryDataSet* lineas = Extracto->Lineas();
    if (!lineas || !lineas->Active()) return;
    TqzZEV533::Mostrar(this, Extracto->Cuentas(), lineas);
}

// ------------------------------------------------------------ ticking

void TqzZEV531::Puntear() { SetPunteo(!Extracto->Punteo()); }

void TqzZEV531::SetPunteo(bool on)
{
    if (!on) {
        if (Extracto->Punteo()) Extracto->SetPunteo(false);
        // Closing the panel calls PanelCerrado through AlCerrar, which would call SetPunteo(false)
        // once more. m_cerrandoPanel breaks that circle, both here and in PanelCerrado.
        if (m_panel && !m_cerrandoPanel) {
            m_cerrandoPanel = true;
            struct TFin {
                bool& b;
                ~TFin() { b = false; }
            } fin{m_cerrandoPanel};
            m_panel->close();
        }
        m_panel = nullptr;
        if (TkxDBGrid* g = Rejilla()) g->viewport()->update();
        return;
    }
    // Refused in restricted mode without the right, before anything shows.
    Extracto->SetPunteo(true);
    if (!m_panel) {
        m_panel = dynamic_cast<TqzZEV531Punteo*>(CreateModule(QStringLiteral("TqzZEV531Punteo"), this));
        if (!m_panel) return;
        m_panel->Extracto = Extracto;
        // The callback belongs to the panel, which may still exist when this window is gone. The
        // QPointer is then null and the call does nothing.
        m_panel->AlCerrar = [ventana = QPointer<TqzZEV531>(this)] {
            if (ventana) ventana->PanelCerrado();
        };
        m_panel->ShowModule();
    }
    m_panel->Mostrar();
    // The column is added when missing and stays after ticking ends; PintarCelda then shows only
    // the marks in it.
    ColumnaPunteo(true);
    if (TkxDBGrid* g = Rejilla()) g->viewport()->update();
}

void TqzZEV531::PanelCerrado()
{
    // When the user closes the panel, the pointer is dropped first, so that SetPunteo(false)
    // switches ticking off without closing the panel again.
    m_panel = nullptr;
    if (m_cerrandoPanel) return;
    SetPunteo(false);
}

void TqzZEV531::PuntearLinea()
{
    TkxMemoryDataSet* v = Extracto->Vista();
    if (!v || !v->Active() || v->IsEmpty()) return;
    Extracto->PuntearLinea();
    if (m_panel) m_panel->Mostrar();
    if (TkxDBGrid* g = Rejilla()) g->viewport()->update();
}

TColumn* TqzZEV531::ColumnaPunteo(bool crear)
{
    TkxDBGrid* g = Rejilla();
    if (!g) return nullptr;
    TDBGridColumns& columnas = g->Columns();
    // The name is compared without regard to case, and an existing column is returned as it is, so
    // repeated calls with crear don't add a second one.
    for (int i = 0; i < columnas.Count(); ++i)
        if (columnas.Item(i)->FieldName().compare(kPunteoZEV531, Qt::CaseInsensitive) == 0) return columnas.Item(i);
    if (!crear) return nullptr;
    TColumn* c = columnas.Add();
    c->SetFieldName(kPunteoZEV531);
    c->Title().SetAlignment(Qt::AlignHCenter);
    return c;
}

// ------------------------------------------------------------ the grid

TkxDBGrid* TqzZEV531::Rejilla() const
{
    TkxGridPanel* panel = GridPanel();
    return panel ? panel->Grid() : nullptr;
}

void TqzZEV531::EnlazarRejilla()
{
    TkxDBGrid* g = Rejilla();
    // The flag keeps a second call from installing the key handler twice. It is set only once a
    // grid is found, so a call made without one can be repeated later.
    if (m_rejillaEnlazada || !g) return;
    m_rejillaEnlazada = true;
    new TkxRejillaExtracto(g, [this](QKeyEvent* key) { return TeclaRejilla(key); });
    // With the grid's own text drawing off, PintarCelda is responsible for all columns and passes
    // the ordinary ones back to DrawColumnText.
    g->DefaultCellText = false;
    g->OnDrawColumnText = [this](QPainter* p, const QRect& r, int col, TColumn* c) { PintarCelda(p, r, col, c); };
    g->OnCellClick = [this](TColumn* c) {
        if (c && Extracto->Punteo() && c->FieldName().compare(kPunteoZEV531, Qt::CaseInsensitive) == 0) PuntearLinea();
    };
    g->OnDblClick = [this](TkxCustomDBGrid*) { DobleClic(); };
    if (TColumn* c = ColumnaPunteo(false)) c->Title().SetAlignment(Qt::AlignHCenter);
}

void TqzZEV531::PintarCelda(QPainter* p, const QRect& r, int col, TColumn* column)
{
    TkxDBGrid* g = Rejilla();
    if (!g) return;
    if (!column || column->FieldName().compare(kPunteoZEV531, Qt::CaseInsensitive) != 0) {
        g->DrawColumnText(p, r, col, column);
        return;
    }
    // The cell is cleared and a 12-pixel picture centred in it, after the
    // values of the row drawn.
    TDataSet* ds = g->DataSet();
    const int fila = g->rowAt(r.center().y());
    if (!ds || !ds->Active() || fila < 0 || fila >= ds->RecordCount()) return;
    const int activa = ds->ActiveRecordIndex();
    // Drawing a row other than the active one needs its values, so the dataset is moved there for
    // a moment. With record 3 active and row 5 being drawn, it peeks at 5, reads both flags and
    // peeks back. The value -2 means that no move was made.
    const int antes = fila != activa ? ds->PeekRecord(fila) : -2;
    const bool punteada = ds->FieldByName(kPunteoZEV531)->AsInteger() > 0;
    const bool conFecha = !ds->FieldByName(kFechaZEV531)->IsNull();
    if (antes != -2) ds->PeekRecord(antes);
    // Half of the spare room goes on each side: in a cell 40 wide starting at 100, the picture
    // starts at 100 + (40 - 12) / 2 = 114.
    const QRect caja(r.left() + (r.width() - kLadoPunteoZEV531) / 2, r.top() + (r.height() - kLadoPunteoZEV531) / 2,
                     kLadoPunteoZEV531, kLadoPunteoZEV531);
    QStyleOptionButton o;
    o.rect = caja;
    o.palette = g->palette();
    o.state = QStyle::State_Enabled | (punteada ? QStyle::State_On : QStyle::State_Off);
    // While ticking is on, each row with a date gets a box, ticked or empty; rows without a date
    // get none. With ticking off, only ticked rows show something.
    if (Extracto->Punteo()) {
        if (conFecha) g->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, p, g);
    } else if (punteada) {
        // The check mark alone.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(g->palette().color(QPalette::Text), 2));
        p->drawPolyline(QPolygonF({QPointF(caja.left() + 1.5, caja.top() + 6.5), QPointF(caja.left() + 4.5, caja.bottom() - 1.5),
                                   QPointF(caja.right() - 1, caja.top() + 1.5)}));
        p->restore();
    }
}

bool TqzZEV531::TeclaRejilla(QKeyEvent* key)
{
    const int k = key->key();
    // The keypad flag is removed so that Enter, digits and signs from the keypad match the same
    // tests as those of the main keyboard.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && mods == Qt::NoModifier) {
        Extracto->MostrarAsiento();
        return true;
    }
    if (k == Qt::Key_B && mods == Qt::ControlModifier) {
        actBuscar->trigger();
        return true;
    }
    if (k == Qt::Key_Space && mods == Qt::NoModifier) {
        // Outside ticking the key is reported as not handled. During ticking the view moves on
        // after the tick, so pressing Space repeatedly ticks successive lines.
        if (!Extracto->Punteo()) return false;
        PuntearLinea();
        Extracto->Vista()->Next();
        return true;
    }
    if (k == Qt::Key_Plus || k == Qt::Key_Minus) {
        // The same step numbers that ExecuteCommand derives: 2 from kind 9 and 1 from kind 8.
        // Modifiers aren't looked at for these keys.
        Navigate(k == Qt::Key_Plus ? 2 : 1);
        return true;
    }
    // A digit only opens the date dialog; the digit itself isn't passed on. Shift is accepted, but
    // with Ctrl or Alt the key is left alone.
    if (k >= Qt::Key_0 && k <= Qt::Key_9 && (mods & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
        IrAFecha();
        return true;
    }
    if (k == Qt::Key_Escape) {
        Escape();
        return true;
    }
    return false;
}

void TqzZEV531::Escape()
{
    // A window opened without a start value stays open: the account is emptied and the focus goes
    // back to its field, ready for another one.
    if (m_conValor) {
        close();
        return;
    }
    Extracto->IntroducirCuenta(QString());
    EnfocarCuenta();
}

void TqzZEV531::EnfocarCuenta()
{
    const TField* cuenta = Extracto->Cabecera()->Query()->FieldByName(kTexto1ZEV531);
    // The edit is recognised by the field it is bound to, which doesn't depend on the names used
    // in the layout. If none is bound to it, the focus stays where it is.
    for (TkxMaskDBEdit* edit : findChildren<TkxMaskDBEdit*>())
        if (edit->Field() == cuenta) {
            edit->setFocus();
            return;
        }
}

void TqzZEV531::DobleClic()
{
    TkxDBGrid* g = Rejilla();
    TkxMemoryDataSet* v = Extracto->Vista();
    if (!g || !v || !v->Active() || v->IsEmpty()) return;
    const TField* campo = g->GetSelectedField();
    // Single clicks already tick in this column, so a double click there must not open the entry
    // as well.
    if (Extracto->Punteo() && campo && campo->FieldName().compare(kPunteoZEV531, Qt::CaseInsensitive) == 0) return;
    // A line without a date is treated as a marker. A double click on it loads more lines while F9
    // is enabled; once it is disabled, the click falls through to MostrarAsiento.
    const bool marcador = v->FieldByName(kFechaZEV531)->IsNull();
    if (marcador && actCargarMas->isEnabled()) {
        CargarMas();
        return;
    }
    Extracto->MostrarAsiento();
}

// ------------------------------------------------------------ data

void TqzZEV531::OpenData()
{
    const Variant inicio = Link().InputValue;
    // Set before the account is checked, so Escape closes the window even when the given account
    // turns out not to exist.
    m_conValor = !inicio.IsEmpty();
    if (!m_conValor) return;
    const VariantList valores = inicio.IsArray() ? inicio.Elements() : VariantList{inicio};
    const QString cuenta = valores.value(0).ToString().trimmed();
    if (cuenta.isEmpty()) return;
    // An account missing from the chart is not shown.
    QString titulo;
    if (!TNURExisteCuenta(this, Connection()).Existe(cuenta, titulo)) return;
    Extracto->IntroducirCuenta(cuenta);
    ActualizarAcciones();
    if (valores.size() < 4) return;
    const int ejercicio = valores[1].ToInt(), numero = valores[2].ToInt(), linea = valores[3].ToInt();
    // A negative number ends the search for the line but leaves the account on screen, as does a
    // line that IrALinea doesn't find.
    if (ejercicio < 0 || numero < 0 || linea < 0) return;
    if (!Extracto->IrALinea(ejercicio, numero, linea)) return;
    if (TkxDBGrid* g = Rejilla()) {
        g->setFocus();
        if (TField* f = Extracto->Vista()->FindField(kFechaZEV531)) g->SetSelectedField(f);
    }
}

void TqzZEV531::ReloadData()
{
    Extracto->Cargar();
    if (m_panel) m_panel->Mostrar();
    ActualizarAcciones();
}

void TqzZEV531::DataChanged()
{
    TkxMFDataRO::DataChanged();
    ActualizarAcciones();
}

void TqzZEV531::AfterShowModule()
{
    TkxMFDataRO::AfterShowModule();
    // Done after the base call and not in mfOnCreate, because the grid comes from the layout and
    // may not exist that early.
    EnlazarRejilla();
    ActualizarAcciones();
}

bool TqzZEV531::CloseQuery()
{
    // Refused while a page loads; with ticking on it is switched off first.
    if (!Extracto->PuedeCerrar()) return false;
    // The panel is closed before the base class is asked. If the base then refuses to close, the
    // window stays open with ticking off.
    if (m_panel) SetPunteo(false);
    return TkxMFDataRO::CloseQuery();
}

} // namespace accounting
