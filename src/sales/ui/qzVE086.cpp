/*
 * Builds the listing that starts from customers: the report declares columns for customers, their
 * promotions and the promotions' products on construction, and the window passes a new instance of
 * it to Start.
 */
#include "sales/ui/qzVE086.h"

namespace sales {

qzVE086::TqrReport::TqrReport(QObject* owner, TkxConnection* connection) : TqrPromociones(owner, connection, true)
{
    AddDesignColumns(QStringLiteral("Clientes"), {QStringLiteral("Codigo"), QStringLiteral("Nombre")});
    AddDesignColumns(QStringLiteral("Promociones"), PromocionColumns());
    AddDesignColumns(QStringLiteral("PromocionesProductos"), {QStringLiteral("Producto"), QStringLiteral("NombreProducto")});
}

void TqzVE086::mfOnCreate()
{
    Start(QStringLiteral("Listado de Clientes con Promociones"), new qzVE086::TqrReport(this, Connection()));
}

} // namespace sales
