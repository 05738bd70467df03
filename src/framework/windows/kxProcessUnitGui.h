// A process unit run under the progress window: the process's name as the
// task, one step of the bar per progress report of the unit, and
// "Cancelar", which stops the run at its next report or step (rolled back).
#pragma once

class TkxProcessUnit;

// Runs unit.Execute(single) with the progress window open (steps: the
// number of progress reports the run is expected to make; 0 leaves the bar
// still). The incidence list, when the unit shows it at its end, is shown
// after the progress window has closed. Returns what Execute returns.
bool ExecuteWithProgress(TkxProcessUnit& unit, bool single, int steps);
