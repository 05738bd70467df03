// "Limpiar NIF" (GN087): strips the tax identifiers of the company's
// customers, suppliers and accounts (TpuLimpiarNIF) when its one row
// "Limpiar NIF" is yes and "&Iniciar" is pressed.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <functional>

class TkxConnection;

namespace masters {

class TpuLimpiezaDatos;

class TqzGN087 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void AfterShowModule() override;
    void Execute() override;

    // The connection the process runs on (none: its own); for tests.
    TkxConnection* ProcessConnection = nullptr;
    // What the last run changed.
    QStringList LastChanges;
};

// Runs a cleaning unit under the main window's progress display, its
// task, phase and step count following the unit's phases.
bool RunCleaningUnit(TpuLimpiezaDatos& unit);

} // namespace masters
