// The history of changes of one record ("Auditoria de Cambios", Ctrl+F9 of
// a record window): the audit trail's rows of the window's main data
// component, newest first. For a detail component a tab row chooses
// between the active record and the whole set of its master.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace app {

class TdcAuditoriaDataComponent;

class TqzGN111 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void ReloadData() override;

    // Fills the table with the history of the linked component's record,
    // or of its whole set.
    void LoadHistory(bool wholeSet);
    TdcAuditoriaDataComponent* Table() const { return m_table; }

private:
    TdcAuditoriaDataComponent* m_table = nullptr;
};

} // namespace app
