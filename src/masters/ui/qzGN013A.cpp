/*
 * Opens the same grid in two ways: OpenData appends a row when the link's InputValue is empty and
 * otherwise selects by it, so the caller chooses the mode before showing the window.
 */
#include "masters/ui/qzGN013A.h"

#include "masters/dmAuxiliares.h"

namespace masters {

void TqzGN013A::mfOnCreate()
{
    dcMonedasCotizaciones = CreateDataComponent<TdcMonedasCotizaciones>(this, Connection());
    SetTitle(QStringLiteral("Tabla de Cotizaciones"));
    SetDefaultColumns(QStringLiteral("Fecha;Moneda;Cotizacion"));
    DataSets().Add(dcMonedasCotizaciones->Query());
    SetDataSet(dcMonedasCotizaciones->Query());
}

void TqzGN013A::OpenData()
{
    if (Link().InputValue.IsEmpty())
        dcMonedasCotizaciones->AppendRecord();
    else
        dcMonedasCotizaciones->SelectByPK(Link().InputValue);
}

} // namespace masters
