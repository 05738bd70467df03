// The class-name factory: opens a screen from its class name after checking
// the module catalogue, frees it, and runs a command on it.
//
// Screens are registered by class name when the program starts: each
// library of screens exposes a registration function that calls
// RegisterModuleClass<TqzXX>("TqzXX") for each of its windows, and the
// program calls those functions before the main window opens (static
// registration objects would be dropped by the linker from static
// libraries nobody references).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QObject;
class QWidget;
class TkxModuleForm;

using TkxModuleFactory = std::function<TkxModuleForm*(QObject* caller, bool embedded)>;

// Registers (or replaces) the factory of a window class.
void RegisterModuleClass(const QString& className, TkxModuleFactory factory);
template <typename T>
void RegisterModuleClass(const QString& className)
{
    RegisterModuleClass(className, [](QObject* caller, bool embedded) -> TkxModuleForm* {
        return new T(caller, embedded);
    });
}
bool IsModuleClassRegistered(const QString& className);

// Raises EStop "Permiso Denegado para el Módulo: ..." when the catalogue
// denies the module to the current user (administrators are never denied).
void CheckModuleAccess(const QString& className);
// Creates a window by class name, not shown: status text, hourglass, access
// check, construction. On failure no window remains and the error
// propagates ("No se encontró la Clase ..." for an unknown class).
TkxModuleForm* CreateModule(const QString& className, QObject* caller = nullptr, bool embedded = false);
// CreateModule, then ShowModule.
TkxModuleForm* OpenModule(const QString& className);
// Saves the window's settings and frees it (a window shown modally is freed
// by its caller this way).
void FreeModule(TkxModuleForm* window);
// ExecuteCommand on the window, then SelectActiveControlText.
void RunCommand(TkxModuleForm* window, uint8_t kind);
// Selects all the text of the focused edit of the form; errors are ignored.
void SelectActiveControlText(QWidget* form);
