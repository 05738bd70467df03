/*
 * Drives the yearly 347 declaration through an options window and a docked grid that share one
 * scratch record, held by both as dcTemporal. The window's OpenData fills the record with Entero12
 * at 1; once that flag is cleared, the grid's MainDataChange takes the year and the minimum and
 * has TNUR347 compute the declared rows. Menu commands go the other way: EnCadaLista writes the
 * value being typed into the record, then calls the docked lists. From there the list writes the
 * file with the declarant's data in the record, or asks TqzZEV569C for key, template and folder
 * and creates the letters. The year and the minimum are kept as user settings, the contact person
 * and telephone as common ones.
 */
#include "tax/ui/qzZEV569.h"

#include "accounting/dmZEVEjercicios.h"
#include "accounting/dmZEVTemporal.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProgramFolder.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "tax/qzZEV347.h"
#include "tax/ui/qzZEV568A.h"
#include "tax/ui/qzZEVCuadre.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

namespace tax {

namespace {

const QString kEjercicio569 = QStringLiteral("Ejercicio");
const QString kImporte569 = QStringLiteral("Importe");
const QString kPersona569 = QStringLiteral("PersonaContacto");
const QString kTelefono569 = QStringLiteral("TelefonoContacto");
const QString kLista569 = QStringLiteral("TqzZEV569L");
// Floor applied by MinimoLeido347 to the minimum read from the user's settings, and the value it
// falls back on.
const Money kMinimo569 = Money::FromInt(3000);

TField* Campo569(accounting::TdcZEVTemporal* t, const char* nombre)
{
    return t->FieldByName(QString::fromLatin1(nombre));
}

void EditarTemporal569(TDataSet* t)
{
    if (t->State() == TDataSetState::Browse) t->Edit();
}

// The design of the window: the options above the docked list.
QString Diseno569(TDataSet* temporal)
{
    QStringList l;
    // A level indents by two blanks, so nivel 3 starts its text at column 7.
    const auto line = [&l](int nivel, const QString& text) { l << QString(nivel * 2, u' ') + text; };
    // The edits reach the record through this data source name, which is derived from the data set
    // so that the design follows it if the name changes.
    const QString fuente = QStringLiteral("DS") + TkxMFData::DataSetDesignName(temporal);
    // Numbers the edits in the order of the campo calls, disabled ones included, so moving a call
    // changes the tab order: Entero1 gets 0, Texto4 gets 5 and Entero5 gets 6.
    int orden = 0;
    // Writes a label and its edit as a pair. The label is 170 wide and the edit starts 176 to its
    // right, so Ejercicio, at left 8, has its edit from 184 to 264. The label sits 2 lower to line
    // up with the text in the edit.
    const auto campo = [&](const QString& nombre, const QString& titulo, int left, int top, int ancho, bool activo) {
        line(2, QStringLiteral("object lbl%1: TkxLabel").arg(nombre));
        line(3, QStringLiteral("Left = %1").arg(left));
        line(3, QStringLiteral("Top = %1").arg(top + 2));
        line(3, QStringLiteral("Width = 170"));
        line(3, QStringLiteral("Alignment = taRightJustify"));
        line(3, QStringLiteral("AutoSize = False"));
        line(3, QStringLiteral("Caption = '%1:'").arg(titulo));
        line(3, QStringLiteral("Font.Color = clNavy"));
        line(2, QStringLiteral("end"));
        line(2, QStringLiteral("object %1: TkxDBEdit").arg(nombre));
        line(3, QStringLiteral("Left = %1").arg(left + 176));
        line(3, QStringLiteral("Top = %1").arg(top));
        line(3, QStringLiteral("Width = %1").arg(ancho));
        line(3, QStringLiteral("Height = 19"));
        line(3, QStringLiteral("TabOrder = %1").arg(orden++));
        // The totals are shown but cannot be typed over; the calculation fills them in.
        if (!activo) line(3, QStringLiteral("Enabled = False"));
        line(3, QStringLiteral("DataSource = ") + fuente);
        line(3, QStringLiteral("DataField = '%1'").arg(nombre));
        line(2, QStringLiteral("end"));
    };
    line(0, QStringLiteral("object TqzZEV569_Form: TkxDesignDBForm"));
    line(1, QStringLiteral("Width = 1064"));
    line(1, QStringLiteral("Height = 480"));
    line(1, QStringLiteral("object DesignerArea: TPanel"));
    line(2, QStringLiteral("Align = alClient"));
    // The left column holds what the user may type and the right one, from 520, the totals. The
    // widest edits on the left end at 8 + 176 + 300 = 484, so there is room for 36 more before the
    // columns meet.
    campo(QStringLiteral("Entero1"), QStringLiteral("Ejercicio"), 8, 10, 80, true);
    campo(QStringLiteral("Money1"), QStringLiteral("Importe Minimo"), 8, 34, 120, true);
    campo(QStringLiteral("Texto1"), QStringLiteral("NIF"), 8, 58, 120, true);
    campo(QStringLiteral("Texto2"), QStringLiteral("Empresa"), 8, 82, 300, true);
    campo(QStringLiteral("Texto3"), QStringLiteral("Persona Contacto"), 8, 106, 300, true);
    campo(QStringLiteral("Texto4"), QString::fromUtf8("Teléfono Contacto"), 8, 130, 120, true);
    campo(QStringLiteral("Entero5"), QStringLiteral("Total Registros Compras"), 520, 10, 120, false);
    campo(QStringLiteral("Money5"), QStringLiteral("Total Importe Compras"), 520, 34, 120, false);
    campo(QStringLiteral("Entero6"), QStringLiteral("Total Total Registros Ventas"), 520, 58, 120, false);
    campo(QStringLiteral("Money6"), QStringLiteral("Total Importe Ventas"), 520, 82, 120, false);
    campo(QStringLiteral("Entero4"), QStringLiteral("Total Incidencias"), 520, 106, 120, false);
    // The panel names the class of the list to dock, which is how the grid gets into the window.
    // It starts at 160, under the last edit, which ends at 130 + 19 = 149.
    line(2, QStringLiteral("object panDeclarados: TkxDockPanel"));
    line(3, QStringLiteral("Left = 8"));
    line(3, QStringLiteral("Top = 160"));
    line(3, QStringLiteral("Width = 1048"));
    line(3, QStringLiteral("Height = 300"));
    line(3, QStringLiteral("Module = '%1'").arg(kLista569));
    line(2, QStringLiteral("end"));
    line(1, QStringLiteral("end"));
    line(0, QStringLiteral("end"));
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Frees a module when the scope ends, so an early return or an exception does not leave the window
// behind. The pointer has to be checked for null before it is handed over.
struct TLiberar569 {
    TkxModuleForm* w;
    ~TLiberar569() { FreeModule(w); }
};

} // namespace

// Text that is no amount and amounts under the floor both give 3000: "2500" becomes 3000, while
// "5000" stays as it is.
Money MinimoLeido347(const QString& texto)
{
    const std::optional<Money> m = UserTextToMoney(texto);
    if (!m || *m < kMinimo569) return kMinimo569;
    return *m;
}

// ------------------------------------------------------------ TqzZEV569

template <class F>
void TqzZEV569::EnCadaLista(F&& f)
{
    // The values being typed go into the record first.
    dcTemporal->Query()->UpdateRecord();
    // Docked modules of another class are passed over, and with no list docked the command does
    // nothing.
    for (TkxModuleForm* m : DockedModules())
        if (auto* lista = dynamic_cast<TqzZEV569L*>(m)) f(*lista);
}

TqzZEV569::TqzZEV569(QObject* caller, bool embedded) : TkxMFDataRO(caller, embedded) {}

TqzZEV569::~TqzZEV569() = default;

void TqzZEV569::mfOnCreate()
{
    TkxMFDataRO::mfOnCreate();
    SetTitle(QString::fromUtf8("Declaración 347"));
    dcTemporal = CreateDataComponent<accounting::TdcZEVTemporal>(this, Connection());
    CreateDataComponent<accounting::TdcZEVCuentas>(this, Connection());
    // Added after the read-only mode was set: the options stay editable.
    DataSets().Add(dcTemporal->Query());
    // The scratch record is the window's own data set, which is why ExecuteCommand has to hold
    // back the commands that would save, delete or move it.
    SetDataSet(dcTemporal->Query());
    // The docked list looks for this component as its caller in its own mfOnCreate. Without it the
    // list would make a separate record and would not see the year and the minimum typed here.
    DockCaller = dcTemporal;
    Campo569(dcTemporal, "Contador")->SetVisible(false);
    // Shows a field under the given title and returns it for further setup; an empty format leaves
    // the field's display format alone.
    const auto visible = [this](const char* nombre, const QString& titulo, const QString& formato = QString()) {
        TField* f = Campo569(dcTemporal, nombre);
        f->SetVisible(true);
        f->SetDisplayLabel(titulo);
        if (!formato.isEmpty()) f->SetDisplayFormat(formato);
        return f;
    };
    TField* ejercicio = visible("Entero1", QStringLiteral("Ejercicio"));
    // A field without an annex simply gets no lookup list of years.
    if (TkxFieldAnnex* annex = GetFieldAnnex(ejercicio)) annex->LookupListClass = LookUpListClassByName(QStringLiteral("TluZEVEjercicios"));
    TField* minimo = visible("Money1", QStringLiteral("Importe Minimo"));
    visible("Money5", QStringLiteral("Total Importe Compras"), QStringLiteral("#,##0.00##;;"));
    visible("Money6", QStringLiteral("Total Importe Ventas"), QStringLiteral("#,##0.00##;;"));
    visible("Entero4", QStringLiteral("Total Incidencias"), QStringLiteral("#,##0;; "));
    visible("Entero5", QStringLiteral("Total Registros Compras"));
    visible("Entero6", QStringLiteral("Total Total Registros Ventas"));
    visible("Texto1", QStringLiteral("NIF"));
    visible("Texto2", QStringLiteral("Empresa"));
    // Any 40 characters, blanks kept (an edit mask would drop them).
    visible("Texto3", QStringLiteral("Persona Contacto"));
    // The mask has nine digit places.
    visible("Texto4", QString::fromUtf8("Teléfono Contacto"))->SetEditMask(QStringLiteral("000000000"));
    // These two handlers keep the members level with the record, so SaveUserSettings can store the
    // year and the minimum even when the record is already closed. They also run when code sets
    // the fields, as OpenData does.
    ejercicio->OnChange = [this](TField* f) { m_ejercicio = f->AsInteger(); };
    // A blank minimum counts as zero.
    minimo->OnChange = [this](TField* f) { m_minimo = f->IsNull() ? Money() : f->AsCurrency(); };

    // Every command acts on each docked list.
    QMenu* declarados = AddMenu(QStringLiteral("&Declarados"), QStringLiteral("mnuDeclarados"));
    AddAction(QStringLiteral("Buscar..."), declarados, 0, QStringLiteral("actBuscar"), QString(),
              [this] { EnCadaLista([](TqzZEV569L& l) { l.Buscar(); }); });
    AddMenuSeparator(declarados);
    AddAction(QStringLiteral("Imprimir Lista..."), declarados, 0, QStringLiteral("actImprimirLista"), QString(),
              [this] { EnCadaLista([](TqzZEV569L& l) { l.Imprimir(); }); });
    AddAction(QStringLiteral("Generar Cartas.."), declarados, 0, QStringLiteral("actGenerarCartas"), QString(),
              [this] { EnCadaLista([](TqzZEV569L& l) { l.GenerarCartas(); }); });
    AddMenuSeparator(declarados);
    AddAction(QStringLiteral("Borrar con Incidencias"), declarados, 0, QStringLiteral("actBorrarIncidencias"), QString(),
              [this] { EnCadaLista([](TqzZEV569L& l) { l.BorrarConIncidencias(); }); });
    QMenu* acciones = AddMenu(QStringLiteral("&Acciones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Generar Archivo"), acciones, 0, QStringLiteral("actGenerarArchivo"), QString(),
              [this] { EnCadaLista([](TqzZEV569L& l) { l.GenerarArchivo(); }); });
}

void TqzZEV569::LoadUserSettings()
{
    // The built-in design is stored before the base class loads its settings, so that it is in
    // place by then.
    TkxDCFormStore store(Connection());
    store.Initialize();
    TkxDCFormStore::Design design;
    // A stored design that is not empty is left as it is, so a change in Diseno569 does not reach
    // an installation that already holds one. A design with an empty Object counts as absent and
    // is written again.
    if (!store.ReadDesign(ClassName(), QStringLiteral("Form"), 1, design) || design.Object.isEmpty())
        store.WriteDesign(ClassName(), QStringLiteral("Form"), Diseno569(dcTemporal->Query()), 1);
    TkxMFDataRO::LoadUserSettings();
    // Both values wait in the members until OpenData puts them into the new record. With nothing
    // stored the year starts at 0 and the minimum at 3000.
    m_ejercicio = ReadUserInteger(kEjercicio569, 0);
    m_minimo = MinimoLeido347(ReadUserString(kImporte569, QStringLiteral("3000")));
}

void TqzZEV569::SaveUserSettings()
{
    TkxMFDataRO::SaveUserSettings();
    TDataSet* t = dcTemporal->Query();
    // The contact data is read from the record, so it is stored when there is one; otherwise the
    // earlier values stay.
    if (t->Active() && !t->IsEmpty()) {
        // A failure in storing the contact data is swallowed so that the year and the minimum
        // below are still saved and the window can go on closing.
        try {
            WriteCommonString(kPersona569, Campo569(dcTemporal, "Texto3")->AsString());
            WriteCommonString(kTelefono569, Campo569(dcTemporal, "Texto4")->AsString());
        } catch (...) {
        }
    }
    WriteUserInteger(kEjercicio569, m_ejercicio);
    // Stored as text and passed through MinimoLeido347 on the next load, where an amount under
    // 3000 comes back as 3000.
    WriteUserString(kImporte569, m_minimo.Format(2, false));
}

void TqzZEV569::OpenData()
{
    TkxMFDataRO::OpenData();
    // Copied before the new record is appended, because the OnChange handlers overwrite the
    // members whenever Entero1 or Money1 changes. The copies keep the stored settings whatever the
    // append does to those fields.
    const int ejercicio = m_ejercicio;
    const Money minimo = m_minimo;
    // A new scratch record, never posted.
    dcTemporal->AppendRecord();
    // While Entero12 is 1 the list's MainDataChange returns at once. Without the flag the list
    // would compute as soon as the year is set, with the minimum still missing, and then again
    // with the minimum.
    TField* cargando = Campo569(dcTemporal, "Entero12");
    cargando->SetAsInteger(1);
    try {
        Campo569(dcTemporal, "Entero1")->SetAsInteger(ejercicio);
        Campo569(dcTemporal, "Money1")->SetAsCurrency(minimo);
        Campo569(dcTemporal, "Texto1")->SetAsString(StripToAlphanumeric(masters::RegistroEmpresaActiva().NIF));
        // The fiscal name of the company comes first; when it is blank the session's company name
        // stands in, so the field that GenerarArchivo requires starts filled whenever either is
        // known.
        const QString fiscal = masters::TqzParametrosEmpresa(Connection()).GetNombreFiscal();
        Campo569(dcTemporal, "Texto2")->SetAsString(fiscal.isEmpty() ? Session().CurrentCompanyName : fiscal);
    } catch (...) {
        // The flag is cleared on failure too, or the list would go on ignoring changes in this
        // record.
        cargando->SetAsInteger(0);
        throw;
    }
    // Clearing the flag is itself a change of the record, and the one that starts the first
    // calculation with both values in place.
    cargando->SetAsInteger(0);
    // The contact data may come after the flag is cleared: the year and the minimum are the same
    // by then, so the list does not compute again.
    Campo569(dcTemporal, "Texto3")->SetAsString(ReadCommonString(kPersona569, QString()));
    Campo569(dcTemporal, "Texto4")->SetAsString(ReadCommonString(kTelefono569, QString()));
}

void TqzZEV569::ExecuteCommand(uint8_t kind)
{
    // Find, Go To, Refresh and the windows' own commands only: the options
    // record is never saved, deleted or moved.
    if (kind == 3 || kind == 4 || kind == 6 || kind > 10) TkxMFDataRO::ExecuteCommand(kind);
}

void TqzZEV569::DataChanged()
{
    TkxMFDataRO::DataChanged();
    UpdateCaption();
}

void TqzZEV569::UpdateCaption()
{
    // DataChanged and AfterShowModule call this after the base class, so the plain title is what
    // stays in the caption.
    setWindowTitle(Title());
}

// Asks before closing when Entero11 is not 0. With no component yet, or with the record closed or
// empty, the window closes without a question.
bool TqzZEV569::CloseQuery()
{
    TDataSet* t = dcTemporal ? dcTemporal->Query() : nullptr;
    if (t && t->Active() && !t->IsEmpty() && Campo569(dcTemporal, "Entero11")->AsInteger() != 0)
        return ShowMessageDlgEx(QString::fromUtf8("¿Desea Salir?"), QString(), TMsgDlgType::mtConfirmation, mbYesNo, 2, false, 0) ==
               mrYes;
    return true;
}

void TqzZEV569::AfterShowModule()
{
    ExpandAllPages();
    TkxMFDataRO::AfterShowModule();
    UpdateCaption();
}


// ------------------------------------------------------------ TqzZEV569L

TqzZEV569L::TqzZEV569L(QObject* caller, bool embedded) : TkxModuleFormGrid(caller, embedded) {}

TqzZEV569L::~TqzZEV569L() = default;

QString TqzZEV569L::CarpetaCartas()
{
    try {
        // Builds the path without creating the folder.
        return QDir(GetMyDocumentsFolder()).filePath(QStringLiteral("Cartas 347"));
    } catch (const EkxBase&) {
        // When the documents folder cannot be found the text is empty, so the options of the
        // letters open with a blank folder and the user can still choose one.
        return QString();
    }
}

void TqzZEV569L::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Declararados"));
    // Docked in the window, the list receives the options record from its caller. With a caller of
    // another kind the cast gives null and the list makes a record of its own, so the rest of the
    // code can count on dcTemporal.
    dcTemporal = dynamic_cast<accounting::TdcZEVTemporal*>(Link().Caller.data());
    const bool propia = dcTemporal == nullptr;
    if (propia) dcTemporal = CreateDataComponent<accounting::TdcZEVTemporal>(this, Connection());
    CreateDataComponent<accounting::TdcZEVEjercicios>(this, Connection());
    DataSets().Add(dcTemporal->Query());
    SetDataSet(dcTemporal->Query());
    // Marked as shared when the record belongs to the window, since two forms then work on the
    // same data set.
    if (!propia) SetSharedDataSet(true);
    Calculo = new TNUR347(this, Connection());
    // A calculation may report several phases. The first opens the progress dialog and the later
    // ones reuse it, changing its text and its number of steps, until OnFin ends the process.
    Calculo->OnFase = [](const QString& fase, int pasos) {
        TkxModuleStatusBar& barra = ModuleStatusBar();
        if (!barra.ProcessDialog()) barra.BeginProcess();
        barra.SetProcessPhase(fase);
        barra.SetProcessCount(pasos);
    };
    Calculo->OnPaso = [] { ModuleStatusBar().StepProcess(); };
    Calculo->OnFin = [] { ModuleStatusBar().EndProcess(); };
    Calculo->OnEstado = [](const QString& texto) { ModuleStatusBar().SetText(texto); };
    Calculo->OnAvisoCartas = [](const QString& texto) { ShowMessageKind(texto, QString(), TMsgDlgType::mtInformation); };
    // The list works with two data sets: the grid shows the declared rows, while the form itself
    // follows the options record. That is why MainDataChange speaks of the options and
    // GridDblClick of the rows.
    SetGridDataSet(Calculo->Declarados());
    SetDefaultColumns(QStringLiteral("NIF;Nombre;Tipo;ImporteTotal;ImporteT1;ImporteT2;ImporteT3;ImporteT4;ImporteMetalico;Provincia;"
                                     "Incidencia;Pais;Cuentas;"));
    // The rows are corrected in place.
    SetGridMode(0);
}

void TqzZEV569L::OpenData()
{
    TkxModuleFormGrid::OpenData();
    // Binds the options record only.
    Calculo->Calcular(dcTemporal->Query(), 0, Money());
}

// Runs on changes of the options record and decides whether the list has to be computed again.
// With 2023 and 3000 already computed, typing a new telephone returns at the comparison, while
// changing the year to 2022 goes on to Recalcular.
void TqzZEV569L::MainDataChange()
{
    TDataSet* t = dcTemporal->Query();
    if (!t->Active() || t->IsEmpty()) return;
    if (dcTemporal->FieldByName(QStringLiteral("Entero12"))->AsInteger() == 1) return;
    const int ejercicio = dcTemporal->FieldByName(QStringLiteral("Entero1"))->AsInteger();
    TField* m = dcTemporal->FieldByName(QStringLiteral("Money1"));
    // Blank and zero are the same minimum here, so clearing a zero does not compute again.
    const Money minimo = m->IsNull() ? Money() : m->AsCurrency();
    // Only a change of the year or the minimum (or the end of the
    // loading) computes again; the totals the calculation writes do not.
    if (m_calculado && ejercicio == m_ejercicio && minimo == m_minimo) return;
    // The values are noted before computing, because the calculation writes its totals into this
    // same record and can bring control back here. The second call then finds nothing changed and
    // returns; with the assignments after Recalcular it could start another calculation inside the
    // first.
    m_ejercicio = ejercicio;
    m_minimo = minimo;
    // Lets the first calculation through whatever the values are; from then on the comparison
    // decides.
    m_calculado = true;
    Recalcular();
}

void TqzZEV569L::Recalcular()
{
    TkxHourglass reloj;
    Calculo->Calcular(dcTemporal->Query(), m_ejercicio, m_minimo);
}

void TqzZEV569L::Navigate(int kind)
{
    NavegarTemporal(dcTemporal->Query(), kind);
}

// Opens the invoices that make up the current row, limited by the year, the two NIF values and the
// accounts kept in the row.
void TqzZEV569L::GridDblClick()
{
    TDataSet* ds = Calculo->Declarados();
    if (ds->IsEmpty()) return;
    const QString tipo = ds->FieldByName(QStringLiteral("Tipo"))->AsString();
    const int ejercicio = dcTemporal->FieldByName(QStringLiteral("Entero1"))->AsInteger();
    const QString formato = FormatSettings().ShortDateFormat;
    // The whole year as a range in the user's short date format: with dd/mm/yyyy and 2023 it is
    // "01/01/2023..31/12/2023".
    const QString fechas = FormatDateTime(formato, QDateTime(QDate(ejercicio, 1, 1), QTime(0, 0))) + QStringLiteral("..") +
                           FormatDateTime(formato, QDateTime(QDate(ejercicio, 12, 31), QTime(0, 0)));
    // A filter is a table, a field and a value. The NIF is filtered both on the invoice and on the
    // account, from separate fields of the row, as the two may differ.
    const QList<QStringList> filtros = {
        {QStringLiteral("ZEVFacturasCab"), QStringLiteral("FechaEmision"), fechas},
        {QStringLiteral("ZEVFacturasCab"), QStringLiteral("NIF"), ds->FieldByName(QStringLiteral("NIFFactura"))->AsString()},
        {QStringLiteral("ZEVCuentas"), QStringLiteral("NIF"), ds->FieldByName(QStringLiteral("NIFCuenta"))->AsString()},
        {QStringLiteral("ZEVFacturasCab"), QStringLiteral("Cuenta"), ds->FieldByName(QStringLiteral("Cuentas"))->AsString()}};
    // Key "A" opens the list of purchases and any other key the list of sales, matching the items
    // offered in TqzZEV569C.
    MostrarListadoConFiltros(tipo == QStringLiteral("A") ? QStringLiteral("TqzZEV563D") : QStringLiteral("TqzZEV567D"), this, filtros);
}

bool TqzZEV569L::QueryEscape()
{
    TDataSet* ds = Calculo->Declarados();
    // Cancel is called while a row is being edited or inserted; in other states there is nothing
    // to drop.
    if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert) ds->Cancel();
    return true;
}

void TqzZEV569L::Buscar()
{
    Find();
}

void TqzZEV569L::Imprimir()
{
    if (TkxGridPanel* panel = GridPanel()) panel->Print();
}

void TqzZEV569L::BorrarConIncidencias()
{
    // The question comes before the hourglass so that the wait cursor does not cover it.
    if (!ConfirmYesNo(QStringLiteral("Todos los registros con incidencias seran borrados de la lista de declarados. ¿Confirma?"))) return;
    TkxHourglass reloj;
    Calculo->BorrarConIncidencias();
}

// The checks run before a file name is asked for: first the open incidents, which the user may
// accept, then the declarant's fields, which may not be blank. Leaving at either point, or
// cancelling the dialog, writes nothing.
void TqzZEV569L::GenerarArchivo()
{
    if (Calculo->HayIncidencias() && !ConfirmYesNo(QStringLiteral("Hay Incidencias pendientes de resolver. ¿Desea Continuar?")))
        return;
    // The field names are plain ASCII and read as Latin-1 below, while the titles are UTF-8
    // because of the accent in "Teléfono".
    const std::pair<const char*, const char*> obligatorios[] = {
        {"Texto1", "NIF"}, {"Texto2", "Empresa"}, {"Texto3", "Persona Contacto"}, {"Texto4", "Teléfono Contacto"}};
    for (const auto& [campo, titulo] : obligatorios)
        if (dcTemporal->FieldByName(QString::fromLatin1(campo))->AsString().trimmed().isEmpty())
            throw EStop(QStringLiteral("El campo ") + QString::fromUtf8(titulo) + QStringLiteral(" no puede quedarse en blanco"));
    const QString nif = dcTemporal->FieldByName(QStringLiteral("Texto1"))->AsString();
    QFileDialog dialogo(QApplication::activeWindow(), QString(), QString(), QStringLiteral("Ficheros (*.347)"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    // The file's own writing asks before replacing it.
    dialogo.setOption(QFileDialog::DontConfirmOverwrite);
    dialogo.setDefaultSuffix(QStringLiteral("347"));
    dialogo.selectFile(nif.mid(1, 9) + QStringLiteral(".347"));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    const QString fichero = dialogo.selectedFiles().constFirst();
    {
        // The grid stops following the rows while the file writer goes through them. The block
        // ends before the message, so the grid and the cursor are normal again when it appears.
        TDisableControlsScope controles(Calculo->Declarados());
        TkxHourglass reloj;
        GenerarArchivo347(*Calculo, TDeclarante347::De(dcTemporal->Query()), fichero);
    }
    // An exception in the writing leaves the method earlier, so this message means that the file
    // was written.
    ShowMessageKind(QStringLiteral("Fichero Generado Correctamente.") + QStringLiteral("\n\n") +
                        QString::fromUtf8("Para proceder a realizar la  presentación de esta declaración deberá de importar el "
                                          "fichero que ahora ha generado a la aplicación de la Agencia Tributaria para la "
                                          "presentación de declaraciones Informativas."),
                    QString(), TMsgDlgType::mtInformation);
}

void TqzZEV569L::GenerarCartas()
{
    auto* opciones = dynamic_cast<TqzZEV569C*>(CreateModule(QStringLiteral("TqzZEV569C"), this));
    if (!opciones) return;
    // Declared outside the block because the options window is freed at its end, and the answers
    // have to outlive it.
    QString clave, modelo, carpeta;
    {
        TLiberar569 liberar{opciones};
        // The proposals are set before the window is shown, so accepting without changes uses the
        // program's own template and the "Cartas 347" folder.
        opciones->SetModelo(ProgramZEVFile(QStringLiteral("CARTA347.html")));
        opciones->SetCarpeta(CarpetaCartas());
        if (opciones->ShowModuleModal() != mrOk) return;
        clave = opciones->Clave();
        modelo = opciones->Modelo();
        carpeta = opciones->Carpeta();
    }
    {
        TkxHourglass reloj;
        TDisableControlsScope controles(Calculo->Declarados());
        Calculo->CrearCartas(clave, modelo, carpeta);
    }
    // The letters shown, as the merged document was.
    if (DesktopOpenHook()) DesktopOpenHook()(QUrl::fromLocalFile(QDir(carpeta).absolutePath()));
}

// ------------------------------------------------------------ TqzZEV569C

void TqzZEV569C::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Carta 347"));
    SetButtonsMode(1);
    resize(560, 160);
    TkxDataSheetNode* clave = OptionSheet->Add(QStringLiteral("Clave"), QStringLiteral("Clave"), ntList);
    clave->EditStyle = 2;
    clave->Items() = {QStringLiteral("A - Compras"), QStringLiteral("B - Ventas")};
    // Items count from 0, so the window starts on "B - Ventas".
    clave->SetValue(Variant(1));
    TkxDataSheetNode* modelo = OptionSheet->Add(QStringLiteral("Modelo Carta (Documento Word)"), QStringLiteral("Modelo"), ntString);
    modelo->EditStyle = 1;
    // Opens the file dialog at the template already chosen; cancelling it keeps that value.
    modelo->OnButtonClick = [](TkxDataSheetNode* node) {
        const QString actual = node->GetValue().IsEmpty() ? QString() : node->GetValue().ToString();
        QFileDialog dialogo(QApplication::activeWindow(), QStringLiteral("Seleccionar Modelo Carta"), actual,
                            QStringLiteral("Modelos de Carta (*.html *.htm)"));
        dialogo.setFileMode(QFileDialog::ExistingFile);
        dialogo.setAcceptMode(QFileDialog::AcceptOpen);
        dialogo.setDefaultSuffix(QStringLiteral("html"));
        if (!actual.isEmpty()) dialogo.selectFile(actual);
        if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
            node->SetValue(Variant(dialogo.selectedFiles().constFirst()));
    };
    // Where the letters' PDFs are written (the merged document Word left
    // to save).
    AnadirFilaCarpeta(OptionSheet, QStringLiteral("Carpeta Destino Cartas"), QStringLiteral("Carpeta"));
}

QString TqzZEV569C::Carpeta() const
{
    const Variant v = OptionSheet->NodeByName(QStringLiteral("Carpeta"))->GetValue();
    // Trimmed, so a folder of blanks comes back as an empty text.
    return v.IsEmpty() ? QString() : v.ToString().trimmed();
}

void TqzZEV569C::SetCarpeta(const QString& carpeta)
{
    OptionSheet->NodeByName(QStringLiteral("Carpeta"))->SetValue(Variant(carpeta));
}

// The result is set before closing, since GenerarCartas goes on only when the modal call returns
// mrOk.
void TqzZEV569C::Execute()
{
    SetModalResult(mrOk);
    close();
}

QString TqzZEV569C::Clave() const
{
    const Variant v = OptionSheet->NodeByName(QStringLiteral("Clave"))->GetValue();
    // The empty value is tested before it is read as a number, so a cleared row falls to "B"
    // together with the second item.
    return !v.IsEmpty() && v.ToInt() == 0 ? QStringLiteral("A") : QStringLiteral("B");
}

QString TqzZEV569C::Modelo() const
{
    const Variant v = OptionSheet->NodeByName(QStringLiteral("Modelo"))->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}

void TqzZEV569C::SetModelo(const QString& fichero)
{
    OptionSheet->NodeByName(QStringLiteral("Modelo"))->SetValue(Variant(fichero));
}

} // namespace tax
