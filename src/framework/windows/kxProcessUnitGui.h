// A process unit run under the progress window: the process's name (or a
// task of the caller's) as the task, one step of the bar per progress
// report of the unit, and "Cancelar", which stops the run at its next
// report or step (rolled back).
#pragma once

#include <QString>

class TkxProcessUnit;

// Runs unit.Execute(single) with the progress window open (steps: the
// number of progress reports the run is expected to make; 0 leaves the bar
// still). The window's task starts as `task`, the process's name when
// empty. The incidence list, when the unit shows it at its end, is shown
// after the progress window has closed. Returns what Execute returns.
bool ExecuteWithProgress(TkxProcessUnit& unit, bool single, int steps, const QString& task = QString());
