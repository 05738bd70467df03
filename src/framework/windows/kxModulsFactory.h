// The class-name factory: opens a screen from its class name after checking
// the module catalogue, frees it, and runs a command on it.
//
// Screens are registered by class name when the program starts: each
// library of screens registers its windows from its descriptor's Register
// (RegisterModuleClass<TqzGN001>(), under the class's own name), before the
// main window opens (static registration objects would be dropped by the
// linker from static libraries nobody references).
#pragma once

#include "framework/data/kxNameRegistry.h"
#include "framework/data/kxVariant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <typeinfo>

class QObject;
class QWidget;
class TkxModuleForm;

using TkxModuleFactory = std::function<TkxModuleForm*(QObject* caller, bool embedded)>;

// Registers the factory of a window class under a name. A name is taken
// once: the same class (type given) again does nothing, another raises
// (RaiseNameTaken).
void RegisterModuleClass(const QString& className, TkxModuleFactory factory, const std::type_info* type = nullptr);
// The class T under a name of the caller's choice: a test's window standing
// in for a module, or a key that carries the area ("sales::TpuAsiento").
template <typename T>
void RegisterModuleClass(const QString& className)
{
    RegisterModuleClass(
        className, [](QObject* caller, bool embedded) -> TkxModuleForm* { return new T(caller, embedded); }, &typeid(T));
}
// The class T under its own name: RegisterModuleClass<TqzGN001>().
template <typename T>
void RegisterModuleClass()
{
    RegisterModuleClass<T>(KxClassName<T>());
}
bool IsModuleClassRegistered(const QString& className);

// Raises EStop "Permiso Denegado para el Módulo: ..." when the catalogue
// denies the module to the current user (administrators are never denied).
void CheckModuleAccess(const QString& className);
// Whether the catalogue lets the current user open the module of the code
// ("ZEV531" for TqzZEV531): CheckModuleAccess without the stop.
bool ModuleCodeAllowed(const QString& code);
// Creates a window by class name, not shown: status text, hourglass, access
// check, construction. On failure no window remains and the error
// propagates ("No se encontró la Clase ..." for an unknown class).
TkxModuleForm* CreateModule(const QString& className, QObject* caller = nullptr, bool embedded = false);
// CreateModule, then ShowModule.
TkxModuleForm* OpenModule(const QString& className);
// Saves the window's settings and frees it (a window shown modally is freed
// by its caller this way).
void FreeModule(TkxModuleForm* window);
// Creates the window, shows it modally on the key (input kind "PK") and
// frees it: its modal result (mrNone when the class is unknown, whose
// message the factory showed).
int ShowModuleModalWithKey(const QString& className, const Variant& key, QObject* caller = nullptr);
// Shows a window just created: modally, then freed (its modal result), or
// not (mrNone; the window then lives on its own).
int ShowModuleThenFree(TkxModuleForm* window, bool modal);
// ExecuteCommand on the window, then SelectActiveControlText.
void RunCommand(TkxModuleForm* window, uint8_t kind);
// Selects all the text of the focused edit of the form; errors are ignored.
void SelectActiveControlText(QWidget* form);
