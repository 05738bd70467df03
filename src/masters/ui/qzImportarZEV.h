// The choice of a predefined data file to load ("ZEV" folder of the
// program): an open-file dialog preset to the file, filter "(*.txt)", then
// "¿Confirma la Importación?" (default No). Tests replace the dialog.
#pragma once

#include <QString>
#include <functional>

class TkxModuleDBForm;

namespace masters {

struct TGeoProgress;

// Shows the dialog preset to `preset`; returns the chosen file or an empty
// text when it was cancelled.
using TImportFileDialog = std::function<QString(const QString& preset)>;
TImportFileDialog& ImportFileDialog();

// The program's "ZEV" folder + name.
QString ZevFile(const QString& name);

// The chosen file, or an empty text when the dialog was cancelled or the
// import not confirmed.
QString ChooseImportFile(const QString& name);

// "Importar" of a window: saves the window's pending changes, asks for the
// file `name` and for confirmation, then runs load with the chosen file;
// errors are shown.
void RunImportAction(TkxModuleDBForm& window, const QString& name, const std::function<void(const QString& file)>& load);
// Runs import under the hourglass with the progress of the main status bar,
// then reopen (whose errors are ignored) whatever happened; errors of the
// import go on.
void ImportWithProgress(const std::function<void(const TGeoProgress& progress)>& import,
                        const std::function<void()>& reopen);

} // namespace masters
