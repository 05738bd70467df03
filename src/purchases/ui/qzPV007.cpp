/*
 * Lists a supplier's product prices and stamps the rows with the day they were last worked on. The
 * stamping hangs on two events of the data component, one for new records and one for rows
 * entering edit, and both use FechaDeHoy.
 */
#include "purchases/ui/qzPV007.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "products/dmProductos.h"
#include "products/dmProductosTarifas.h"
#include "purchases/dmProveedores.h"

#include <QDate>
#include <QDateTime>

namespace purchases {

namespace {
void FechaDeHoy(TkxDataComponent* dc)
{
    // The time is fixed at midnight, so the field carries only the day.
    dc->FieldByName(QStringLiteral("FechaActualizacion"))->SetValue(Variant(QDateTime(QDate::currentDate(), QTime(0, 0))));
}
} // namespace

void TqzPV007::mfOnCreate()
{
    dcPrecios = CreateDataComponent<products::TdcProductosProveedores>(this, Connection());
    dcPrecios->CalcNombreProducto = true;
    SetUp(dcPrecios, QStringLiteral("Tarifas Productos"),
          QStringLiteral("Producto;CALNombreProducto;Referencia;TCCosteEstandard;TCDto1;TCDto2;FechaActualizacion;Comentario;"),
          QStringLiteral("Producto"));
    dcPrecios->OnNewRecordHandler = [this](TkxDataComponent* dc) {
        FechaDeHoy(dc);
        dc->FieldByName(QStringLiteral("Producto"))->Clear();
        // The supplier code is read when the record is created, so the row belongs to the supplier
        // then shown.
        dc->FieldByName(QStringLiteral("Proveedor"))->SetAsInteger(Proveedor.Codigo());
    };
    dcPrecios->Query()->AfterEdit = [this](TDataSet*) { FechaDeHoy(dcPrecios); };
}

} // namespace purchases
