// The choice of a predefined data file to load ("ZEV" folder of the
// program): an open-file dialog preset to the file, filter "(*.txt)", then
// "¿Confirma la Importación?" (default No). Tests replace the dialog.
#pragma once

#include <QString>
#include <functional>

namespace masters {

// Shows the dialog preset to `preset`; returns the chosen file or an empty
// text when it was cancelled.
using TImportFileDialog = std::function<QString(const QString& preset)>;
TImportFileDialog& ImportFileDialog();

// The program's "ZEV" folder + name.
QString ZevFile(const QString& name);

// The chosen file, or an empty text when the dialog was cancelled or the
// import not confirmed.
QString ChooseImportFile(const QString& name);

} // namespace masters
