/*
 * Gives a derived grid window its connection and ties one component to the grid. A window calls
 * OwnConnection, then ShowTable, which stores the component and order that OpenData later selects
 * with.
 */
#include "sales/ui/qzVendedoresGrid.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"

namespace sales {

TkxConnection* TqzVendedoresGrid::OwnConnection()
{
    if (!m_connection) {
        m_connection = new TkxConnection(this);
        m_connection->Open();
    }
    return m_connection;
}

void TqzVendedoresGrid::ShowTable(TkxDataComponent* dc, const QString& title, const QString& columns, const QString& order)
{
    m_dc = dc;
    m_order = order;
    SetTitle(title);
    SetDefaultColumns(columns);
    DataSets().Add(dc->Query());
    SetDataSet(dc->Query());
    SetGridDataSet(dc->Query());
}

void TqzVendedoresGrid::OpenData()
{
    // Without a prior ShowTable there is nothing to load.
    if (m_dc) m_dc->SelectAll(m_order);
}

} // namespace sales
