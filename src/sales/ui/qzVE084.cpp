/*
 * Builds the promotions listing: the report's constructor declares the columns its design can use,
 * per dataset, and the window passes Start a title and a new report that has the window as owner.
 */
#include "sales/ui/qzVE084.h"

namespace sales {

qzVE084::TqrReport::TqrReport(QObject* owner, TkxConnection* connection) : TqrPromociones(owner, connection, false)
{
    AddDesignColumns(QStringLiteral("Promociones"), PromocionColumns() + QStringList{QStringLiteral("Precio"), QStringLiteral("Dto1")});
    AddDesignColumns(QStringLiteral("PromocionesProductos"), {QStringLiteral("Producto"), QStringLiteral("NombreProducto")});
}

void TqzVE084::mfOnCreate()
{
    Start(QStringLiteral("Listado de Promociones de Ventas"), new qzVE084::TqrReport(this, Connection()));
}

} // namespace sales
