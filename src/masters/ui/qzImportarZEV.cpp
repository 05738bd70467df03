/*
 * Loads a predefined data file on behalf of a window. RunImportAction posts pending edits, gets a
 * confirmed file from ChooseImportFile and passes it to the caller's loader, showing what goes
 * wrong. ImportWithProgress is the wrapper for the long work: it ties the main status bar to a
 * TGeoProgress and undoes the busy state however the import ends.
 */
#include "masters/ui/qzImportarZEV.h"

#include "framework/data/kxDBErr.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulsDB.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "masters/dmAuxiliaresGeo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

namespace masters {

// Returns a reference to one static function, so assigning to the result replaces the dialog for
// later calls.
TImportFileDialog& ImportFileDialog()
{
    static TImportFileDialog dialog = [](const QString& preset) {
        QFileDialog box(QApplication::activeWindow(), QString(), QFileInfo(preset).absolutePath(),
                        QStringLiteral("(*.txt)"));
        box.setAcceptMode(QFileDialog::AcceptOpen);
        box.setFileMode(QFileDialog::ExistingFile);
        box.setDefaultSuffix(QStringLiteral("txt"));
        box.selectFile(QFileInfo(preset).fileName());
        return box.exec() == QDialog::Accepted && !box.selectedFiles().isEmpty() ? box.selectedFiles().first() : QString();
    };
    return dialog;
}

QString ZevFile(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ZEV/") + name);
}

QString ChooseImportFile(const QString& name)
{
    // An empty text stands for both a cancelled dialog and a declined confirmation;
    // RunImportAction treats the two alike and loads nothing.
    const QString file = ImportFileDialog()(ZevFile(name));
    if (file.isEmpty()) return QString();
    if (!ConfirmYesNo(QStringLiteral("¿Confirma la Importación?"), QString(), 2)) return QString();
    return file;
}

void RunImportAction(TkxModuleDBForm& window, const QString& name, const std::function<void(const QString& file)>& load)
{
    try {
        // Inside the try, so a record that cannot be posted is reported and the file dialog never
        // opens.
        window.PostPendingChanges();
        const QString file = ChooseImportFile(name);
        if (file.isEmpty()) return;
        load(file);
    } catch (const std::exception& e) {
        HandleApplicationException(&window, e);
    }
}

void ImportWithProgress(const std::function<void(const TGeoProgress& progress)>& import,
                        const std::function<void()>& reopen)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ModuleStatusBar().BeginProcess();
    // The destructor does the cleanup, so it also runs while an import error passes through.
    // Reopening comes last, after the progress and the cursor are restored.
    struct Restore {
        const std::function<void()>& reopen;
        ~Restore()
        {
            ModuleStatusBar().EndProcess();
            QApplication::restoreOverrideCursor();
            // An exception leaving a destructor would end the program, so errors of reopen stop
            // here and an import error can go on.
            try {
                reopen();
            } catch (...) {
            }
        }
    } restore{reopen};
    TGeoProgress progress;
    progress.Start = [](int total, const QString& task) {
        ModuleStatusBar().SetProcessCount(total);
        ModuleStatusBar().SetProcessTask(task);
    };
    progress.Step = [] { ModuleStatusBar().StepProcess(); };
    import(progress);
}

} // namespace masters
