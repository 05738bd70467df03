/*
 * Lists customers' discounts by product category as a line report. The module's mfOnCreate sets
 * the title and hands over the report; the constructor declares the sources, default columns and
 * order, and DefineQuery ties the sources together from ClientesDtos outwards before the customer
 * filters are added.
 */
#include "sales/ui/qzVE023.h"

#include "framework/data/kxQuery.h"
#include "products/dmProductosClasificacion.h"
#include "sales/dmClientes.h"

namespace sales {

qzVE023::TqrLineReport::TqrLineReport(QObject* owner, TkxConnection* connection)
    : TqrListadoClientes(owner, connection, QStringLiteral("TqzVE009"))
{
    AddSource<TdcClientesDtos>();
    AddSource<TdcClientes>();
    AddSource<products::TdcProductosCategorias>();
    DrillDownFields.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    // The calls alternate between tables because columns are added in call order, which puts each
    // name beside its code.
    AddDesignColumns("ClientesDtos", {"Cliente"});
    AddDesignColumns("Clientes", {"Nombre"});
    AddDesignColumns("ClientesDtos", {"CategoriaProducto"});
    AddDesignColumns("ProductosCategorias", {"Descripcion"});
    AddDesignColumns("ClientesDtos", {"Dto1", "Dto2", "FechaInicio", "FechaFin"});
    GetOrder().Add(QStringLiteral("ClientesDtos"), QStringLiteral("Cliente"));
    GetOrder().Add(QStringLiteral("ClientesDtos"), QStringLiteral("CategoriaProducto"));
}

void qzVE023::TqrLineReport::DefineQuery(TkxQueryMaker* maker)
{
    Join(maker, "ClientesDtos", "Cliente", "Clientes", "Codigo");
    Join(maker, "ClientesDtos", "CategoriaProducto", "ProductosCategorias", "Codigo");
    FiltrosClientes(maker);
}

void TqzVE023::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Dtos. Categorias Productos"));
    SetReport(new qzVE023::TqrLineReport(this, Connection()));
}

} // namespace sales
