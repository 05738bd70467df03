/*
 * Shows the accounting groups of product in a grid read by code. The component is created first
 * because the window's title is its caption and the accounts menu is built on it.
 */
#include "masters/ui/qzGN030.h"

#include "masters/dmAuxiliares.h"
#include "masters/ui/qzGN010.h"

namespace masters {

void TqzGN030::mfOnCreate()
{
    dcGruposContablesProductos = CreateDataComponent<TdcGruposContablesProductos>(this, Connection());
    SetTitle(dcGruposContablesProductos->GetCaption());
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcGruposContablesProductos->Query());
    SetDataSet(dcGruposContablesProductos->Query());
    AddAccountsConfigurationMenu(this, dcGruposContablesProductos);
}

void TqzGN030::OpenData()
{
    dcGruposContablesProductos->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
