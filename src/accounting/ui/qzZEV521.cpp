/*
 * Shows one journal entry with its lines and connects the user's actions to the editing component,
 * Edicion. Edicion holds the data sets and does the accounting work; when it needs the window, for
 * a focus, a dialog or a save, it calls the hooks set in BuildHooks. Grid and key events go the
 * other way, from the window to Edicion. The entry's key, year and number with an optional line,
 * drives opening, finding, linked files and copying. Edicion must exist before the hooks, the
 * menus and the data are set up.
 */
#include "accounting/ui/qzZEV521.h"

#include "accounting/dmZEVAsientos.h"
#include "accounting/qzAsientosEdicion.h"
#include "accounting/ui/qzCA642.h"
#include "accounting/ui/qzZEV520.h"
#include "accounting/ui/qzZEV521D.h"
#include "accounting/ui/qzZEV521Diseno.h"
#include "accounting/ui/qzZEV521E.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace accounting {

namespace {

const QString kEjercicioZEV521 = QStringLiteral("Ejercicio");
const QString kNumeroZEV521 = QStringLiteral("Numero");
const QString kLineaZEV521 = QStringLiteral("Linea");

// Frees a window created here when it goes out of scope.
struct TLiberarZEV521 {
    TkxModuleForm* w;
    ~TLiberarZEV521() { FreeModule(w); }
};

// A finder shown modally in "LOOKUP" mode with a start text: true and the
// code chosen on OK.
bool ElegirZEV521(const QString& clase, const QString& texto, QString& codigo)
{
    // The window is opened modally, and its result is read before the guard frees it at the end of
    // the function. On a cancel codigo keeps the value it had.
    TkxModuleForm* w = CreateModule(clase);
    if (!w) return false;
    TLiberarZEV521 liberar{w};
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().InputValue = Variant(texto);
    if (w->ShowModuleModal() != mrOk) return false;
    codigo = w->Link().ResultValue.ToString();
    return true;
}

// True while a record is being changed or added; a new entry not yet saved counts as present
// through this test.
bool EditandoZEV521(const TkxDataComponent* dc)
{
    return dc->GetState() == TDataSetState::Edit || dc->GetState() == TDataSetState::Insert;
}

} // namespace

TqzZEV521::TqzZEV521(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

TqzZEV521::~TqzZEV521() = default;

QString TqzZEV521::CarpetaVinculos(int ejercicio, int numero)
{
    // Year 2024 and number 15 give ZEVAsientos\2024\0000015. The number is padded with zeros to
    // seven digits; a longer one is written in full.
    return QStringLiteral("ZEVAsientos\\%1\\%2").arg(ejercicio).arg(numero, 7, 10, QChar(u'0'));
}

void TqzZEV521::mfOnCreate()
{
    SetTitle(QStringLiteral("Asiento"));
    RememberPosition = 1;
    // Comes first because everything below takes its data sets or fields from it.
    Edicion = new TpcEdicionAsientos(this, Connection());
    TdcZEVAsientosCab* cab = Edicion->Cabecera();
    TdcZEVAsientosLin* lin = Edicion->Lineas();
    DataSets().Add(cab->Query());
    DataSets().Add(lin->Query());
    TkxMemoryDataSet* variables = Edicion->Variables();
    // A name that is already set is kept, and only an unnamed set gets this one.
    if (variables->objectName().isEmpty()) variables->setObjectName(QStringLiteral("Variables"));
    ExtraDataSets().Add(variables);
    SetDataSet(cab->Query());
    SetCaptionFields(QStringLiteral("Ejercicio;Numero;Estado"));

    // The number's button runs the find.
    TkxFieldAnnex* numero = GetFieldAnnex(cab->FieldByName(kNumeroZEV521));
    // With the lookup module cleared, the button is left to the handler below, which opens the
    // entry found in this window.
    numero->LookupModule.clear();
    numero->OnEditButton = [this](TkxFieldAnnex*) { Find(); };

    BuildHooks();
    BuildMenus();
}

void TqzZEV521::BuildHooks()
{
    TpcEdicionAsientos& e = *Edicion;
    // Finds the editor by the field it is bound to, at each call, so no pointer is kept to a
    // widget that the layout might replace. Returns null if the design doesn't show the number.
    const auto editNumero = [this]() -> QWidget* {
        const TField* numero = Edicion->Cabecera()->FieldByName(kNumeroZEV521);
        for (TkxMaskDBEdit* edit : findChildren<TkxMaskDBEdit*>())
            if (edit->Field() == numero) return edit;
        return nullptr;
    };
    e.FocoEnNumero = [this, editNumero] {
        QWidget* edit = editNumero();
        QWidget* foco = focusWidget();
        // The focus may sit on a widget inside the editor, so a focused descendant counts as well.
        return edit && foco && (foco == edit || edit->isAncestorOf(foco));
    };
    e.EnfocarNumero = [editNumero] {
        if (QWidget* edit = editNumero()) edit->setFocus();
    };
    e.MostrarInfo = [this](const QString& texto) { ShowInfoBar(texto); };
    e.GuardarVentana = [this] { SaveData(); };
    // Uses the sub-account finder, which accepts only sub-accounts, so a group code never comes
    // back from here.
    e.BuscarSubcuenta = [](const QString& texto, QString& codigo) { return ElegirZEV521(QStringLiteral("TqzZEV512C"), texto, codigo); };
    e.BuscarCentro = [](const QString& texto, QString& codigo) { return ElegirZEV521(QStringLiteral("TqzZEV582"), texto, codigo); };
    e.PedirTexto = [this](const QString& titulo, const QString& prompt, QString& valor) {
        bool ok = false;
        const QString texto = QInputDialog::getText(this, titulo, prompt, QLineEdit::Normal, valor, &ok);
        // The caller's value changes only on OK; a cancel returns false and leaves it alone.
        if (ok) valor = texto;
        return ok;
    };
    // Opens a window that stays beside this one, so unlike the modal hooks nothing here frees it.
    e.AbrirModulo = [this](const QString& clase, const Variant& inicio) {
        TkxModuleForm* w = CreateModule(clase, this);
        if (!w) return;
        w->Link().InputValue = inicio;
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
    };
    // The bills of the account, with the document, amount and date of a new
    // bill.
    e.AbrirCartera = [this](const TCarteraCuenta& c) {
        auto* w = dynamic_cast<TqzZEV521E*>(CreateModule(QStringLiteral("TqzZEV521E"), this));
        if (!w) return;
        // Declared after the null test and before the modal call, so the window is freed however
        // that call ends.
        TLiberarZEV521 liberar{w};
        w->MostrarParaCuenta(c.Cuenta, c.Documento, c.Importe, c.Fecha);
    };
    // A bill selection: the entry, the line's model and the account (the
    // start value, whose pending bills it lists).
    e.SeleccionarEfectos = [this](const TSeleccionEfectos& s) {
        // The class name comes from the selection, so the cast checks that the window is of the
        // expected type before its fields are filled; a null result is reported as a cancel.
        auto* w = dynamic_cast<TqzCA642*>(CreateModule(s.Clase, this));
        if (!w) return false;
        TLiberarZEV521 liberar{w};
        // These fields and the link are filled before the window is shown, as it works from them
        // while it is open.
        w->AsientoEjercicio = s.Ejercicio;
        w->AsientoNumero = s.Numero;
        w->Modelo = s.Modelo;
        w->Link().InputValue = Variant(s.Cuenta);
        w->Link().SetInputKind(QStringLiteral("PK"));
        return w->ShowModuleModal() == mrOk;
    };
    // Repaints the cells without reloading the lines. Like the next two hooks it does nothing
    // while there is no grid.
    e.RepintarRejilla = [this] {
        if (TkxDBGrid* g = Rejilla()) g->viewport()->update();
    };
    e.EnfocarColumna = [this](const QString& campo) {
        TkxDBGrid* g = Rejilla();
        if (!g) return;
        g->setFocus();
        // The grid has the focus by now; a field name that the lines don't have leaves the
        // selected column as it was.
        if (TField* f = Edicion->Lineas()->FindField(campo)) g->SetSelectedField(f);
    };
    e.SiguienteColumna = [this] {
        if (TkxDBGrid* g = Rejilla()) g->TabToNextColumn();
    };
}

void TqzZEV521::BuildMenus()
{
    // The framework's find stays on, without the shortcut the entry's own
    // "Buscar..." takes; "Guardar y Cerrar" gives F4 away, and the linked
    // files move to "&Asiento".
    actSaveAndClose->setShortcut(QKeySequence());
    // Ctrl+B goes to actBuscar below, and two actions on one shortcut would make the key
    // ambiguous.
    actFind->setShortcut(QKeySequence());
    actLinkedFiles->setShortcut(QKeySequence());
    // Hidden because actArchivosVinculados opens the same files from the "&Asiento" menu.
    actLinkedFiles->setVisible(false);

    QMenu* cartera = AddMenu(QStringLiteral("Cartera"), QStringLiteral("mnuCartera"));
    // Both items start a new line and then pick bills, in contrast to "Cancelar Efecto ...", which
    // works on the line being inserted.
    actCancelarCobros = AddAction(QStringLiteral("Cancelar Cobros Pendientes..."), cartera, 0, QStringLiteral("actCancelarCobros"),
                                  QString(), [this] { CancelarCobrosPendientes(); });
    actCancelarPagos = AddAction(QStringLiteral("Cancelar Pagos Pendientes..."), cartera, 0, QStringLiteral("actCancelarPagos"),
                                 QString(), [this] { CancelarPagosPendientes(); });

    QMenu* cuenta = AddMenu(QStringLiteral("&Cuenta"), QStringLiteral("mnuCuenta"));
    actFicha = AddAction(QStringLiteral("Ficha"), cuenta, 0, QStringLiteral("actFicha"), QString(), [this] { Edicion->AbrirFichaCuenta(); });
    actExtracto = AddAction(QStringLiteral("Extracto"), cuenta, 0, QStringLiteral("actExtracto"), QStringLiteral("F3"),
                            [this] { Edicion->AbrirExtracto(); });
    actCartera = AddAction(QStringLiteral("Cartera"), cuenta, 0, QStringLiteral("actCartera"), QStringLiteral("F7"),
                           [this] { Edicion->AbrirCarteraCuenta(); });

    // Kept in a member because EnlazarRejilla adds the grid's own items to it later, when the grid
    // exists.
    m_mnuLineas = AddMenu(QStringLiteral("&Líneas"), QStringLiteral("mnuLineas"));
    actInsertarLinea = AddAction(QStringLiteral("Insertar Linea..."), m_mnuLineas, 0, QStringLiteral("actInsertarLinea"),
                                 QStringLiteral("Ctrl+Insert"), [this] { Edicion->InsertarLinea(); });
    actVerRegistroFactura = AddAction(QStringLiteral("Ver Registro Factura"), m_mnuLineas, 0, QStringLiteral("actVerRegistroFactura"),
                                      QString(), [this] { Edicion->VerRegistroFactura(); });
    // Passes 0, while the two "Cartera" items pass 1 for collections and 2 for payments.
    actCancelarEfecto = AddAction(QStringLiteral("Cancelar Efecto ..."), m_mnuLineas, 0, QStringLiteral("actCancelarEfecto"), QString(),
                                  [this] { Edicion->CancelarEfectos(0); });

    QMenu* asiento = AddMenu(QStringLiteral("&Asiento"), QStringLiteral("mnuAsiento"));
    actNuevoAsiento = AddAction(QStringLiteral("Nuevo Asiento"), asiento, 0, QStringLiteral("actNuevoAsiento"), QStringLiteral("F6"),
                                [this] { AppendMainRecord(); });
    actBuscar = AddAction(QStringLiteral("Buscar..."), asiento, 0, QStringLiteral("actBuscar"), QStringLiteral("Ctrl+B"), [this] { Find(); });
    AddMenuSeparator(asiento);
    // Takes F4, which was removed from "Guardar y Cerrar" at the top of this method.
    actPasarAlDiarioYNuevo = AddAction(QStringLiteral("Pasar al Diario y Nuevo Asiento"), asiento, 0,
                                       QStringLiteral("actPasarAlDiarioYNuevo"), QStringLiteral("F4"), [this] { PasarAlDiarioYNuevo(); });
    actPasarAlDiario = AddAction(QStringLiteral("Pasar al Diario"), asiento, 0, QStringLiteral("actPasarAlDiario"), QStringLiteral("Alt+F4"),
                                 [this] { PasarAlDiario(); });
    actPasarAlBorrador = AddAction(QStringLiteral("Pasar al Borrador"), asiento, 0, QStringLiteral("actPasarAlBorrador"),
                                   QStringLiteral("Alt+F9"), [this] { PasarAlBorrador(); });
    AddMenuSeparator(asiento);
    actDuplicar = AddAction(QStringLiteral("Duplicar..."), asiento, 0, QStringLiteral("actDuplicar"), QStringLiteral("Ctrl+D"),
                            [this] { Duplicar(); });
    AddMenuSeparator(asiento);
    actArchivosVinculados = AddAction(QStringLiteral("Archivos Vinculados"), asiento, 0, QStringLiteral("actArchivosVinculados"),
                                      QStringLiteral("Alt+F6"), [this] { ExploreLinkedFiles(); });
    AddMenuSeparator(asiento);
    actAbrirDocumentoOrigen = AddAction(QStringLiteral("Abrir Documento Origen"), asiento, 0, QStringLiteral("actAbrirDocumentoOrigen"),
                                        QString(), [this] { Edicion->AbrirDocumentoOrigen(); });
}

void TqzZEV521::LoadUserSettings()
{
    // The window's own design, when the database has none.
    AsegurarDisenoZEV521(Connection(), Edicion->Cabecera()->Query(), Edicion->Lineas()->Query(), Edicion->Variables());
    // Runs after the design is ensured, so that the base class can find it when it loads the
    // settings.
    TkxMFData::LoadUserSettings();
}

// ------------------------------------------------------------ the grid

TkxDBGrid* TqzZEV521::Rejilla() const
{
    // Null as long as there is no grid panel, so each caller tests the result.
    TkxGridPanel* panel = GridPanel();
    return panel ? panel->Grid() : nullptr;
}

// Binds the grid once. The flag is set only when a grid is found, so a call that comes too early
// does no harm and a later one can still bind it. A second binding would add the menu items and
// event filters again.
void TqzZEV521::EnlazarRejilla()
{
    TkxDBGrid* g = Rejilla();
    if (m_rejillaEnlazada || !g) return;
    m_rejillaEnlazada = true;
    // The grid's own menu items without sub-items join "&Líneas".
    if (TkxGridPanel* panel = GridPanel(); panel && panel->GridMenu()) {
        AddMenuSeparator(m_mnuLineas);
        for (QAction* a : panel->GridMenu()->actions())
            if (!a->isSeparator() && !a->menu()) m_mnuLineas->addAction(a);
    }
    // Turns a column into its position in the grid: the third column gives 2, and a null or
    // unknown column gives -1.
    const auto indice = [g](TColumn* column) {
        for (int i = 0; i < g->Columns().Count(); ++i)
            if (g->Columns().Item(i) == column) return i;
        return -1;
    };
    g->OnColExit = [this, indice](TColumn* column) { Edicion->ColumnaSaliendo(indice(column)); };
    g->OnColEnter = [this, indice, g](TColumn* column) {
        // A true result means that the column is to be skipped. The step is put off to the next
        // turn of the event loop, because moving on from inside the enter event would change the
        // column while the grid is still changing it. With the grid as context, the call is
        // dropped if the grid is destroyed first.
        if (Edicion->ColumnaEntrando(indice(column), column ? column->FieldName() : QString()))
            QTimer::singleShot(0, g, [g] { g->TabToNextColumn(); });
    };
    g->installEventFilter(this);
    // Keys go to the widget that has the focus, often an editor inside the grid, so the filter
    // must sit on the children too.
    for (QWidget* child : g->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool TqzZEV521::eventFilter(QObject* watched, QEvent* event)
{
    TkxDBGrid* g = Rejilla();
    if (g && watched == g && event->type() == QEvent::ChildAdded) {
        // Widgets that the grid creates later, such as a cell editor, get the filter at that
        // moment; otherwise their keys would pass unseen.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) child->installEventFilter(this);
    }
    if (g && event->type() == QEvent::KeyPress && (watched == g || g->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
        auto* key = static_cast<QKeyEvent*>(event);
        TField* campo = g->GetSelectedField();
        const QString nombre = campo ? campo->FieldName() : QString();
        // Only a key that yields exactly one character is offered. If TeclaSigno takes it, true
        // stops the event here and the character never reaches the cell.
        if (nombre == QLatin1String("Signo") && key->text().size() == 1 && Edicion->TeclaSigno(key->text().at(0))) return true;
        if (nombre == QLatin1String("Cuenta") && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // While the cell is being edited, the typed text may not be in the field yet, so it is
            // read from the editor; otherwise the stored value is used.
            const QString texto = g->EditorMode() ? g->CurrentEditText() : (campo ? campo->AsString() : QString());
            // The key is not consumed: after Edicion has seen the text, Enter goes on to the base
            // class and the grid.
            Edicion->IntroEnCuenta(texto);
        }
    }
    return TkxMFData::eventFilter(watched, event);
}

// ------------------------------------------------------------ data

Variant TqzZEV521::ClaveAsiento() const
{
    // A set without rows normally means no entry, but during an insert it can still have field
    // values, so that case is let through. Callers take an empty Variant as "no entry".
    TdcZEVAsientosCab* cab = Edicion->Cabecera();
    if (!cab->GetActive() || (cab->IsEmpty() && !EditandoZEV521(cab))) return Variant();
    return VarArrayOf({cab->FieldByName(kEjercicioZEV521)->Value(), cab->FieldByName(kNumeroZEV521)->Value()});
}

// State 0 is the draft. False means either an entry in the journal or no entry at all;
// ActualizarAcciones tells the two apart with ClaveAsiento.
bool TqzZEV521::EsBorrador() const
{
    TdcZEVAsientosCab* cab = Edicion->Cabecera();
    if (!cab->GetActive() || (cab->IsEmpty() && !EditandoZEV521(cab))) return false;
    return cab->FieldByName(QStringLiteral("Estado"))->AsInteger() == 0;
}

void TqzZEV521::IrALinea(const Variant& linea)
{
    TdcZEVAsientosLin* lin = Edicion->Lineas();
    if (linea.IsEmpty() || !lin->GetActive()) return;
    for (lin->First(); !lin->Eof(); lin->Next())
        if (lin->FieldByName(kLineaZEV521)->AsInteger() == linea.ToInt()) break;
    if (lin->Eof()) lin->First();
    if (Edicion->EnfocarColumna) Edicion->EnfocarColumna(QStringLiteral("Cuenta"));
}

void TqzZEV521::OpenData()
{
    const Variant inicio = Link().InputValue;
    // A key passed by the caller wins over the entry remembered from the last time.
    const VariantList clave = inicio.IsEmpty() ? StoredPosition.Elements() : inicio.Elements();
    // Both year and number must be present; an incomplete key takes the else branch and leaves the
    // choice of entry to Edicion.
    if (clave.size() >= 2 && !clave[0].IsEmpty() && !clave[1].IsEmpty()) Edicion->AbrirAsiento(clave[0].ToInt(), clave[1].ToInt());
    else Edicion->AbrirAsiento(Variant());
    if (!inicio.IsEmpty() && clave.size() >= 3) IrALinea(clave[2]);
    ActualizarAcciones();
}

void TqzZEV521::DataReloaded()
{
    Edicion->Refrescar();
    ActualizarAcciones();
}

void TqzZEV521::DataChanged()
{
    TkxMFData::DataChanged();
    ActualizarAcciones();
}

void TqzZEV521::StateChanged()
{
    TkxMFData::StateChanged();
    ActualizarAcciones();
}

void TqzZEV521::Navigate(int kind)
{
    // The lines are reloaded only when the header has really moved; at either end the user hears a
    // beep and the lines stay.
    if (Edicion->Cabecera()->Navigate(kind)) Edicion->RecargarLineas();
    else WarningBeep();
    ActualizarAcciones();
}

void TqzZEV521::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    // Set after the base call, which would otherwise have the last word on these two actions.
    if (actFind) actFind->setEnabled(true);
    if (actGoTo) actGoTo->setEnabled(false);
    ActualizarAcciones();
}

// Brings the actions in line with the current entry. It is called after each change of data, state
// or position, so it must stay cheap and have no effect on the data.
void TqzZEV521::ActualizarAcciones()
{
    // The framework may ask for an update before the component or the menus exist.
    if (!Edicion || !actPasarAlDiario) return;
    const bool borrador = EsBorrador();
    // Neither flag is true without an entry, so both groups of actions are then off.
    const bool diario = ClaveAsiento().IsEmpty() ? false : !borrador;
    for (QAction* a : {actInsertarLinea, actPasarAlDiario, actPasarAlDiarioYNuevo, actVerRegistroFactura}) a->setEnabled(borrador);
    // Going back to the draft needs an entry in the journal and also a user with access to the
    // restricted area.
    actPasarAlBorrador->setEnabled(diario && Session().UserRestrictedAreaAccess);
    // Bills are cancelled into the line being inserted, so a draft alone is not enough.
    actCancelarEfecto->setEnabled(borrador && Edicion->Lineas()->GetState() == TDataSetState::Insert);
    const TdcZEVAsientosCab* cab = Edicion->Cabecera();
    const bool hayCabecera = !ClaveAsiento().IsEmpty();
    // The key is tested first, so the field is read only when there is a header.
    actAbrirDocumentoOrigen->setEnabled(hayCabecera && !cab->FieldByName(QStringLiteral("OrigenDocumento"))->AsString().trimmed().isEmpty());
}

void TqzZEV521::Find()
{
    // Pending changes are saved before another entry can replace this one; if saving throws, the
    // finder doesn't open.
    SaveData();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV520"));
    if (!w) return;
    TLiberarZEV521 liberar{w};
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().InputValue = ClaveAsiento();
    w->Link().CallerClassName = ClassName();
    if (w->ShowModuleModal() != mrOk) return;
    const VariantList clave = w->Link().ResultValue.Elements();
    // Year and number are the least that can be opened; a shorter result leaves the current entry
    // in place.
    if (clave.size() < 2) return;
    Edicion->AbrirAsiento(clave[0].ToInt(), clave[1].ToInt());
    if (clave.size() >= 3) IrALinea(clave[2]);
    ActualizarAcciones();
}

QString TqzZEV521::LinkedFilesFolder() const
{
    // While the framework deletes a row the folder is not its business:
    // the header's is removed before the question (GetDeleteQuestion), a
    // line's never.
    if (Deleting()) return {};
    const VariantList clave = ClaveAsiento().Elements();
    // A new entry may not have its number yet, and without both parts no folder can be named.
    if (clave.size() < 2 || clave[0].IsEmpty() || clave[1].IsEmpty()) return {};
    return CarpetaVinculos(clave[0].ToInt(), clave[1].ToInt());
}

void TqzZEV521::GetDeleteQuestion(TDataSet* dataSet, QString& question)
{
    if (dataSet == Edicion->Cabecera()->Query()) {
        const QString carpeta = LinkedFilesFolder();
        if (!carpeta.isEmpty()) RemoveLinkedFilesFolder(carpeta);
    }
    Edicion->GetPreguntaBorrado(dataSet, question);
}

void TqzZEV521::AfterShowModule()
{
    TkxMFData::AfterShowModule();
    // Called at each show, since EnlazarRejilla itself ignores repeated calls; the rest of the
    // method runs only the first time.
    EnlazarRejilla();
    if (m_mostrado) return;
    m_mostrado = true;
    if (Duplicado) {
        Edicion->RegistrarFacturasPendientes();
        const VariantList clave = ClaveAsiento().Elements();
        if (clave.size() >= 2) {
            // Remembers which entry the copy started with, so that CloseQuery can tell whether the
            // user has moved to another one.
            m_ejercicioInicial = clave[0].ToInt();
            m_numeroInicial = clave[1].ToInt();
        }
    }
    ActualizarAcciones();
}

bool TqzZEV521::CloseQuery()
{
    // The base class decides first, and its refusal ends the matter before any question about the
    // journal.
    if (!TkxMFData::CloseQuery()) return false;
    if (!Duplicado) return true;
    const VariantList clave = ClaveAsiento().Elements();
    // The question is asked only if the window still shows the copied entry and it is still a
    // draft. A copy opened as 2024/16 and left on 2024/15 closes without it.
    if (clave.size() < 2 || clave[0].ToInt() != m_ejercicioInicial || clave[1].ToInt() != m_numeroInicial || !EsBorrador())
        return true;
    if (!ConfirmYesNo(QStringLiteral("¿Desea pasar el asiento al Diario?"), DisplayTitle(), 1)) {
        ShowWarning(QStringLiteral("El asiento se ha guardado en el borrador!"), DisplayTitle());
        return true;
    }
    // A refusal of the journal keeps the window open on the entry.
    try {
        Edicion->PasarAlDiario(true);
    } catch (const EAbort&) {
        // EAbort is caught apart from the other errors, so it keeps the window open without a
        // message.
        return false;
    } catch (const EkxBase& e) {
        ShowError(e.Message(), DisplayTitle());
        return false;
    }
    return true;
}

// ------------------------------------------------------------ actions

void TqzZEV521::CancelarEfectosCartera(int clase)
{
    TdcZEVAsientosCab* cab = Edicion->Cabecera();
    if (cab->GetState() == TDataSetState::Insert) {
        TField* fecha = cab->FieldByName(QStringLiteral("Fecha"));
        // Only a header still being inserted has its date written back to itself, before the save;
        // an existing one is not touched.
        fecha->SetValue(fecha->Value());
    }
    SaveData();
    // Follows the save of the header and puts the lines into insert, the state that
    // ActualizarAcciones also demands for cancelling a bill.
    Edicion->Lineas()->Append();
    Edicion->CancelarEfectos(clase);
}

void TqzZEV521::CancelarCobrosPendientes() { CancelarEfectosCartera(1); }

void TqzZEV521::CancelarPagosPendientes() { CancelarEfectosCartera(2); }

void TqzZEV521::PasarAlDiarioYNuevo()
{
    // No exception is caught here: if the entry can't go to the journal, neither the closing nor
    // the new entry below takes place.
    Edicion->PasarAlDiario(true);
    if (Duplicado) {
        // Nothing left to offer when it closes.
        Duplicado = false;
        close();
        return;
    }
    AppendMainRecord();
}

void TqzZEV521::PasarAlDiario()
{
    Edicion->PasarAlDiario(true);
    // Reached only if the step before didn't throw, so the message always reports a completed
    // move.
    ShowMessageKind(QStringLiteral("Asiento Pasado al Diario"), DisplayTitle(), TMsgDlgType::mtInformation);
}

void TqzZEV521::PasarAlBorrador()
{
    Edicion->PasarAlBorrador();
    ActualizarAcciones();
}

void TqzZEV521::Duplicar()
{
    // The dialog copies by key, so the entry's pending changes are saved before the key is handed
    // over.
    SaveData();
    const Variant clave = ClaveAsiento();
    TdcZEVAsientosLin* lin = Edicion->Lineas();
    // An entry without lines is not offered for copying.
    if (clave.IsEmpty() || !lin->GetActive() || lin->IsEmpty()) return;
    auto* dialogo = dynamic_cast<TqzZEV521D*>(CreateModule(QStringLiteral("TqzZEV521D"), this));
    if (!dialogo) return;
    TLiberarZEV521 liberar{dialogo};
    dialogo->Cargar(clave);
    if (dialogo->ShowModuleModal() != mrOk) return;
    // Read while the dialog still exists; the guard frees it when the method ends.
    const Variant nueva = dialogo->NewKey();
    auto* copia = dynamic_cast<TqzZEV521*>(CreateModule(QStringLiteral("TqzZEV521")));
    if (!copia) return;
    // Must be set before ShowModule, because AfterShowModule checks it on the first show to
    // register the pending invoices and remember the key.
    copia->Duplicado = true;
    copia->Link().InputValue = nueva;
    copia->Link().SetInputKind(QStringLiteral("PK"));
    copia->ShowModule();
}

} // namespace accounting
