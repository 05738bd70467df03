/*
 * Shows one remittance with its bills and lets the user take it through its states. The record
 * lives in dcRemesas, the rules in Proceso, which works on that same component, and the lines and
 * total in two memory data sets that CargarLineas refills. Actions follow one pattern: check that
 * a saved remittance in the right state is shown, ask the user, call Proceso, then reload the
 * lines. Each reload ends by enabling or disabling the actions from the state: 0 is still open, 1
 * is processed and 2 is posted.
 */
#include "treasury/ui/qzCA640.h"

#include "accounting/ui/zevDisenos_p.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/data/kxClass.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "portfolio/dmEfectos.h"
#include "treasury/dmRemesasCobrosLin.h"
#include "treasury/puRemesasCobros.h"
#include "treasury/ui/qzCA640A.h"
#include "treasury/ui/qzCA640C.h"
#include "treasury/ui/qzNumeroRemesa.h"

#include <QAction>
#include <QMenu>

namespace treasury {

namespace {

namespace disenos = accounting::disenos;

// The remittance's fields over the lines, the total under them.
const disenos::TFilas kCabeceraCA640 = {
    {{"Numero", "Número", 100}, {"Serie", "Serie", 60}, {"Banco", "Banco / Gestor", 80}, {"Tipo", "Tipo", 260}},
    {{"Fecha", "Fecha Presentación", 90, 116}, {"FechaDescuento", "Fecha Descuento", 90}, {"Estado", "Estado", 100},
     {"Comentario", "Comentario", 200}},
};
// These two fields come from the variables data set, not from the remittance; CargarLineas fills
// them.
const disenos::TFilas kTotalCA640 = {{{"TotalRemesa", "Total Remesa", 120}, {"CALNombreBanco", "Nombre Banco / Gestor", 300}}};

// The heights have to fit together: the header takes 62, so the grid starts at 62, and with 420
// for the grid and 36 for the totals they use 518 of the form's 520.
QString DisenoCA640(TDataSet* remesas, TDataSet* variables, TDataSet* lineas)
{
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(QStringLiteral("TqzCA640"), 1000, 520);
    disenos::PanelFilas(t, QStringLiteral("PanelCabecera"), QStringLiteral("alTop"), 1000, 62, remesas, kCabeceraCA640,
                        QString(), orden);
    disenos::PanelFilas(t, QStringLiteral("PanelTotales"), QStringLiteral("alBottom"), 1000, 36, variables, kTotalCA640,
                        QStringLiteral("V"), orden);
    disenos::PanelRejilla(t, 62, 1000, 420, orden++,
                          QStringLiteral("Documento;NumeroVto;Cuenta;Nombre;CCC;FechaVto;Dias;ImportePdte;Cancelado;TipoMandato;"
                                         "TipoAdeudo;Sufijo"),
                          lineas);
    t.Fin();
    return t.Texto();
}

// Covers a new record as well as a changed one; DataChanged uses it to hold back reloads, and the
// number menu to allow assigning.
bool Editando(const TDataSet* ds) { return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert; }

} // namespace

TqzCA640::TqzCA640(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

// Defined here, where TpuRemesaCobros is a complete type: the header just declares it, and the
// unique_ptr needs the full class to delete it.
TqzCA640::~TqzCA640() = default;

// The order matters: Proceso is built on dcRemesas, and the menus and hooks come last because they
// use the process, the fields and the memory data sets.
void TqzCA640::mfOnCreate()
{
    RememberPosition = 1;
    dcRemesas = CreateDataComponent<portfolio::TdcRemesasCobros>(this, Connection());
    Proceso = std::make_unique<TpuRemesaCobros>(*Connection(), dcRemesas);
    dmLineas = CreateMemoryDataComponent<TdmRemesasCobrosLin>(this, QStringLiteral("RemesasCobrosLin"));
    dmVariables = CreateMemoryDataComponent<TdmVariablesRemesa>(this, QStringLiteral("Variables"));
    dmLineas->DataSet()->Open();
    // The grid cannot be typed into; bills enter and leave through Proceso, and the lines are then
    // read again.
    dmLineas->DataSet()->SetReadOnly(true);
    dmVariables->SetTotal(Money());
    DataSets().Add(dcRemesas->Query());
    ExtraDataSets().Add(dmLineas->DataSet());
    ExtraDataSets().Add(dmVariables->DataSet());
    SetDataSet(dcRemesas->Query());
    SetTitle(QStringLiteral("Remesa Cobros"));
    SetCaptionFields(QStringLiteral("Numero"));
    BuildMenus();
    BuildHooks();
}

// The default layout is seen to before the base class loads the user's settings. Its text is built
// in a callback, from data sets that mfOnCreate has already created.
void TqzCA640::LoadUserSettings()
{
    disenos::AsegurarDiseno(Connection(), ClassName(),
                            [&] { return DisenoCA640(dcRemesas->Query(), dmVariables->DataSet(), dmLineas->DataSet()); });
    TkxMFData::LoadUserSettings();
}

void TqzCA640::BuildMenus()
{
    QMenu* efectos = AddMenu(QStringLiteral("E&fectos"), QStringLiteral("mnuEfectos"));
    actAnadir = AddAction(QString::fromUtf8("Añadir Efectos..."), efectos, 0, QStringLiteral("actAnadirEfectos"), QString(),
                          [this] { AnadirEfectos(); });
    actExcluir = AddAction(QStringLiteral("Excluir Efecto"), efectos, 0, QStringLiteral("actExcluirEfecto"), QString(),
                           [this] { ExcluirEfecto(); });
    efectos->addSeparator();
    actVerEfecto = AddAction(QStringLiteral("Ver Efecto"), efectos, 0, QStringLiteral("actVerEfecto"), QString(), [this] { VerEfecto(); });

    QMenu* acciones = AddMenu(QStringLiteral("Acci&ones"), QStringLiteral("mnuAcciones"));
    actNueva = AddAction(QStringLiteral("Nueva Remesa"), acciones, 0, QStringLiteral("actNuevaRemesa"), QStringLiteral("F6"),
                         [this] { AppendMainRecord(); });
    actProcesar = AddAction(QStringLiteral("Procesar..."), acciones, 0, QStringLiteral("actProcesar"), QStringLiteral("F9"),
                            [this] { Procesar(); });
    acciones->addSeparator();
    actImprimirLista = AddAction(QStringLiteral("Imprimir Lista..."), acciones, 0, QStringLiteral("actImprimirLista"), QString(),
                                 [this] { ImprimirLista(); });
    actImprimirRecibos = AddAction(QStringLiteral("Imprimir Recibos..."), acciones, 0, QStringLiteral("actImprimirRecibos"),
                                   QString(), [this] { ImprimirRecibos(); });
    actGenerarArchivo = AddAction(QStringLiteral("Generar Archivo Bancario..."), acciones, 0, QStringLiteral("actGenerarArchivo"),
                                  QString(), [this] { GenerarArchivo(); });
    actContabilizar = AddAction(QStringLiteral("Contabilizar..."), acciones, 0, QStringLiteral("actContabilizar"), QString(),
                                [this] { Contabilizar(); });
    acciones->addSeparator();
    actRetroceder = AddAction(QStringLiteral("Retroceder..."), acciones, 0, QStringLiteral("actRetroceder"), QStringLiteral("Alt+F9"),
                              [this] { Retroceder(); });

}

void TqzCA640::BuildHooks()
{
    TNumeroRemesa numero;
    numero.Cargar = [this](const QString& n) { return Proceso->Cargar(n); };
    // Looks the number up with a separate component, so that the check does not move dcRemesas
    // away from the remittance on screen.
    numero.Existe = [this](const QString& n) {
        portfolio::TdcRemesasCobros otra(nullptr, Connection());
        return otra.SelectByPK(Variant(n));
    };
    numero.Recargar = [this] { CargarLineas(); };
    // Does nothing unless the record is being edited or inserted.
    numero.Asignar = [this] {
        if (Editando(dcRemesas->Query())) Proceso->AsignarNumero();
    };
    numero.Buscar = [this] { Find(); };
    mnuNumero = InstalarNumeroRemesa(this, dcRemesas->FieldByName(QStringLiteral("Numero")), numero);
    // A number typed over a shown remittance moves to that one.
    Proceso->PermitirEdicion = [] { return NumeroRemesaEnFoco(); };
    // A new bank changes just the name shown under the lines, so they are not read again here.
    dcRemesas->FieldByName(QStringLiteral("Banco"))->OnChange = [this](TField* f) {
        dmVariables->SetNombreBanco(Proceso->NombreBanco(f->AsString()));
    };
    // A changed date has the lines read again from Proceso; with no lines there is nothing to
    // refresh.
    dcRemesas->FieldByName(QStringLiteral("Fecha"))->OnChange = [this](TField*) {
        if (!dmLineas->DataSet()->IsEmpty()) CargarLineas();
    };
}

// ------------------------------------------------------------ data

bool TqzCA640::HayRemesa() const
{
    const TDataSet* ds = dcRemesas->Query();
    return ds->Active() && !ds->IsEmpty() && ds->State() != TDataSetState::Insert;
}

// Gives 0 without a saved remittance, the same value as an open one, so callers that need a real
// remittance must test HayRemesa too.
int TqzCA640::Estado() const { return HayRemesa() ? Proceso->Estado() : 0; }

// The one place where lines, total, bank name and m_cargada are set, which keeps them about the
// same remittance. The total is summed from the lines just read: bills of 100.00 and 50.50 give
// 150.50. Without a saved remittance everything is cleared.
void TqzCA640::CargarLineas()
{
    TkxHourglass hourglass;
    if (HayRemesa()) {
        const QList<TLineaRemesaCobro> lineas = Proceso->Lineas();
        dmLineas->Llenar(lineas);
        Money total;
        for (const TLineaRemesaCobro& l : lineas) total += l.ImportePdte;
        dmVariables->SetTotal(total);
        dmVariables->SetNombreBanco(Proceso->NombreBanco(dcRemesas->FieldByName(QStringLiteral("Banco"))->AsString()));
        // DataChanged compares this number with the current one to tell whether the lines on
        // screen are out of date.
        m_cargada = Proceso->Numero();
    } else {
        dmLineas->Llenar({});
        dmVariables->SetTotal(Money());
        dmVariables->SetNombreBanco(QString());
        m_cargada.clear();
    }
    ActualizarAcciones();
}

void TqzCA640::OpenData()
{
    // A key passed by the caller wins; when it is empty or its text is blank, the remembered
    // position is used.
    const Variant key = !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().isEmpty() ? Link().InputValue : StoredPosition;
    dcRemesas->SelectByPK(key);
    CargarLineas();
}

void TqzCA640::DataReloaded()
{
    // The remittance is loaded again through Proceso by its own number before its lines are
    // rebuilt.
    if (HayRemesa()) Proceso->Cargar(Proceso->Numero());
    CargarLineas();
}

void TqzCA640::DataChanged()
{
    TkxMFData::DataChanged();
    const QString actual = HayRemesa() ? Proceso->Numero() : QString();
    // The lines are read again just when another remittance has become current. With 12 loaded,
    // moving to 13 reloads, while a further change on 13 refreshes the actions alone. During an
    // edit or insert the reload is held back.
    if (actual != m_cargada && !Editando(dcRemesas->Query())) CargarLineas();
    else ActualizarAcciones();
}

void TqzCA640::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    // Find stays available whatever the base class decided, as it posts pending changes itself
    // before searching.
    if (actFind) actFind->setEnabled(true);
}

void TqzCA640::ActualizarAcciones()
{
    // mfOnCreate attaches the data set before BuildMenus creates the actions, so a call arriving
    // in between must find nothing to do.
    if (!actProcesar) return;
    const bool hay = HayRemesa();
    const int estado = Estado();
    const int tipo = hay ? Proceso->Tipo() : 0;
    // Needs no saved remittance: AnadirEfectos posts first, so bills can be added straight to one
    // that is still being inserted.
    actAnadir->setEnabled(estado == 0);
    actExcluir->setEnabled(hay && estado == 0 && !dmLineas->DataSet()->IsEmpty());
    actVerEfecto->setEnabled(!dmLineas->DataSet()->IsEmpty());
    actProcesar->setEnabled(hay && estado == 0);
    actImprimirLista->setEnabled(hay && estado != 0);
    actImprimirRecibos->setEnabled(hay && estado != 0);
    // Type 3 has no bank file. In state 1 it can still be printed, posted and taken back; in state
    // 2 any type can just be printed or taken back.
    actGenerarArchivo->setEnabled(hay && estado == 1 && tipo != 3);
    actContabilizar->setEnabled(hay && estado == 1);
    actRetroceder->setEnabled(hay && estado != 0);
}

void TqzCA640::AfterShowModule()
{
    TkxMFData::AfterShowModule();
    // The double click is hooked after the base class has shown the window, and skipped when there
    // is no grid panel or grid.
    if (TkxGridPanel* panel = GridPanel())
        if (TkxDBGrid* g = panel->Grid()) g->OnDblClick = [this](TkxCustomDBGrid*) { VerEfecto(); };
    ActualizarAcciones();
}

void TqzCA640::Navigate(int kind)
{
    // A move that fails beeps; the lines are read again either way.
    if (!dcRemesas->Navigate(kind)) WarningBeep();
    CargarLineas();
}

void TqzCA640::Find()
{
    PostPendingChanges();
    const QString key = PickRecordKey(QStringLiteral("TqzCA641"));
    // An empty key means nothing was picked, and the current remittance stays.
    if (!key.isEmpty()) {
        Proceso->Cargar(key);
        CargarLineas();
    }
    SelectActiveControlText(this);
}

// Throwing here leaves before a question is set, so neither the remittance nor a line can be
// deleted through this path once the state has left 0.
void TqzCA640::GetDeleteQuestion(TDataSet* dataSet, QString& question)
{
    if (Estado() != 0) {
        WarningBeep();
        throw EAbort(QString());
    }
    question = dataSet == dmLineas->DataSet() ? QStringLiteral("¿Desea excluir este efecto de la Remesa?")
                                              : QStringLiteral("¿Borrar Remesa?");
}

// ------------------------------------------------------------ actions

int TqzCA640::LineaActual() const
{
    const TDataSet* ds = dmLineas->DataSet();
    return ds->Active() && !ds->IsEmpty() ? ds->FieldByName(QStringLiteral("Numero"))->AsInteger() : 0;
}

void TqzCA640::AnadirEfectos()
{
    // Posting comes before the check, because a remittance being inserted counts as present only
    // once it is saved.
    PostPendingChanges();
    if (!HayRemesa()) return;
    auto* w = dynamic_cast<TqzCA640A*>(CreateModule(QStringLiteral("TqzCA640A"), this));
    if (!w) return;
    // Frees the picker on every way out from here, including a cancelled dialog or an exception.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    const int tipo = Proceso->Tipo();
    const QString sufijo = Proceso->SufijoBanco();
    // Types 1 and 5 preset the mandate kind to B2B, and 0, 2, 4 and 6 to Directo; type 3 gets no
    // presets. The suffix preset adds an alternative to the bank's own: a suffix 001 becomes
    // "001|nulo".
    if (tipo == 0 || tipo == 2 || tipo == 4 || tipo == 6 || tipo == 1 || tipo == 5) {
        w->Preset(QStringLiteral("SEPA_TipoMandato"), (tipo == 1 || tipo == 5) ? QStringLiteral("B2B") : QStringLiteral("Directo"));
        w->Preset(QStringLiteral("SEPA_Sufijo"), sufijo + QStringLiteral("|nulo"));
    }
    if (w->ShowModuleModal() != mrOk) return;
    QList<int> efectos;
    for (int i = 0; i < w->NumSeleccionados(); ++i) efectos << w->EfectoSeleccionado(i);
    TkxHourglass hourglass;
    Proceso->AnadirEfectos(efectos);
    CargarLineas();
}

void TqzCA640::ExcluirEfecto()
{
    const int efecto = LineaActual();
    if (!efecto || Estado() != 0) return;
    if (ShowMessageDlgEx(QStringLiteral("¿Desea excluir este efecto de la Remesa?"), QString(), TMsgDlgType::mtConfirmation, mbYesNo,
                         1, false, 0) != mrYes)
        return;
    Proceso->ExcluirEfecto(efecto);
    CargarLineas();
}

void TqzCA640::VerEfecto()
{
    const int efecto = LineaActual();
    if (!efecto) return;
    AbrirModal(QStringLiteral("TqzCA601"), Variant(efecto));
    // The bill may have been changed in its window, so the lines and the total are read again.
    CargarLineas();
}

// Opens a window by class name, waits for it and frees it on leaving. An empty value opens it
// without a key; otherwise the value is passed as its primary key.
void TqzCA640::AbrirModal(const QString& clase, const Variant& valor)
{
    TkxModuleForm* w = CreateModule(clase, this);
    if (!w) return;
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    if (!valor.IsEmpty()) {
        w->Link().InputValue = valor;
        w->Link().SetInputKind(QStringLiteral("PK"));
    }
    w->ShowModuleModal();
}

void TqzCA640::Procesar()
{
    PostPendingChanges();
    if (!HayRemesa()) return;
    // Proceso asks for the folder and the posting data through these callbacks, whose answers come
    // back in the reference parameters.
    TDialogosRemesaCobros dialogos;
    dialogos.Carpeta = [this](QString& carpeta) { return TqzCA640C::Pedir(this, carpeta); };
    dialogos.Contabilizar = [this](QDate& fecha, bool& deudas) { return TqzCA640D::Pedir(this, fecha, deudas); };
    // The reload sits in a destructor so that it also runs when processing throws, and the window
    // then shows whatever state was reached. On success it runs after MostrarAsiento.
    struct TRecargar {
        TqzCA640* w;
        ~TRecargar() { w->CargarLineas(); }
    } recargar{this};
    Proceso->Procesar(dialogos);
    MostrarAsiento();
}

void TqzCA640::MostrarAsiento()
{
    // Processing may end without posting, so the entry is shown just in state 2 and with a
    // positive entry number.
    if (Proceso->Estado() != 2) return;
    const int numero = dcRemesas->FieldByName(QStringLiteral("AsientoNumero"))->AsInteger();
    if (numero <= 0) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV521"), this);
    if (!w) return;
    // The key has two parts in a fixed order, the year's field first and the entry number second.
    // The window is opened without waiting and is not freed here.
    w->Link().InputValue =
        Variant(VariantList{Variant(dcRemesas->FieldByName(QStringLiteral("AsientoEjercicio"))->AsInteger()), Variant(numero)});
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

void TqzCA640::GenerarArchivo()
{
    if (!HayRemesa() || Estado() != 1) return;
    QString carpeta;
    // Cancelling the folder dialog leaves before anything is written.
    if (!TqzCA640C::Pedir(this, carpeta)) return;
    TkxHourglass hourglass;
    Proceso->GenerarArchivoBancario(carpeta);
}

void TqzCA640::Contabilizar()
{
    if (!HayRemesa() || Estado() != 1) return;
    const TField* descuento = dcRemesas->FieldByName(QStringLiteral("FechaDescuento"));
    // The dialog starts from the discount date, or from a null date when the field is empty. The
    // date and flag then passed to Proceso are the ones the dialog leaves in these variables.
    QDate fecha = descuento->IsNull() ? QDate() : descuento->AsDateTime().date();
    bool deudas = false;
    if (!TqzCA640D::Pedir(this, fecha, deudas)) return;
    struct TRecargar {
        TqzCA640* w;
        ~TRecargar() { w->CargarLineas(); }
    } recargar{this};
    Proceso->Contabilizar(fecha, deudas);
    MostrarAsiento();
}

void TqzCA640::Retroceder()
{
    if (!HayRemesa() || Estado() == 0) return;
    // Reloads on success and on an exception alike, since the step back changes which actions are
    // allowed.
    struct TRecargar {
        TqzCA640* w;
        ~TRecargar() { w->CargarLineas(); }
    } recargar{this};
    Proceso->Retroceder();
}

void TqzCA640::ImprimirLista()
{
    if (!HayRemesa()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzCA640B"), this);
    if (!w) return;
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    // The filter limits the list to this remittance and must be added before the window is shown.
    if (auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(w))
        informe->GetFieldFilters().Add(QStringLiteral("RemesasCobros"), QStringLiteral("Numero"), Proceso->Numero());
    w->ShowModuleModal();
}

void TqzCA640::ImprimirRecibos()
{
    if (!HayRemesa()) return;
    // The receipts' print window, by class name: until it is there the
    // factory says the class is missing.
    AbrirModal(QStringLiteral("TqzCA621"), Variant(Proceso->Numero()));
}

} // namespace treasury
