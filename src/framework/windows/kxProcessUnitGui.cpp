/*
 * Borrows a process unit for one run: its progress callback and its end-of-run list setting are
 * replaced, Execute runs, and both are put back before the incidences are shown. Each report first
 * calls the unit's former callback, if there is one, and then steps the bar.
 */
#include "framework/windows/kxProcessUnitGui.h"

#include "framework/data/kxProcessUnit.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxProDlgText.h"

#include <functional>

bool ExecuteWithProgress(TkxProcessUnit& unit, bool single, int steps, const QString& task)
{
    TkxModuleStatusBar& bar = ModuleStatusBar();
    const bool showAtEnd = unit.ShowIncidencesAtEnd;
    const std::function<void(TkxProcessUnit*)> progress = unit.OnProgress;
    // The unit's own settings come back whatever happens.
    struct TRestore {
        TkxProcessUnit& unit;
        bool showAtEnd;
        std::function<void(TkxProcessUnit*)> progress;
        // Runs also when Execute throws, so the unit does not keep a callback meant for this run
        // only.
        ~TRestore()
        {
            unit.ShowIncidencesAtEnd = showAtEnd;
            unit.OnProgress = progress;
            ModuleStatusBar().EndProcess();
        }
    } restore{unit, showAtEnd, progress};

    bar.BeginProcess();
    bar.SetProcessTask(task.isEmpty() ? unit.ProcessName : task);
    bar.SetProcessCount(steps);
    if (TkxProcessDialog* dialog = bar.ProcessDialog()) dialog->SetOnCancel([&unit] { unit.Cancel(); });
    // Held back so that Execute does not open the list while the progress window is up.
    unit.ShowIncidencesAtEnd = false;
    unit.OnProgress = [progress](TkxProcessUnit* sender) {
        if (progress) progress(sender);
        ModuleStatusBar().StepProcess();
    };
    const bool result = unit.Execute(single);

    unit.ShowIncidencesAtEnd = showAtEnd;
    unit.OnProgress = progress;
    bar.EndProcess();
    if (showAtEnd && unit.Incidences().Count() > 0) unit.ShowIncidences();
    return result;
}
