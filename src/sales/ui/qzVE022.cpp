/*
 * Lists customer prices and discounts by product, with the names of both. ClientesPrecios is the
 * starting table, so a customer without a row there has no line.
 */
#include "sales/ui/qzVE022.h"

#include "framework/data/kxQuery.h"
#include "products/dmProductos.h"
#include "sales/dmClientes.h"

namespace sales {

qzVE022::TqrLineReport::TqrLineReport(QObject* owner, TkxConnection* connection)
    : TqrListadoClientes(owner, connection, QStringLiteral("TqzVE007"))
{
    AddSource<TdcClientesPrecios>();
    AddSource<TdcClientes>();
    AddSource<products::TdcProductos>();
    DrillDownFields.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    // Columns appear in the order they are added, so the calls alternate between tables to put
    // each name beside its code.
    AddDesignColumns("ClientesPrecios", {"Cliente"});
    AddDesignColumns("Clientes", {"Nombre"});
    AddDesignColumns("ClientesPrecios", {"Producto"});
    AddDesignColumns("Productos", {"Nombre"});
    AddDesignColumns("ClientesPrecios", {"Precio", "Dto1", "Dto2", "FechaInicio", "FechaFin"});
    GetOrder().Add(QStringLiteral("ClientesPrecios"), QStringLiteral("Cliente"));
    GetOrder().Add(QStringLiteral("ClientesPrecios"), QStringLiteral("Producto"));
}

void qzVE022::TqrLineReport::DefineQuery(TkxQueryMaker* maker)
{
    // This link also brings in the Clientes table that the drill-down field and FiltrosClientes
    // refer to.
    Join(maker, "ClientesPrecios", "Cliente", "Clientes", "Codigo");
    Join(maker, "ClientesPrecios", "Producto", "Productos", "Codigo");
    FiltrosClientes(maker);
}

void TqzVE022::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Dtos. Clientes/Productos"));
    SetReport(new qzVE022::TqrLineReport(this, Connection()));
}

} // namespace sales
