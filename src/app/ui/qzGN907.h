// The window "Sesiones Activas del Servidor": the server's sessions of the
// program's database, the statement a session runs and the end of a
// session of this program. On SQLite, which has no server sessions, the
// window says so and its list stays empty.
#pragma once

#include "framework/windows/kxModulGrid.h"

class QLabel;

namespace app {

class TdcSesionesSQLServer;

class TqzGN907 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void ReloadData() override;
    void LoadUserSettings() override;
    // The list is the window's own: there is nothing to save or reopen.
    void CloseData() override {}

    // Menu "Acciones": the statement the current session runs, and the end
    // of the current session after a question.
    void ShowSessionSQL();
    void KillSession();

    TdcSesionesSQLServer* Sessions() const { return m_sessions; }
    QLabel* lblSinSesiones = nullptr;

private:
    // The server's texts (a state of several words, a time to the second)
    // run wider than the columns: each column is widened to show them whole.
    void WidenColumnsToTexts();

    TdcSesionesSQLServer* m_sessions = nullptr;
};

} // namespace app
