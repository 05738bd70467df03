/*
 * Keeps a table from window class name to factory and opens module windows through it.
 * CreateModule is the common path: it checks the user's access, looks the name up, builds the
 * window and finishes its construction, and the showing functions start from it or take a window
 * it made. RegisterModuleClass must have filled the table before a window is asked for. A window
 * shown on its own frees itself when closed, while one shown modally is freed through FreeModule.
 */
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsFactoryClasses.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxNameRegistry.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsForm.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxModuls_p.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QHash>
#include <QLineEdit>

namespace {

struct TRegistered {
    QString className;
    TkxModuleFactory factory;
    const std::type_info* type = nullptr; // of the class, when known
};

// Keyed by the upper-cased class name: class names are found ignoring case.
QHash<QString, TRegistered>& Registry()
{
    // Built on first use, so a registration can come at any moment of the program's start.
    static QHash<QString, TRegistered> registry;
    return registry;
}

} // namespace

void RegisterModuleClass(const QString& className, TkxModuleFactory factory, const std::type_info* type)
{
    const QString key = className.toUpper();
    const auto it = Registry().constFind(key);
    if (it != Registry().constEnd()) {
        // Without type information on both sides two registrations cannot be proved equal, so the
        // name counts as taken.
        if (type && it->type && *type == *it->type) return;
        RaiseNameTaken(QStringLiteral("ventana"), className);
    }
    Registry().insert(key, TRegistered{className, std::move(factory), type});
}

bool IsModuleClassRegistered(const QString& className)
{
    return Registry().contains(className.toUpper());
}

QStringList RegisteredModuleClasses()
{
    QStringList names;
    for (const TRegistered& r : Registry()) names << r.className;
    // The hash has no order of its own; the sort gives callers a stable list.
    names.sort(Qt::CaseInsensitive);
    return names;
}

void CheckModuleAccess(const QString& className)
{
    if (IsAdministrator()) return;
    // Drops the three-letter prefix, so "TqzZEV531" is looked up as "ZEV531". A code the catalogue
    // does not hold passes, as does one whose Access is not 0.
    const QString code = className.mid(3, 100);
    if (const TkxModule* module = ModulesCollection().Find(code); module && module->Access == 0)
        throw EStop(QStringLiteral("Permiso Denegado para el Módulo: ") + module->Caption + QStringLiteral(" (") +
                    className + QStringLiteral(")"));
}

bool ModuleCodeAllowed(const QString& code)
{
    try {
        // Any three letters would do as prefix, because CheckModuleAccess cuts them off. Errors
        // other than EStop go on to the caller.
        CheckModuleAccess(QStringLiteral("Tqz") + code);
        return true;
    } catch (const EStop&) {
        return false;
    }
}

TkxModuleForm* CreateModule(const QString& className, QObject* caller, bool embedded)
{
    TkxModuleStatusBar& bar = ModuleStatusBar();
    bar.SetText(kxStatusLoadingModule);
    // The status text is cleared (and the cursor restored) also on failure.
    struct TClearStatus {
        ~TClearStatus() { ModuleStatusBar().SetText(QString()); }
    } clearStatus;
    kxModuls::THourglass hourglass;
    // Checked before the lookup, so a denied module reports the denial even when its class is not
    // registered.
    CheckModuleAccess(className);
    const auto it = Registry().constFind(className.toUpper());
    if (it == Registry().constEnd())
        throw EkxException(QStringLiteral("No se encontró la Clase ") + className);
    // Held by the pointer until AfterConstruction has ended: if that throws, the window is deleted
    // here. The name is set first so that loading the settings already sees the registered
    // spelling.
    std::unique_ptr<TkxModuleForm> window(it->factory(caller, embedded));
    window->SetClassName(it->className);
    window->AfterConstruction();
    return window.release();
}

TkxModuleForm* OpenModule(const QString& className)
{
    TkxModuleForm* window = CreateModule(className, nullptr, false);
    window->ShowModule();
    return window;
}

void FreeModule(TkxModuleForm* window)
{
    if (!window) return;
    // Must come before the delete: saving the settings is a virtual call, which no longer reaches
    // the derived class once its destructor has run.
    window->PrepareDestroy();
    delete window;
}

int ShowModuleModalWithKey(const QString& className, const Variant& key, QObject* caller)
{
    TkxModuleForm* window = CreateModule(className, caller);
    if (!window) return mrNone;
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{window};
    // Filled in before showing, so the steps that run on showing find the key.
    window->Link().InputValue = key;
    window->Link().SetInputKind(QStringLiteral("PK"));
    return window->ShowModuleModal();
}

int ShowModuleThenFree(TkxModuleForm* window, bool modal)
{
    if (!window) return mrNone;
    if (!modal) {
        window->ShowModule();
        return mrNone;
    }
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{window};
    return window->ShowModuleModal();
}

void RunCommand(TkxModuleForm* window, uint8_t kind)
{
    if (!window) return;
    window->ExecuteCommand(kind);
    SelectActiveControlText(window);
}

void SelectActiveControlText(QWidget* form)
{
    try {
        QWidget* focused = form ? form->focusWidget() : nullptr;
        if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
            edit->selectAll();
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(focused)) {
            spin->selectAll();
        } else if (auto* view = qobject_cast<QAbstractItemView*>(focused)) {
            // A view opens its editor only when it can be edited and has a current cell; a
            // read-only grid is left as it is.
            if (view->editTriggers() != QAbstractItemView::NoEditTriggers && view->currentIndex().isValid())
                view->edit(view->currentIndex());
        }
    } catch (...) {
        // Selecting text is a convenience: nothing to report.
    }
}
