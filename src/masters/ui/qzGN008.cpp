/*
 * Binds one component's query to the grid and hands the same component to the accounts menu, which
 * can therefore post a group still being edited before the other window opens.
 */
#include "masters/ui/qzGN008.h"

#include "masters/dmAuxiliares.h"
#include "masters/ui/qzGN010.h"

namespace masters {

void TqzGN008::mfOnCreate()
{
    dcGruposContablesNegocio = CreateDataComponent<TdcGruposContablesNegocio>(this, Connection());
    SetTitle(dcGruposContablesNegocio->GetCaption());
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcGruposContablesNegocio->Query());
    SetDataSet(dcGruposContablesNegocio->Query());
    AddAccountsConfigurationMenu(this, dcGruposContablesNegocio);
}

void TqzGN008::OpenData()
{
    dcGruposContablesNegocio->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
