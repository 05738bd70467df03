/*
 * Runs the cost and stock recalculations from their option windows. The costs window stores its
 * options, opens a log window and hands them to Start, which either works through the companies at
 * once or sets a time for later. A one-second timer of the log window compares that time with the
 * clock and begins the run. Two flags tie these methods together: m_programado says that a start
 * is pending, m_corriendo that a run is going on, and the timer does nothing unless the first is
 * set and the second is not. The two stock windows do their work directly in Execute.
 */
#include "stock/ui/qzPR903.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxProDlgText.h"
#include "masters/dmEmpresa.h"
#include "stock/qzRecalcularCostes.h"
#include "stock/spProductos.h"
#include "stock/stockTotales.h"
#include "stock/ui/qzDiariosMovProductos.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace stock {

namespace {

// These names serve twice, as row names in the option sheet and as keys of the user's stored
// settings. Renaming one means that values stored under the old name are no longer found.
const QString kEmpresas = QStringLiteral("Empresas");
const QString kRecalcular = QStringLiteral("Recalcular");
const QString kModo = QStringLiteral("Modo");
const QString kAutomatico = QStringLiteral("Automatico");
const QString kHoraInicio = QStringLiteral("HoraInicio");
const QString kRepetir = QStringLiteral("Repetir");

// The activity rows of the log window.
class TdmLogRecalculo : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    // Fecha holds ready text, not a date: a ten-character date, a space and eight characters of
    // time make 19 of the 20 allowed. AddLog cuts the activity to the same 255 characters that are
    // declared here.
    void DefineFields() override
    {
        AddStringField(QStringLiteral("Fecha"), 20)->SetDisplayWidth(20);
        AddStringField(QStringLiteral("Actividad"), 255)->SetDisplayWidth(200);
    }
};

// The first main form among the top-level widgets decides. Without one the answer is false, so a
// window shown on its own does not start by itself.
bool ModoServicio()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = dynamic_cast<TkxMainForm*>(w)) return main->ServiceMode();
    return false;
}

// An empty display name is replaced by a fixed one, so the warnings built from it have no gap.
QString NombrePrograma()
{
    const QString nombre = QApplication::applicationDisplayName();
    return nombre.isEmpty() ? QStringLiteral("VAVAZ SQL") : nombre;
}

} // namespace

// ------------------------------------------------------------ TqzPR903

void TqzPR903::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(0);
    SetTitle(QStringLiteral("Recalcular Costes"));
    resize(520, 260);
    m_empresas = OptionSheet->Add(QStringLiteral("Empresas"), kEmpresas, ntString);
    m_empresas->LookupListClass = LookUpListClassOf<masters::TluEmpresa>();
    m_recalcular = OptionSheet->Add(QStringLiteral("Recalcular"), kRecalcular, ntList);
    // The position in the list is the value that gets stored and passed on: Start takes 0 as the
    // full recalculation. The entries must keep their order, here and in the mode list below,
    // where 1 means scheduled.
    m_recalcular->Items() = QStringList{QStringLiteral("Todo"), QStringLiteral("Solo Pendientes")};
    m_modo = OptionSheet->Add(QStringLiteral("Modo"), kModo, ntList);
    m_modo->Items() = QStringList{QStringLiteral("Manual"), QStringLiteral("Programado")};
    TkxDataSheetNode* automatico = OptionSheet->Add(QStringLiteral("Si Programado"), kAutomatico, ntGroup);
    m_hora = OptionSheet->AddChild(automatico, QStringLiteral("Hora Inicio"), ntString, kHoraInicio);
    // Fills 24 entries from "00:00" to "23:00"; the number is padded to two digits, so 7 gives
    // "07:00". The default "01:00" of LoadUserSettings is one of them.
    for (int h = 0; h < 24; ++h) m_hora->Items() << QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'));
    m_hora->EditStyle = 2;
    m_repetir = OptionSheet->AddChild(automatico, QStringLiteral("Repetir Todos los dias"), ntBoolean, kRepetir);
    automatico->Expand();
    btnUser->setText(QStringLiteral("Ver Logs Recalculo"));
    // The width comes from the caption in the button's own font plus 24 pixels of margin, so the
    // text has to be set first.
    btnUser->setMinimumWidth(btnUser->fontMetrics().horizontalAdvance(btnUser->text()) + 24);
    btnUser->show();
    btnStart->setText(QStringLiteral("Seguir >"));
}

void TqzPR903::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    // A user without stored options gets the current company, the full recalculation, manual mode,
    // 01:00 and daily repetition.
    m_empresas->SetValue(Variant(ReadUserString(kEmpresas, QString::number(CurrentCompany()))));
    m_recalcular->SetValue(Variant(ReadUserInteger(kRecalcular, 0)));
    m_modo->SetValue(Variant(ReadUserInteger(kModo, 0)));
    m_hora->SetValue(Variant(ReadUserString(kHoraInicio, QStringLiteral("01:00"))));
    m_repetir->SetValue(Variant(ReadUserBool(kRepetir, true)));
}

void TqzPR903::SaveUserSettings()
{
    WriteUserString(kEmpresas, m_empresas->GetValue().ToString());
    WriteUserInteger(kRecalcular, m_recalcular->GetAsInteger());
    WriteUserInteger(kModo, m_modo->GetAsInteger());
    WriteUserString(kHoraInicio, m_hora->GetValue().ToString());
    WriteUserBool(kRepetir, m_repetir->GetValue().ToBool());
    TkxModuleOptionsForm::SaveUserSettings();
}

void TqzPR903::Execute()
{
    // Stored before the log window opens, so the options are kept even if the run then fails.
    SaveUserSettings();
    // The data audit stays as configured: the lines the run re-prices are
    // audited like any other change.
    TqzPR903L* log = CrearVentana<TqzPR903L>(this);
    // In manual mode this call comes back after the last company has been handled. In scheduled
    // mode it returns as soon as the time is set, and the log window's timer does the rest.
    log->Start(m_empresas->GetValue().ToString(), m_recalcular->GetAsInteger(), m_repetir->GetValue().ToBool(),
               m_hora->GetValue().ToString(), m_modo->GetAsInteger());
}

void TqzPR903::UserButtonClick(QObject*)
{
    // The hook may be unset; the button then does nothing.
    if (DesktopOpenHook()) DesktopOpenHook()(QUrl::fromLocalFile(RecalculoCostesLogPath()));
}

void TqzPR903::ModuleShown()
{
    TkxModuleOptionsForm::ModuleShown();
    if (!ModoServicio() || m_modo->GetAsInteger() != 1) return;
    // The start waits until control is back in the event loop, because a manual or long action
    // inside the show event would hold up the window's own appearance. With this window as the
    // context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        RunButton(btnStart);
        // The window itself: in the program's main window, its frame there.
        if (QMdiSubWindow* frame = SubWindow()) frame->showMinimized();
        else showMinimized();
    });
}

// ------------------------------------------------------------ TqzPR903L

TqzPR903L::TqzPR903L(QObject* caller, bool embedded) : TkxModuleFormGrid(caller, embedded)
{
}

void TqzPR903L::mfOnCreate()
{
    SetTitle(QStringLiteral("Recalculo de Costes"));
    FitMode = 2;
    m_log = CreateMemoryDataComponent<TdmLogRecalculo>(this, QStringLiteral("dsLogRecalculo"));
    TDataSet* ds = m_log->DataSet();
    // The dataset is opened and handed to the form before the base class creates the rest, unlike
    // in the option windows, where the base comes first.
    ds->Open();
    DataSets().Add(ds);
    SetDataSet(ds);
    SetSharedDataSet(true);
    SetGridDataSet(ds);
    SetDefaultColumns(QStringLiteral("Fecha;Actividad"));
    TkxModuleFormGrid::mfOnCreate();
    SetGridMode(1);
    // The activity texts are long.
    setMinimumSize(980, 380);
    // The timer runs from creation on, but its ticks have no effect until ScheduleNext raises
    // m_programado. A scheduled start can therefore come about a second after its time.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { TimerTick(); });
    m_timer->start();
}

// Writes one activity to the grid and to the log file with the same instant, taken once at the
// top, so both can be matched.
void TqzPR903L::AddLog(const QString& texto)
{
    const QDateTime ahora = CurrentDateTime();
    TDataSet* ds = m_log->DataSet();
    // The rows are read-only for the user; the lock is lifted just for this append and set again
    // after the post.
    ds->SetReadOnly(false);
    ds->Append();
    ds->FieldByName(QStringLiteral("Fecha"))
        ->SetAsString(QLocale().toString(ahora.date(), QLocale::ShortFormat) + u' ' + QLocale().toString(ahora.time(), QStringLiteral("hh:mm:ss")));
    ds->FieldByName(QStringLiteral("Actividad"))->SetAsString(texto.left(255));
    ds->Post();
    ds->SetReadOnly(true);
    // The activity texts are long.
    for (int i = 0; i < Grid()->Columns().Count(); ++i)
        if (Grid()->Columns()[i]->FieldName() == QLatin1String("Actividad"))
            Grid()->Columns()[i]->SetWidth(Grid()->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 95);

    try {
        // The file receives the whole text, while the grid row above was cut to 255 characters.
        EscribirLogRecalculo(RecalculoCostesLogPath(), LineaLogRecalculo(ahora, CurrentUserLogin(), texto));
    } catch (...) {
        // The line is lost; the run goes on.
    }
}

// The numbers are list positions: recalcular 0 asks for the full recalculation and other values
// for the pending part, modo 1 schedules and other values run now. A start still pending from an
// earlier call is dropped.
void TqzPR903L::Start(const QString& empresas, int recalcular, bool repetir, const QString& horaInicio, int modo)
{
    ShowModule();
    // The activity is long: the window is as wide as it needs.
    m_programado = false;
    m_repetir = repetir;
    m_empresas = EmpresasRecalculo(empresas);
    m_completo = recalcular == 0;
    if (modo == 1) {
        m_horaInicio = HoraInicioRecalculo(horaInicio);
        ScheduleNext();
    } else {
        RunAll();
    }
}

void TqzPR903L::ScheduleNext()
{
    // The time is worked out from the clock at this moment, so after a long run it counts from the
    // run's end. The flag is raised last, when m_proximo already holds the new time that TimerTick
    // will compare.
    m_proximo = ProximoInicioRecalculo(CurrentDateTime(), m_horaInicio);
    AddLog(QString::fromUtf8("Próximo Inicio programado para el dia: ") + m_proximo.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    m_programado = true;
}

// A tick that comes late still starts the run, since the test is whether the time has been
// reached. The flag is cleared before RunAll, which processes events and so lets further ticks in;
// those return at the first line. The next start is set after the run has ended, and without
// repetition none is set.
void TqzPR903L::TimerTick()
{
    if (!m_programado || m_corriendo || CurrentDateTime() < m_proximo) return;
    m_programado = false;
    RunAll();
    if (m_repetir) ScheduleNext();
}

void TqzPR903L::RunAll()
{
    m_corriendo = true;
    // Declared outside the loop so that a cancellation reaches beyond the current company: with
    // companies 1, 2 and 3, cancelling during 2 means that 3 is not begun.
    bool cancelado = false;
    TkxModuleStatusBar& barra = ModuleStatusBar();
    for (const QString& empresa : m_empresas) {
        if (cancelado) break;
        QElapsedTimer reloj;
        reloj.start();
        AddLog(QStringLiteral("Recalculando Empresa: ") + empresa);
        // A new object for each company, so the counts, phase and item logged below belong to that
        // company alone. It lives outside the try block because the error row still reads from it.
        TqzRecalcularCostes recalculo(this);
        barra.BeginProcess();
        // There may be no progress dialog, and then nothing sets the flag. The callbacks refer to
        // locals of this method and must not be called after it has ended.
        if (TkxProcessDialog* d = barra.ProcessDialog()) d->SetOnCancel([&cancelado] { cancelado = true; });
        recalculo.Progreso.Tarea = [&barra](const QString& t) { barra.SetProcessTask(t); };
        recalculo.Progreso.Fase = [&barra](const QString& f) { barra.SetProcessPhase(f); };
        recalculo.Progreso.Pasos = [&barra](int n) { barra.SetProcessCount(n); };
        recalculo.Progreso.Paso = [&barra] { barra.StepProcess(); };
        // The run occupies the window's thread, so waiting events are processed before the answer
        // is given. This lets a click on the cancel button set the flag before it is read.
        recalculo.Progreso.Cancelado = [&cancelado] {
            QCoreApplication::processEvents();
            return cancelado;
        };
        try {
            recalculo.Execute(empresa.toInt(), m_completo);
            barra.EndProcess();
            AddLog(QStringLiteral("Recalculo Finalizado. Tiempo: ") + TiempoRecalculo(reloj.elapsed()) +
                   QStringLiteral(" - Registros Modificados: ") + QString::number(recalculo.Modificados) +
                   QStringLiteral(" - Registros Procesados: ") + QString::number(recalculo.Procesados) +
                   QStringLiteral(" - Bucles: ") + QString::number(recalculo.Bucles));
        } catch (const std::exception& e) {
            // An error ends the progress display too, then becomes a log row, and the loop goes on
            // with the next company.
            barra.EndProcess();
            // The framework's own exceptions carry their text in Message(); for the others what()
            // is read as UTF-8.
            const auto* kx = dynamic_cast<const EkxBase*>(&e);
            AddLog(QStringLiteral("ERROR: ") + (kx ? kx->Message() : QString::fromUtf8(e.what())) + QStringLiteral(". Fase: ") +
                   recalculo.Fase + QStringLiteral(". Procesando: ") + recalculo.Procesando);
        }
    }
    m_corriendo = false;
}

// Asks just when a start is pending. On "no" the window stays and the start still stands; on "yes"
// the cancellation is logged and the flag cleared, so a later tick cannot begin the run.
bool TqzPR903L::CloseQuery()
{
    if (!m_programado) return true;
    if (!ConfirmYesNo(QStringLiteral("Si cierra esta ventana, el recalculo programado no se realizara. ¿Desea Salir?"))) return false;
    AddLog(QStringLiteral("El Recalculo Programado ha sido Cancelado"));
    m_programado = false;
    return true;
}

// ------------------------------------------------------------ TqzPR902

void TqzPR902::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(0);
    SetTitle(QStringLiteral("Recalcular Stocks y Costes"));
    resize(520, 200);
    TkxDataSheetNode* cuales = OptionSheet->Add(QStringLiteral("Recalcular"), kRecalcular, ntList);
    cuales->Items() = QStringList{QStringLiteral("Todos"), QStringLiteral("Pendientes")};
    // The choice is set to the first entry here and is not read from the user's settings.
    cuales->SetValue(Variant(0));
    OptionSheet->Add(QStringLiteral("IMPORTANTE: A excepción del ordenador donde se pida el recalculo, salga de ") + NombrePrograma() +
                         QStringLiteral(" en los demás ordenadores."),
                     QStringLiteral("Aviso"), ntGroup);
    btnStart->setText(QStringLiteral("Recalcular"));
}

void TqzPR902::Execute()
{
    const bool pendientes = OptionSheet->NodeByName(kRecalcular)->GetAsInteger() == 1;
    // Position 1 of the list picks the pending variant; both are run through the same base
    // pointer, so the rest of the method is common to them.
    std::unique_ptr<TspRecalcularStocksYCostes> sp(pendientes ? new TspRecalcularStocksYCostesPdtes() : new TspRecalcularStocksYCostes());
    TkxHourglass reloj;
    ModuleStatusBar().SetText(QStringLiteral("Recalculando..."));
    sp->Empresa = CurrentCompany();
    try {
        sp->Execute();
    } catch (...) {
        // On failure the "Recalculando..." text is removed and the error passed on, so the window
        // stays open; it closes after a successful run.
        ModuleStatusBar().SetText(QString());
        throw;
    }
    ModuleStatusBar().SetText(QStringLiteral("Recalculo Finalizado Correctamente"));
    close();
}

// ------------------------------------------------------------ TqzPR901

void TqzPR901::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(0);
    SetTitle(QStringLiteral("Recalcular Stocks"));
    resize(520, 180);
    OptionSheet->Add(QStringLiteral("IMPORTANTE: Aegurese que todos los demás usuarios esten fuera de ") + NombrePrograma() + u'.',
                     QStringLiteral("Aviso"), ntGroup);
    btnStart->setText(QString::fromUtf8("Iniciar Regeneración"));
}

void TqzPR901::Execute()
{
    TkxHourglass reloj;
    btnStart->setEnabled(false);
    ModuleStatusBar().SetText(QStringLiteral("Regenerar Vista Stocks"));
    try {
        // The status text is cleared whether this succeeds or throws. The message and the closing
        // are reached on success only, as the error is thrown on.
        RebuildVistaProductosStocks(*Connection());
    } catch (...) {
        ModuleStatusBar().SetText(QString());
        throw;
    }
    ModuleStatusBar().SetText(QString());
    ShowMessageKind(QStringLiteral("Proceso Finalizado Correctamente."), QString(), TMsgDlgType::mtInformation);
    close();
}

} // namespace stock
