#include "kxWindowsSetup.h"

#include "kxDBLookUp.h"
#include "kxModuls.h"
#include "kxUtils.h"

#include <QApplication>
#include <QFileDialog>

void InstallModuleHooks()
{
    // "Editar..." of a lookup list opens the master's module window,
    // positioned on the value when there is one.
    TkxLookUpList::OpenModuleHook() = [](const QString& className, const std::optional<Variant>& linkValue) {
        TkxModuleForm* window = CreateModule(className);
        if (linkValue) {
            window->Link().InputValue = *linkValue;
            window->Link().SetInputKind(QStringLiteral("PK"));
        }
        window->ShowModule();
    };
    SelectFolderDialogHook() = [](const QString& caption, const QString& root, QString& folder) {
        const QString start = !folder.isEmpty() ? folder : root;
        const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, start,
                                                                 QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty()) return false;
        folder = chosen;
        return true;
    };
}
