/*
 * Shows the document counters in a grid. Auditing is switched on for this window's component
 * before its query is connected, and OpenData reads by code, series and starting date.
 */
#include "masters/ui/qzGN031.h"

#include "masters/dmContadores.h"

namespace masters {

void TqzGN031::mfOnCreate()
{
    m_contadores = CreateDataComponent<TdcContadores>(this, Connection());
    m_contadores->Audited = true;
    DataSets().Add(m_contadores->Query());
    SetDataSet(m_contadores->Query());
    SetDefaultColumns(QStringLiteral("Codigo;Serie;FechaInicio;UltimoUsado;FechaUltUsado;Activo;"));
    SetTitle(QStringLiteral("Contadores"));
}

void TqzGN031::OpenData()
{
    m_contadores->SelectAll(QStringLiteral("Codigo, Serie, FechaInicio"));
}

} // namespace masters
