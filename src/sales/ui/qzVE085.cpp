/*
 * Builds the listing that starts from products: the report declares its product and promotion
 * columns on construction, and the window passes a new instance of it to Start.
 */
#include "sales/ui/qzVE085.h"

namespace sales {

qzVE085::TqrReport::TqrReport(QObject* owner, TkxConnection* connection) : TqrPromociones(owner, connection, false)
{
    AddDesignColumns(QStringLiteral("Productos"), {QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Categoria")});
    AddDesignColumns(QStringLiteral("Promociones"), PromocionColumns());
}

void TqzVE085::mfOnCreate()
{
    Start(QStringLiteral("Listado de Productos en Promoción"), new qzVE085::TqrReport(this, Connection()));
}

} // namespace sales
