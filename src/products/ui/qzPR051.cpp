/*
 * Drives a record window over one technical sheet and the dialog that makes the next revision.
 * mfOnCreate sets up the data components and hangs the window's rules on the dataset's events, so
 * a change is checked there whichever menu, grid or command started it. An insert is the least
 * direct path: Append fires BeforeInsert, which runs the dialog; after OK the dialog has already
 * written the sheet, so the insert is aborted and the new revision is selected by its key. A few
 * members carry state between these steps: the pending revision and product code, the revision
 * shown last, and the flags for a state change or deletion in progress.
 */
#include "products/ui/qzPR051.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmEmpresa.h"
#include "products/dmProductos.h"
#include "products/dmProductosFichaTecnica.h"
#include "products/pcFichaTecnica.h"
#include "products/ui/kxDisenosVariantes.h"
#include "products/ui/qzPR051Diseno.h"
#include "products/ui/qzPR051IT.h"
#include "products/ui/qzPR051Secciones.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QTimer>

namespace products {

namespace {

const QString kCodProducto = QStringLiteral("CodProducto");
const QString kRevision = QStringLiteral("Revision");
const QString kEstado = QStringLiteral("Estado");

// Chains a handler after the one a dataset event already has.
void Despues(std::function<void(TDataSet*)>& event, std::function<void(TDataSet*)> handler)
{
    // The present handler is copied into the new one, so it runs first, and if it throws, the
    // added handler does not run. An event without a handler gets just the new one.
    std::function<void(TDataSet*)> before = event;
    event = [before, handler](TDataSet* ds) {
        if (before) before(ds);
        handler(ds);
    };
}

// Raises a flag for the length of a scope. The destructor puts back the earlier value, also when
// an exception leaves the scope, so nested uses keep the flag raised until the outermost one ends.
struct TBandera {
    bool& f;
    bool antes;
    explicit TBandera(bool& x) : f(x), antes(x) { f = true; }
    ~TBandera() { f = antes; }
};

// An empty value counts as 0, which the revision code reads as "no revision".
int Entero(const Variant& v) { return v.IsEmpty() ? 0 : static_cast<int>(v.ToInt()); }

} // namespace

// ------------------------------------------------------------ TqzPR051

TqzPR051::TqzPR051(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

TqzPR051::~TqzPR051() = default;

void TqzPR051::mfOnCreate()
{
    SetTitle(QStringLiteral("Ficha Técnica Producto"));

    // The product: the caller's (shared) or one of the window's own.
    dcProductos = dynamic_cast<TdcProductos*>(Link().Caller.data());
    // Remembers whose product it is: OpenData positions only a product of the window's own, so the
    // caller's record is not moved under it.
    m_productoPropio = dcProductos == nullptr;
    if (m_productoPropio) dcProductos = CreateDataComponent<TdcProductos>(this, Connection());

    dcFicha = CreateDataComponent<TdcProductosFichaTecnica>(this, Connection());
    DataSets().Add(dcFicha->Query());
    ExtraDataSets().Add(dcProductos->Query());
    SetDataSet(dcFicha->Query());
    SetCaptionFields(QStringLiteral("Revision;Estado"));
    // Every docked window gets the sheet as its link component.
    DockCaller = dcFicha;

    TDataSet* q = dcFicha->Query();
    // Fills the key of a new record from the open product, or from the first element of the link's
    // key when no product is loaded. With neither, the code stays blank.
    Despues(q->OnNewRecord, [this](TDataSet*) {
        dcFicha->FieldByName(kCodProducto)->SetAsString(dcProductos->GetActive() && !dcProductos->IsEmpty()
                                                            ? dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString()
                                                            : Link().InputValue.IsArray()
                                                                  ? Link().InputValue.ToArray().value(0).ToString()
                                                                  : QString());
        // The invalid QTime makes Qt use midnight, so the revision date carries no time of day.
        dcFicha->FieldByName(QStringLiteral("FechaRevision"))->SetAsDateTime(QDateTime(QDate::currentDate(), QTime()));
        dcFicha->FieldByName(QStringLiteral("FormatoImpresion"))->SetAsString(QStringLiteral("Estandard"));
    });
    // Only a sheet in "Edición" changes; a line change of a section posts
    // the sheet again first, so it is refused here too.
    const auto rehusar = [this](TDataSet*) {
        // A state change has to edit a sheet that may already be closed to changes, so
        // CambiarEstado raises this flag to get through. An empty dataset has no state to test.
        if (m_cambiandoEstado || dcFicha->IsEmpty()) return;
        if (FichaModificable(dcFicha->FieldByName(kEstado)->AsInteger())) return;
        // The reason goes to the information bar first, because the exception that stops the
        // operation carries no text of its own.
        ShowInfoBar(MensajeFichaSoloEdicion());
        throw EAbort(QString());
    };
    Despues(q->BeforeEdit, rehusar);
    Despues(q->BeforeDelete, rehusar);
    // The dialog runs inside the insert, so its EAbort is what keeps the dataset from entering the
    // new record.
    Despues(q->BeforeInsert, [this](TDataSet*) { FlujoNuevaRevision(); });
    // Recorded only in Browse, so the blank row of an insert does not replace the last real
    // revision.
    Despues(q->AfterScroll, [this](TDataSet*) {
        if (!dcFicha->IsEmpty() && dcFicha->GetState() == TDataSetState::Browse)
            m_revisionMostrada = dcFicha->FieldByName(kRevision)->AsInteger();
    });
    // A sheet that was typed in by hand gets its number recorded here, since the scroll handler
    // passed it over while it was being inserted.
    Despues(q->AfterPost, [this](TDataSet*) { m_revisionMostrada = dcFicha->FieldByName(kRevision)->AsInteger(); });

    // The nutrition grids follow the sheet's quantities.
    for (const char* campo : {"AnalisisNutricionalRacionCant", "AnalisisNutricionalCant", "AnalisisNutricionalUnidadMedida"}) {
        // The handler already on the field is kept and called first, as Despues does for the
        // dataset events.
        TField* f = dcFicha->FieldByName(QString::fromLatin1(campo));
        auto before = f->OnChange;
        f->OnChange = [this, before](TField* field) {
            if (before) before(field);
            RecargarNutricion();
        };
    }

    BuildMenus();
}

void TqzPR051::LoadUserSettings()
{
    // The shipped design, when the database has none for the window.
    AsegurarDiseno(Connection(), QStringLiteral("TqzPR051"), DisenoPR051());
    TkxMFData::LoadUserSettings();
}

void TqzPR051::BuildMenus()
{
    QMenu* producto = AddMenu(QStringLiteral("Producto"), QStringLiteral("mnuProducto"));
    AddAction(QStringLiteral("Alérgenos"), producto, 0, QStringLiteral("actAlergenos"), QString(), [this] { Alergenos(); });

    QMenu* tabla = AddMenu(QStringLiteral("Tabla"), QStringLiteral("mnuTabla"));
    actInsertarLinea = AddAction(QStringLiteral("Insertar Linea"), tabla, 0, QStringLiteral("actInsertarLinea"),
                                 QStringLiteral("Ctrl+Insert"), [this] { InsertarLinea(); });
    actSubirLinea = AddAction(QStringLiteral("Subir Línea"), tabla, 0, QStringLiteral("actSubirLinea"), QStringLiteral("Ctrl+1"),
                              [this] { SubirLinea(); });
    actBajarLinea = AddAction(QStringLiteral("Bajar Línea"), tabla, 0, QStringLiteral("actBajarLinea"), QStringLiteral("Ctrl+9"),
                              [this] { BajarLinea(); });

    QMenu* ficha = AddMenu(QStringLiteral("Ficha"), QStringLiteral("mnuFicha"));
    actNueva = AddAction(QStringLiteral("Nueva"), ficha, 0, QStringLiteral("actNueva"), QStringLiteral("F6"), [this] { Nueva(); });
    AddMenuSeparator(ficha);
    actCambiarEstado = AddAction(QStringLiteral("Cambiar Estado"), ficha, 0, QStringLiteral("actCambiarEstado"), QString(),
                                 [this] { CambiarEstado(); });
    AddMenuSeparator(ficha);
    actTraducciones = AddAction(QStringLiteral("Traducciones"), ficha, 0, QStringLiteral("actTraducciones"), QStringLiteral("Ctrl+T"),
                                [this] { Traducciones(); });
    AddMenuSeparator(ficha);
    // The record menu's entry gives its shortcut to this one.
    if (actLinkedFiles) actLinkedFiles->setShortcut(QKeySequence());
    // Qt treats a shortcut shared by two active actions of a window as ambiguous and triggers
    // neither, so the other action has to lose it.
    actArchivos = AddAction(QStringLiteral("Archivos Vinculados"), ficha, 0, QStringLiteral("actArchivosFicha"),
                            QStringLiteral("Alt+F6"), [this] { ArchivosVinculados(); });
    AddMenuSeparator(ficha);
    actImprimirTecnica = AddAction(QStringLiteral("Imprimir Ficha Técnica"), ficha, 0, QStringLiteral("actImprimirFichaTecnica"),
                                   QString(), [this] { Imprimir(false); });
    actImprimirComercial = AddAction(QStringLiteral("Imprimir Ficha Comercial"), ficha, 0,
                                     QStringLiteral("actImprimirFichaComercial"), QString(), [this] { Imprimir(true); });
}

QString TqzPR051::CodProducto() const
{
    // On an empty dataset the state decides: in Browse there is no record and the result is blank,
    // while a first sheet being inserted already has a code to return. The pointer and activity
    // tests must come first, as the later ones use the dataset.
    if (!dcFicha || !dcFicha->GetActive() || (dcFicha->IsEmpty() && dcFicha->GetState() == TDataSetState::Browse)) return QString();
    return dcFicha->FieldByName(kCodProducto)->AsString();
}

QString TqzPR051::NombreProducto() const
{
    if (!dcProductos->GetActive() || dcProductos->IsEmpty()) return QString();
    return dcProductos->FieldByName(QStringLiteral("Nombre"))->AsString();
}

// The link's key is either an array of product and revision or a single value. A single value is
// wrapped as a one-element list, and the missing revision then reads as an empty Variant: "A1"
// selects with the product "A1" and no revision.
void TqzPR051::OpenData()
{
    const Variant key = Link().InputValue;
    const VariantList values = key.IsArray() ? key.ToArray() : VariantList{key};
    if (m_productoPropio && !values.isEmpty()) dcProductos->SelectByPK(values.value(0));
    dcFicha->SelectByPK(VariantList{values.value(0), values.value(1)});
    if (!dcFicha->IsEmpty()) m_revisionMostrada = dcFicha->FieldByName(kRevision)->AsInteger();
    // Comes after the selection, so that the sheet just loaded can be offered as the model for the
    // new one.
    if (Link().Mode() == QStringLiteral("INSERT")) Nueva();
}

// Handles the "BORRAR" mode once the window is on screen, so the user sees the sheet the question
// is about. It needs exactly one sheet loaded.
void TqzPR051::AfterShowModule()
{
    TkxMFData::AfterShowModule();
    if (Link().Mode() != QStringLiteral("BORRAR") || dcFicha->Query()->RecordCount() != 1) return;
    // The mode is cleared before anything is asked, so showing the window again does not start a
    // second deletion.
    Link().SetMode(QString());
    if (!FichaModificable(dcFicha->FieldByName(kEstado)->AsInteger())) {
        ShowWarning(MensajeFichaSoloEdicion());
        return;
    }
    // A "No" or a refusal leaves the window open on the sheet.
    if (Borrar()) close();
}

void TqzPR051::Navigate(int kind)
{
    if (!dcFicha->Navigate(kind)) WarningBeep();
}

void TqzPR051::DataReloaded() { dcFicha->Refresh(); }

// Takes away the text of an earlier refusal. The bar is touched only when it shows something.
void TqzPR051::DataChanged()
{
    TkxMFData::DataChanged();
    if (!GetInfoBarText().isEmpty()) ShowInfoBar(QString());
}

QString TqzPR051::LinkedFilesFolder() const
{
    // A new sheet may still lack its number, so no folder is named until both parts of the key are
    // there.
    if (CodProducto().isEmpty() || dcFicha->FieldByName(kRevision)->IsNull()) return QString();
    return dcFicha->Carpeta();
}

void TqzPR051::ActionExecute(QAction* action)
{
    // Deletion goes through Borrar instead of the base class, so that the state check, the
    // question and the linked folder are dealt with. ExecuteCommand does the same for command 2.
    if (action == actDelete) {
        Borrar();
        return;
    }
    TkxMFData::ActionExecute(action);
}

void TqzPR051::ExecuteCommand(uint8_t kind)
{
    if (kind == 2) {
        Borrar();
        return;
    }
    TkxMFData::ExecuteCommand(kind);
}

// ------------------------------------------------------------ actions

void TqzPR051::Nueva()
{
    // Pending changes are stored before Append leaves the current sheet.
    SaveData();
    try {
        dcFicha->Append();
    } catch (const EAbort&) {
        // The dialog wrote the revision (shown below), or the insert was refused.
    }
    // Shows the new revision at once. The timer started by FlujoNuevaRevision then finds nothing
    // pending and does nothing; it serves inserts that did not start here.
    MostrarRevisionPendiente();
}

// Returning lets the insert go on with a blank sheet, which happens when the dialog cannot be
// created or is not confirmed; throwing gives the insert up because the sheet already exists.
// Example: with revision 3 on screen and 4 as the next number, the dialog opens on 4 with 3 as its
// model; OK leaves 4 pending, aborts the insert, and 4 is then selected.
void TqzPR051::FlujoNuevaRevision()
{
    auto* dlg = dynamic_cast<TqzPR051D*>(CreateModule(QStringLiteral("TqzPR051D"), this));
    if (!dlg) return;
    const QString codigo = !dcProductos->GetActive() || dcProductos->IsEmpty()
                               ? (Link().InputValue.IsArray() ? Link().InputValue.ToArray().value(0).ToString() : QString())
                               : dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString();
    dlg->SetProducto(codigo, NombreProducto());
    // The sheet on screen is offered as a model only when it has a product code. Otherwise the
    // dialog opens with copying off, a blank product and revision 0.
    const bool conFicha = !dcFicha->IsEmpty() && !dcFicha->FieldByName(kCodProducto)->AsString().isEmpty();
    dlg->SetValores(SiguienteRevisionFichaTecnica(*Connection(), codigo), conFicha, CurrentCompany(),
                    conFicha ? dcFicha->FieldByName(kCodProducto)->AsString() : QString(),
                    conFicha ? dcFicha->FieldByName(kRevision)->AsInteger() : 0);
    const int result = dlg->ShowModuleModal();
    // Read before FreeModule, because the number lives in the dialog's option nodes.
    const int revision = dlg->Revision();
    FreeModule(dlg);
    if (result != mrOk) return; // the blank new sheet goes on
    m_revisionPendiente = revision;
    // The code is kept with the number, as the selection happens later and needs both parts of the
    // key.
    m_codigoPendiente = codigo;
    // Shown once the pending insert is given up.
    QTimer::singleShot(0, this, [this] { MostrarRevisionPendiente(); });
    throw EAbort(QString());
}

void TqzPR051::MostrarRevisionPendiente()
{
    if (m_revisionPendiente <= 0) return;
    const int revision = m_revisionPendiente;
    // Cleared before selecting, so a second call finds 0 and returns. If the dataset is not in
    // Browse, the request is dropped here and the record being edited is left alone.
    m_revisionPendiente = 0;
    if (dcFicha->GetState() != TDataSetState::Browse) return;
    dcFicha->SelectByPK(VariantList{Variant(m_codigoPendiente), Variant(revision)});
    m_revisionMostrada = revision;
}

// The right is tested before anything is saved or asked, and pending edits are stored under the
// old state, before the new one is written.
void TqzPR051::CambiarEstado()
{
    if (SinAccesoRestringido()) RaiseStop(QStringLiteral("No tiene permiso para realizar esta acción"));
    if (dcFicha->IsEmpty()) return;
    SaveData();
    TkxOptionsRequest pregunta;
    pregunta.message = QStringLiteral("¿Seleccione el Nuevo Estado?");
    pregunta.caption = DisplayTitle();
    pregunta.kind = TMsgDlgType::mtConfirmation;
    pregunta.options = EstadosFichaTecnica();
    // The state's number doubles as its position in the list, so EstadosFichaTecnica() must keep
    // its texts in the order of the state numbers.
    pregunta.optionIndex = dcFicha->FieldByName(kEstado)->AsInteger();
    const int estado = AskOptions(pregunta);
    if (estado < 0) return;
    // Lets the edit past the BeforeEdit check, and is lowered again even if the change throws.
    TBandera bandera(m_cambiandoEstado);
    CambiarEstadoFichaTecnica(*dcFicha, estado);
    ShowInfoBar(QString());
}

// A sheet still being inserted is just cancelled and the result is false, so AfterShowModule does
// not close the window for it. A call made while a deletion is running returns false at once.
bool TqzPR051::Borrar()
{
    if (m_borrando || dcFicha->IsEmpty()) return false;
    if (dcFicha->GetState() == TDataSetState::Insert) {
        dcFicha->Cancel();
        return false;
    }
    SaveData();
    // Tested ahead of the question, so the user is not asked to confirm a deletion that
    // BeforeDelete would refuse.
    if (!FichaModificable(dcFicha->FieldByName(kEstado)->AsInteger())) {
        ShowInfoBar(MensajeFichaSoloEdicion());
        return false;
    }
    if (ShowMessageDlgEx(QStringLiteral("¿Borrar?"), DisplayTitle(), TMsgDlgType::mtWarning, mbYesNo, 2, true, 0) != mrYes)
        return false;
    TBandera bandera(m_borrando);
    // This question is put from within the deletion, with the folder's path. Its answer concerns
    // the folder alone and does not alter the result of Borrar.
    BorrarFichaTecnica(*dcFicha, [](const QString& carpeta) {
        return WarningYesNo(QStringLiteral("¿Borrar la carpeta de archivos vinculados \"") + carpeta +
                                QStringLiteral("\" con todo lo que contiene?"),
                            QString(), 2);
    });
    return true;
}

TqzPR051Base* TqzPR051::SeccionConFoco() const
{
    // The window's own focus child comes first, because Qt remembers it even while a menu holds
    // the application's focus.
    QWidget* foco = focusWidget();
    if (!foco) foco = QApplication::focusWidget();
    if (!foco) return nullptr;
    for (TkxModuleForm* w : DockedModules())
        if (auto* seccion = dynamic_cast<TqzPR051Base*>(w); seccion && (seccion == foco || seccion->isAncestorOf(foco)))
            return seccion;
    return nullptr;
}

// The sheet is saved before the section is looked up. With the focus outside the section grids
// nothing more happens; SubirLinea and BajarLinea follow the same steps.
void TqzPR051::InsertarLinea()
{
    SaveData();
    if (TqzPR051Base* s = SeccionConFoco()) s->InsertarLinea();
}

void TqzPR051::SubirLinea()
{
    SaveData();
    if (TqzPR051Base* s = SeccionConFoco()) s->SubirLinea();
}

void TqzPR051::BajarLinea()
{
    SaveData();
    if (TqzPR051Base* s = SeccionConFoco()) s->BajarLinea();
}

void TqzPR051::RecargarNutricion()
{
    for (TkxModuleForm* w : DockedModules())
        if (auto* an = dynamic_cast<TqzPR051AN*>(w)) an->Recargar();
}

void TqzPR051::Traducciones()
{
    // The text of the focused control: an edit's, or the grid's selected field's.
    QString texto;
    QWidget* foco = focusWidget();
    // Climbs from the focused control towards the window and stops at the first text found. An
    // in-place editor is thus read before the grid around it, and if the editor is blank the
    // grid's selected field is tried.
    for (QWidget* w = foco; w && w != this && texto.isEmpty(); w = w->parentWidget()) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) texto = edit->text();
        else if (auto* grid = dynamic_cast<TkxDBGrid*>(w)) {
            if (TField* f = grid->GetSelectedField()) texto = f->DisplayText();
        }
    }
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzGN029"), this);
    if (!w) return;
    w->Link().InputValue = Variant(texto);
    w->ShowModuleModal();
    FreeModule(w);
}

void TqzPR051::ArchivosVinculados()
{
    SaveData();
    if (CodProducto().isEmpty()) return;
    ExploreLinkedFiles();
}

// The product goes to the module twice: as its input value and as a condition, for example
// "Productos.Codigo=A1".
void TqzPR051::Alergenos()
{
    const QString codigo = CodProducto();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR122"), this);
    if (!w) return;
    w->Link().InputValue = Variant(codigo);
    w->Link().Command = QStringLiteral("Productos.Codigo=") + codigo;
    w->ShowModuleModal();
    FreeModule(w);
}

// Printing is given just the key of the sheet, so edits on screen must be stored first to appear
// on paper.
void TqzPR051::Imprimir(bool comercial)
{
    SaveData();
    if (CodProducto().isEmpty()) return;
    ImprimirFichaTecnica(this, CodProducto(), dcFicha->FieldByName(kRevision)->AsInteger(), comercial);
}

// ------------------------------------------------------------ TqzPR051D

namespace {
// These names tie the nodes made in mfOnCreate to every later NodeByName. The first carries a
// suffix because kRevision is already defined in this file's unnamed namespace.
const QString kRevisionD = QStringLiteral("Revision");
const QString kModelo = QStringLiteral("Modelo");
const QString kOrigenEmpresa = QStringLiteral("OrigenEmpresa");
const QString kOrigenProducto = QStringLiteral("OrigenProducto");
const QString kOrigenRevision = QStringLiteral("OrigenRevision");
} // namespace

void TqzPR051D::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Nueva Ficha Técnica"));
    OptionSheet->Add(QStringLiteral("Nº Revisión"), kRevisionD, ntInteger);
    TkxDataSheetNode* modelo = OptionSheet->Add(QStringLiteral("Copiar Modelo"), kModelo, ntBoolean);
    // A starting value only; SetValores replaces it before the dialog is shown.
    modelo->SetValue(Variant(true));
    OptionSheet->AddChild(modelo, QStringLiteral("Empresa"), ntInteger, kOrigenEmpresa)->LookupListClass =
        LookUpListClassOf<masters::TluEmpresa>();
    OptionSheet->AddChild(modelo, QStringLiteral("Cód. Producto"), ntString, kOrigenProducto)->LookupModule =
        QStringLiteral("TqzPR010");
    OptionSheet->AddChild(modelo, QStringLiteral("Nº Revision"), ntInteger, kOrigenRevision);
}

void TqzPR051D::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    OptionSheet->FullExpand();
}

// Kept for Execute and not offered as options. It must be called before the dialog is confirmed,
// or the sheet would be created with a blank code.
void TqzPR051D::SetProducto(const QString& codigo, const QString& nombre)
{
    m_codigo = codigo;
    m_nombre = nombre;
}

// Needs the nodes built by mfOnCreate, so it can be called only after the module is created.
void TqzPR051D::SetValores(int revision, bool modelo, int origenEmpresa, const QString& origenProducto, int origenRevision)
{
    OptionSheet->NodeByName(kRevisionD)->SetValue(Variant(revision));
    OptionSheet->NodeByName(kModelo)->SetValue(Variant(modelo));
    OptionSheet->NodeByName(kOrigenEmpresa)->SetValue(Variant(origenEmpresa));
    OptionSheet->NodeByName(kOrigenProducto)->SetValue(Variant(origenProducto));
    OptionSheet->NodeByName(kOrigenRevision)->SetValue(Variant(origenRevision));
    OptionSheet->FullExpand();
}

int TqzPR051D::Revision() const { return Entero(OptionSheet->NodeByName(kRevisionD)->GetValue()); }

void TqzPR051D::Execute()
{
    TkxHourglass wait;
    TNuevaFichaTecnica nueva;
    nueva.CodProducto = m_codigo;
    nueva.NombreProducto = m_nombre;
    nueva.Revision = Revision();
    const Variant modelo = OptionSheet->NodeByName(kModelo)->GetValue();
    // A cleared check reads as false, so no model is copied.
    nueva.Modelo = !modelo.IsEmpty() && modelo.ToBool();
    nueva.OrigenEmpresa = Entero(OptionSheet->NodeByName(kOrigenEmpresa)->GetValue());
    const Variant producto = OptionSheet->NodeByName(kOrigenProducto)->GetValue();
    nueva.OrigenProducto = producto.IsEmpty() ? QString() : producto.ToString();
    nueva.OrigenRevision = Entero(OptionSheet->NodeByName(kOrigenRevision)->GetValue());
    CrearFichaTecnica(*Connection(), nueva);
    // Set last: if CrearFichaTecnica throws, the dialog does not report OK and the caller does not
    // go looking for a revision that was not written.
    SetModalResult(mrOk);
}

} // namespace products
