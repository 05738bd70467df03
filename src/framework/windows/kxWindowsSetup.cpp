#include "framework/windows/kxWindowsSetup.h"

#include "framework/data/kxDBLookUp.h"
#include "framework/windows/kxModulEditText.h"
#include "framework/windows/kxModuls.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxViewLookUps.h"
#include "framework/data/kxLinkedModule.h"
#include "framework/data/kxMessages.h"

#include <QApplication>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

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
    // The saved-view lists show the views of the active module window.
    TluVistas::ActiveWindowClassHook() = []() -> QString {
        QMdiArea* area = ModuleMdiArea();
        QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
        auto* window = sub ? dynamic_cast<TkxModuleForm*>(sub->widget()) : nullptr;
        return window ? window->ClassName() : QString();
    };
    TextFormHook() = [](TDataSet* dataSet, const QString& fieldName, bool wantReturns) {
        ShowTextForm(dataSet, fieldName, wantReturns);
    };
    SelectFolderDialogHook() = [](const QString& caption, const QString& root, QString& folder) {
        const QString start = !folder.isEmpty() ? folder : root;
        const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, start,
                                                                 QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty()) return false;
        folder = chosen;
        return true;
    };
    // A data component's edit action shows its detail window modally.
    ShowLinkedModuleHook() = [](const QString& className, QObject* link) {
        TkxModuleForm* window = CreateModule(className, link);
        struct Free {
            TkxModuleForm* w;
            ~Free() { FreeModule(w); }
        } free{window};
        window->ShowModuleModal();
    };
    // Several records picked at once in a window of their search.
    PickKeysHook() = [](const QString& className) -> QStringList {
        TkxModuleForm* window = CreateModule(className);
        struct Free {
            TkxModuleForm* w;
            ~Free() { FreeModule(w); }
        } free{window};
        window->Link().SetMode(QStringLiteral("MS"));
        if (window->ShowModuleModal() != mrOk) return {};
        return window->Link().ResultValue.ToString().split(u'|', Qt::SkipEmptyParts);
    };
}
