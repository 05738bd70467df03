/*
 * Shows the languages in a grid: mfOnCreate connects the component's query to the window, and
 * OpenData then reads the rows by code.
 */
#include "masters/ui/qzGN028.h"

#include "masters/dmAuxiliaresGeo.h"

namespace masters {

void TqzGN028::mfOnCreate()
{
    m_idiomas = CreateDataComponent<TdcIdiomas>(this, Connection());
    DataSets().Add(m_idiomas->Query());
    SetDataSet(m_idiomas->Query());
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    SetTitle(QStringLiteral("Idiomas"));
}

void TqzGN028::OpenData()
{
    m_idiomas->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
