// What the grids of the sales agents, the commission groups and the
// commission table share: one table's rows of the current company, in an
// order, on a connection of the window's own.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxConnection;
class TkxDataComponent;

namespace sales {

class TqzVendedoresGrid : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void OpenData() override;

protected:
    // The window's own connection (opened the first time; made before the
    // components, it is freed with the window).
    TkxConnection* OwnConnection();
    // Shows `dc` in the grid with the title and default columns; OpenData
    // selects all its rows in `order`.
    void ShowTable(TkxDataComponent* dc, const QString& title, const QString& columns, const QString& order);

private:
    TkxConnection* m_connection = nullptr;
    TkxDataComponent* m_dc = nullptr;
    QString m_order;
};

} // namespace sales
