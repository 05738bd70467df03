/*
 * Runs the tax identifier cleaning behind a one-option form, and offers RunCleaningUnit, which
 * connects any cleaning unit to the progress display. Execute builds the unit on the stack, runs
 * it, keeps its changes and only then shows its incidences.
 */
#include "masters/ui/qzGN087.h"

#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxProDlgText.h"
#include "masters/puLimpiezaDatos.h"

namespace masters {

namespace {

const QString kGN087Limpiar = QStringLiteral("Limpiar");

} // namespace

bool RunCleaningUnit(TpuLimpiezaDatos& unit)
{
    TkxModuleStatusBar& bar = ModuleStatusBar();
    // Closes the progress display on every way out, including an exception from the unit; it is
    // created after BeginProcess, so it only ends a process that has begun.
    struct TEnd {
        TkxModuleStatusBar& bar;
        ~TEnd() { bar.EndProcess(); }
    };
    bar.BeginProcess();
    TEnd end{bar};
    bar.SetProcessTask(unit.ProcessName);
    // The display may have no dialog, in which case there is no cancel button to connect.
    if (TkxProcessDialog* dialog = bar.ProcessDialog()) dialog->SetOnCancel([&unit] { unit.Cancel(); });
    unit.OnPhase = [&bar](const QString& task, const QString& phase, int steps) {
        bar.SetProcessTask(task);
        bar.SetProcessPhase(phase);
        bar.SetProcessCount(steps);
    };
    unit.OnProgress = [&bar](TkxProcessUnit*) { bar.StepProcess(); };
    // The caller shows the incidences itself, once the progress display has been closed.
    unit.ShowIncidencesAtEnd = false;
    return unit.Execute(true);
}

void TqzGN087::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(0);
    SetTitle(QStringLiteral("Limpiar NIF"));
    OptionSheet->Add(QStringLiteral("Limpiar NIF"), kGN087Limpiar, ntBoolean);
}

void TqzGN087::AfterShowModule()
{
    TkxModuleOptionsForm::AfterShowModule();
    ShowMessageKind(kLimpiarNIFAviso, QString(), TMsgDlgType::mtInformation);
}

void TqzGN087::Execute()
{
    const Variant v = OptionSheet->NodeByName(kGN087Limpiar)->GetValue();
    // An option never set counts as no, and nothing runs.
    if (v.IsEmpty() || !v.ToBool()) return;
    TpuLimpiarNIF unit(nullptr, ProcessConnection);
    RunCleaningUnit(unit);
    LastChanges = unit.Changes();
    if (unit.Incidences().Count() > 0) unit.ShowIncidences();
}

} // namespace masters
