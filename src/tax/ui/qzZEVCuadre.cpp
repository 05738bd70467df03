/*
 * Builds a window around one scratch record whose Texto1 field holds a period, with docked grids
 * of totals computed from it. A change of that field is copied to m_periodo, which feeds the title
 * and the user's settings, while a docked grid reads the field itself in MainDataChange and hands
 * it to Calcular. The order matters: mfOnCreate makes the data component, LoadUserSettings stores
 * a default design and reads the saved period, and OpenData runs the check before it appends the
 * record and writes that period into it.
 */
#include "tax/ui/qzZEVCuadre.h"

#include "accounting/dmZEVTemporal.h"
#include "accounting/qmZEV.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxDCForms.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxPickDateRange.h"
#include "framework/reports/ui/kxModulReportViews.h"

#include <QApplication>

namespace tax {

// The extern declaration in the header gives this constant external linkage; a plain
// namespace-scope const would be private to this unit.
const QString kDobleClicCuenta = QStringLiteral("Haga Doble clic sobre una línea con número de cuenta");

namespace {

// Both the label of the field and the key of the user's setting: a new wording would also lose the
// periods already saved.
const QString kPeriodoCuadre = QStringLiteral("Periodo");
// DisenoCuadre writes this field name as a literal in the design, so the two must change together.
const QString kTexto1Cuadre = QStringLiteral("Texto1");

// Frees the window on leaving the scope, also when showing it throws.
struct TLiberarCuadre {
    TkxModuleForm* w;
    ~TLiberarCuadre() { FreeModule(w); }
};

} // namespace

QString DisenoCuadre(const QString& clase, TDataSet* temporal, const QStringList& docked)
{
    QStringList l;
    const auto line = [&l](int nivel, const QString& text) { l << QString(nivel * 2, u' ') + text; };
    const QString fuente = QStringLiteral("DS") + TkxMFData::DataSetDesignName(temporal);
    // Two grids one above the other, four two by two.
    const int porFila = docked.size() > 2 ? 2 : 1;
    // Rounded up, so an odd grid gets a row of its own: 3 grids at 2 per row give (3 + 1) / 2 = 2
    // rows and a height of 50 + 2 * 238 = 526.
    const int filas = static_cast<int>((docked.size() + porFila - 1) / porFila);
    // Both layouts end at 1056, leaving 8 free of the 1064: 8 + 1048 for one column, 8 + 528 + 520
    // for two.
    const int ancho = porFila == 2 ? 520 : 1048;
    line(0, QStringLiteral("object %1_Form: TkxDesignDBForm").arg(clase));
    line(1, QStringLiteral("Width = 1064"));
    line(1, QStringLiteral("Height = %1").arg(50 + filas * 238));
    line(1, QStringLiteral("object DesignerArea: TPanel"));
    line(2, QStringLiteral("Align = alClient"));
    line(2, QStringLiteral("object lblTexto1: TkxLabel"));
    line(3, QStringLiteral("Left = 8"));
    line(3, QStringLiteral("Top = 12"));
    line(3, QStringLiteral("Width = 80"));
    line(3, QStringLiteral("Alignment = taRightJustify"));
    line(3, QStringLiteral("AutoSize = False"));
    line(3, QStringLiteral("Caption = 'Periodo:'"));
    line(3, QStringLiteral("Font.Color = clNavy"));
    line(2, QStringLiteral("end"));
    line(2, QStringLiteral("object Texto1: TkxDBEdit"));
    line(3, QStringLiteral("Left = 94"));
    line(3, QStringLiteral("Top = 10"));
    line(3, QStringLiteral("Width = 260"));
    line(3, QStringLiteral("Height = 19"));
    line(3, QStringLiteral("TabOrder = 0"));
    line(3, QStringLiteral("DataSource = ") + fuente);
    line(3, QStringLiteral("DataField = 'Texto1'"));
    line(2, QStringLiteral("end"));
    for (int i = 0; i < docked.size(); ++i) {
        line(2, QStringLiteral("object panCuadre%1: TkxDockPanel").arg(i + 1));
        // The order of the list fixes the place, row by row: of four grids the last, i = 3, lands
        // in column 1 and row 1, at Left 536 and Top 278.
        line(3, QStringLiteral("Left = %1").arg(8 + (i % porFila) * 528));
        line(3, QStringLiteral("Top = %1").arg(40 + (i / porFila) * 238));
        line(3, QStringLiteral("Width = %1").arg(ancho));
        line(3, QStringLiteral("Height = 230"));
        line(3, QStringLiteral("Module = '%1'").arg(docked[i]));
        line(2, QStringLiteral("end"));
    }
    line(1, QStringLiteral("end"));
    line(0, QStringLiteral("end"));
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void AsegurarDisenoCuadre(TkxConnection* connection, const QString& clase, TDataSet* temporal, const QStringList& docked)
{
    TkxDCFormStore store(connection);
    store.Initialize();
    TkxDCFormStore::Design design;
    const QString form = QStringLiteral("Form");
    // A design already stored is kept, so later changes to DisenoCuadre do not reach a store that
    // has one; an empty design counts as none.
    if (store.ReadDesign(clase, form, 1, design) && !design.Object.isEmpty()) return;
    store.WriteDesign(clase, form, DisenoCuadre(clase, temporal, docked), 1);
}

// ------------------------------------------------------------ TqzZEVCuadre

TqzZEVCuadre::TqzZEVCuadre(QObject* caller, bool embedded) : TkxMFDataRO(caller, embedded) {}

// Defined here because m_verificar points to a class the header only declares, and deleting it
// needs the full type.
TqzZEVCuadre::~TqzZEVCuadre() = default;

void TqzZEVCuadre::mfOnCreate()
{
    TkxMFDataRO::mfOnCreate();
    SetTitle(Titulo());
    dcTemporal = CreateDataComponent<accounting::TdcZEVTemporal>(this, Connection());
    m_verificar = std::make_unique<accounting::TNURVerificarAsientosEnElBorradorConRegistroFactura>(nullptr, Connection());
    // Added after the read-only mode was set: the period stays editable.
    DataSets().Add(dcTemporal->Query());
    SetDataSet(dcTemporal->Query());
    // Docked grids look for this component as their link's caller; a grid that does not find it
    // makes a scratch record of its own.
    DockCaller = dcTemporal;
    dcTemporal->FieldByName(QStringLiteral("Contador"))->SetVisible(false);
    TField* periodo = dcTemporal->FieldByName(kTexto1Cuadre);
    periodo->SetVisible(true);
    periodo->SetDisplayLabel(kPeriodoCuadre);
    periodo->SetDisplayWidth(40);
    TkxFieldAnnex* annex = GetFieldAnnex(periodo);
    GetCalendarPeriodNames(*annex->GetOptions());
    // m_periodo outlives the record's contents, so the title, the saving of settings and OpenData
    // do not depend on the field.
    periodo->OnChange = [this](TField* f) { m_periodo = f->AsString(); };
    annex->OnEditButton = [this, periodo](TkxFieldAnnex*) {
        std::unique_ptr<TkxPickDateRangeForm> dialogo;
        {
            TkxHourglass reloj;
            dialogo = std::make_unique<TkxPickDateRangeForm>(this);
            dialogo->SetRangeText(PeriodNameToDateRangeText(periodo->AsString()));
        }
        if (!dialogo->Execute()) return;
        TDataSet* t = dcTemporal->Query();
        // A field accepts a value only while its record is being edited or inserted. Writing it
        // then raises OnChange, as typing does.
        if (t->State() != TDataSetState::Edit && t->State() != TDataSetState::Insert) t->Edit();
        periodo->SetAsString(dialogo->RangeText());
    };
}

void TqzZEVCuadre::LoadUserSettings()
{
    // Comes before the inherited loading, so that the store already holds a design by then.
    AsegurarDisenoCuadre(Connection(), ClassName(), dcTemporal->Query(), Docked());
    TkxMFDataRO::LoadUserSettings();
    m_periodo = ReadUserString(kPeriodoCuadre, QString());
}

void TqzZEVCuadre::SaveUserSettings()
{
    TkxMFDataRO::SaveUserSettings();
    WriteUserString(kPeriodoCuadre, m_periodo);
}

void TqzZEVCuadre::OpenData()
{
    TkxMFDataRO::OpenData();
    try {
        m_verificar->Verificar();
    } catch (...) {
        // Declined, or the drafts left: the window does not stay.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        // The queued close runs only when control is back in the event loop, after this exception
        // has left OpenData.
        throw;
    }
    // Copied because OnChange overwrites m_periodo: a change raised while the record is appended
    // would otherwise lose the remembered period.
    const QString periodo = m_periodo;
    // A new scratch record, never posted.
    dcTemporal->AppendRecord();
    dcTemporal->FieldByName(kTexto1Cuadre)->SetAsString(periodo);
}

void TqzZEVCuadre::DataChanged()
{
    TkxMFDataRO::DataChanged();
    UpdateCaption();
}

void TqzZEVCuadre::UpdateCaption()
{
    const QString rango = PeriodNameToDateRangeText(m_periodo);
    setWindowTitle(rango.trimmed().isEmpty() ? Title() : Title() + QStringLiteral(" - ") + rango);
}

// Other kinds are dropped without a message: 5 does nothing, while 11 goes on to the base class.
void TqzZEVCuadre::ExecuteCommand(uint8_t kind)
{
    // Find, Go To, Refresh and the windows' own commands only.
    if (kind == 3 || kind == 4 || kind == 6 || kind > 10) TkxMFDataRO::ExecuteCommand(kind);
}

// Forces a recomputation by writing the same period again. Clearing the field first makes the
// second write a real change of value, and the text has to be saved before that.
void TqzZEVCuadre::ReloadData()
{
    TDataSet* t = dcTemporal->Query();
    if (t->State() != TDataSetState::Edit && t->State() != TDataSetState::Insert) t->Edit();
    TField* periodo = dcTemporal->FieldByName(kTexto1Cuadre);
    const QString texto = periodo->AsString();
    periodo->Clear();
    periodo->SetAsString(texto);
}

void TqzZEVCuadre::AfterShowModule()
{
    ExpandAllPages();
    TkxMFDataRO::AfterShowModule();
    UpdateCaption();
}

void TqzZEVCuadre::DetalleDe(const QString& clase)
{
    // With no docked window of that class, or one that is not a grid, nothing happens.
    if (auto* grid = dynamic_cast<TkxModuleFormGrid*>(FindDockedModule(clase))) grid->GridDblClick();
}

void TqzZEVCuadre::ImprimirDe(const QString& clase)
{
    if (auto* grid = dynamic_cast<TkxModuleFormGrid*>(FindDockedModule(clase)))
        if (TkxGridPanel* panel = grid->GridPanel()) panel->Print();
}

// ------------------------------------------------------------ TqzZEVCuadreTotales

TqzZEVCuadreTotales::TqzZEVCuadreTotales(QObject* caller, bool embedded) : TkxModuleFormGrid(caller, embedded) {}

TqzZEVCuadreTotales::~TqzZEVCuadreTotales() = default;

void TqzZEVCuadreTotales::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    dcTemporal = dynamic_cast<accounting::TdcZEVTemporal*>(Link().Caller.data());
    // Noted before the next line fills dcTemporal, since afterwards a borrowed component could not
    // be told from an own one.
    const bool propia = dcTemporal == nullptr;
    if (propia) dcTemporal = CreateDataComponent<accounting::TdcZEVTemporal>(this, Connection());
    DataSets().Add(dcTemporal->Query());
    SetDataSet(dcTemporal->Query());
    if (!propia) SetSharedDataSet(true);
    SetTitle(Titulo());
    // The grid shows the totals, while the window's own data set stays the scratch record, whose
    // changes call for new totals.
    SetGridDataSet(Totales());
    SetDefaultColumns(Columnas());
    // Browse only; the shared period stays editable in the main window.
    SetGridMode(1);
}

QString TqzZEVCuadreTotales::Periodo() const
{
    TDataSet* t = dcTemporal->Query();
    // Empty while the data set is closed or has no record, so callers need no check of their own.
    return t->Active() && !t->IsEmpty() ? dcTemporal->FieldByName(kTexto1Cuadre)->AsString() : QString();
}

void TqzZEVCuadreTotales::OpenData()
{
    TkxModuleFormGrid::OpenData();
    Calcular(QStringLiteral("NULO"), false);
}

void TqzZEVCuadreTotales::MainDataChange()
{
    TDataSet* t = dcTemporal->Query();
    if (!t->Active() || t->IsEmpty()) return;
    // No period chosen yet: nothing shown, as on opening (a blank period
    // would sum every year).
    const QString periodo = Periodo();
    TkxHourglass reloj;
    if (periodo.trimmed().isEmpty()) Calcular(QStringLiteral("NULO"), false);
    else Calcular(periodo, true);
}

// Detects a failed move by comparing record numbers, so First on the first record beeps too, as
// does an unknown kind.
void NavegarTemporal(TDataSet* t, int kind)
{
    const int antes = t->RecNo();
    switch (kind) {
    case 0: t->First(); break;
    case 1: t->Prior(); break;
    case 2: t->Next(); break;
    case 3: t->Last(); break;
    default: break;
    }
    if (t->RecNo() == antes) QApplication::beep();
}

// Each filter must hold three strings, read by index without a check. They are added before the
// window is shown; a window of neither kind opens unfiltered.
void MostrarListadoConFiltros(const QString& clase, QObject* caller, const QList<QStringList>& filtros)
{
    TkxModuleForm* w = CreateModule(clase, caller);
    if (!w) return;
    // Declared after the null check, so the guard always holds a window.
    TLiberarCuadre liberar{w};
    for (const QStringList& f : filtros) {
        if (auto* vistas = dynamic_cast<TkxModuleViewsForm*>(w)) vistas->GetFieldFilters().Add(f[0], f[1], f[2]);
        else if (auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(w)) informe->GetFieldFilters().Add(f[0], f[1], f[2]);
    }
    w->ShowModuleModal();
}

void TqzZEVCuadreTotales::Navigate(int kind)
{
    // Moves the scratch record, not the selected row of the totals.
    NavegarTemporal(dcTemporal->Query(), kind);
}

void TqzZEVCuadreTotales::MostrarConFiltros(const QString& clase, const QList<QStringList>& filtros)
{
    MostrarListadoConFiltros(clase, this, filtros);
}

void TqzZEVCuadreTotales::DetalleCuenta(const QString& cuenta)
{
    if (cuenta.trimmed().isEmpty()) {
        ShowMessageKind(kDobleClicCuenta, QString(), TMsgDlgType::mtInformation);
        return;
    }
    // The two filters work together: the period's text limits the entries by Fecha, and the
    // trimmed account limits their lines by Cuenta.
    MostrarConFiltros(QStringLiteral("TqzZEV541D"), {{QStringLiteral("ZEVAsientosCab"), QStringLiteral("Fecha"), Periodo()},
                                                      {QStringLiteral("ZEVAsientosLin"), QStringLiteral("Cuenta"), cuenta.trimmed()}});
}

} // namespace tax
