/*
 * Builds the supplier list as one query. The constructor registers the data components and sets
 * the starting columns, the order and the key that opens a line; DefineQuery then ties the five
 * side tables to Proveedores. The window sets the title and hands over a report made on its
 * connection.
 */
#include "purchases/ui/qzPV020.h"

#include "framework/data/kxQuery.h"
#include "masters/dmAuxiliaresComercial.h"
#include "portfolio/dmBancos.h"
#include "portfolio/dmFormasPago.h"
#include "purchases/dmProveedores.h"

namespace purchases {

qzPV020::TqrProveedores::TqrProveedores(QObject* owner, TkxConnection* connection)
    : TkxTablesLineReport(owner, connection, QStringLiteral("TqzPV002"))
{
    AddSource<TdcProveedores>();
    AddSource<TdcProveedoresCategorias>();
    AddSource<masters::TdcActividades>();
    AddSource<portfolio::TdcFormasPago>();
    AddSource<portfolio::TdcBancos>();
    AddSource<TdcProveedoresCtaPago>();
    DrillDownFields.Add(QStringLiteral("Proveedores"), QStringLiteral("Codigo"));
    AddDesignColumns("Proveedores", {"Codigo", "Nombre", "NIF", "Poblacion", "Telefono1"});
    GetOrder().Add(QStringLiteral("Proveedores"), QStringLiteral("Codigo"));
}

// Fields separated by ";" pair by position. For the payment account, supplier 12 with CtaPago 3
// gets the row whose Proveedor is 12 and Codigo is 3.
void qzPV020::TqrProveedores::DefineQuery(TkxQueryMaker* maker)
{
    Join(maker, "Proveedores", "Categoria", "ProveedoresCategorias", "Codigo");
    Join(maker, "Proveedores", "Actividad", "Actividades", "Codigo");
    Join(maker, "Proveedores", "FormaPago", "FormasPago", "Codigo");
    Join(maker, "Proveedores", "Banco", "Bancos", "Codigo");
    // The chosen payment account.
    Join(maker, "Proveedores", "Codigo;CtaPago", "ProveedoresCtaPago", "Proveedor;Codigo");
}

void TqzPV020::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado de Proveedores"));
    SetReport(new qzPV020::TqrProveedores(this, Connection()));
}

} // namespace purchases
