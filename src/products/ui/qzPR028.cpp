#include "products/ui/qzPR028.h"

#include "framework/data/kxDBConnection.h"
#include "masters/dmAuxiliaresProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "products/pcProductosDetalle.h"

namespace products {

void TqzProductoCodigosGrid::SetUpCodigos(TkxDataComponent* dc, const QString& column, TkxDataComponent* maestro,
                                          const QString& title)
{
    m_dc = dc;
    m_column = column;
    SetUp(dc, title, column);
    ExigirCodigoEnMaestro(dc->FieldByName(column), maestro);
}

void TqzProductoCodigosGrid::LoadRows(const QString& codigo)
{
    m_dc->SelectWhere({QStringLiteral("Producto")}, 0, m_column, Variant(codigo), QStringLiteral("="));
}

void TqzPR028::mfOnCreate()
{
    dcAlergenos = CreateDataComponent<TdcProductosAlergenos>(this, Connection());
    dcMaestro = CreateDataComponent<masters::TdcAlergenos>(this, Connection());
    SetUpCodigos(dcAlergenos, QStringLiteral("Alergeno"), dcMaestro, QStringLiteral("Alérgenos Producto"));
}

void TqzPR029::mfOnCreate()
{
    dcClasificaciones = CreateDataComponent<TdcProductosClasificacionFitosanitarios>(this, Connection());
    dcMaestro = CreateDataComponent<masters::TdcClasificacionFitosanitarios>(this, Connection());
    SetUpCodigos(dcClasificaciones, QStringLiteral("ClasificacionFitosanitario"), dcMaestro,
                 QStringLiteral("Clasificación Producto Fitosanitario"));
}

} // namespace products
