/*
 * Creates one component in mfOnCreate, attaches its query to the form, and fills it by code in
 * OpenData, which therefore has to run second.
 */
#include "portfolio/ui/qzGN007.h"

#include "portfolio/dmFormasPago.h"

namespace portfolio {

void TqzGN007::mfOnCreate()
{
    m_tipos = CreateDataComponent<TdcTiposEfecto>(this, Connection());
    DataSets().Add(m_tipos->Query());
    SetDataSet(m_tipos->Query());
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;TipoeFactura;"));
    SetTitle(QStringLiteral("Tipos de Efecto"));
}

void TqzGN007::OpenData()
{
    m_tipos->SelectAll(QStringLiteral("Codigo"));
}

} // namespace portfolio
