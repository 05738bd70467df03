/*
 * Makes one dataset component the source of both the form and its grid, giving the EDI field its
 * options before the query is attached.
 */
#include "portfolio/ui/qzGN005.h"

#include "framework/data/kxFields.h"
#include "portfolio/dmFormasPago.h"

namespace portfolio {

void TqzGN005::mfOnCreate()
{
    m_formasPago = CreateDataComponent<TdcFormasPago>(this, Connection());
    *m_formasPago->DeclaredField<TkxStringField>(QStringLiteral("EquivalenciaEDI"))->GetAnnex()->GetOptions() =
        OpcionesEquivalenciaEDI();
    DataSets().Add(m_formasPago->Query());
    SetDataSet(m_formasPago->Query());
    SetGridDataSet(m_formasPago->Query());
    SetDefaultColumns(
        QStringLiteral("Codigo;Descripcion;NumeroPlazos;PrimerPlazo;RestoPlazos;TipoEfecto;Financiacion;DescuentaAbonos;"));
    SetTitle(QStringLiteral("Formas de Pago"));
}

void TqzGN005::OpenData()
{
    // Uses the component created in mfOnCreate, which must therefore have run first.
    m_formasPago->SelectAll(QStringLiteral("Codigo"));
}

} // namespace portfolio
