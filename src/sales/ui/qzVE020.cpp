/*
 * Defines the customer listing and puts it in its window. The constructor registers the tables,
 * default columns and order, and DefineQuery links those tables to Clientes and applies the
 * customer filters. The two lists of tables belong together, so a new table has to be added to
 * both.
 */
#include "sales/ui/qzVE020.h"

#include "framework/data/kxQuery.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmTransporte.h"
#include "portfolio/dmFormasPago.h"
#include "sales/dmClientes.h"
#include "sales/dmVendedores.h"

namespace sales {

qzVE020::TqrClientes::TqrClientes(QObject* owner, TkxConnection* connection)
    : TqrListadoClientes(owner, connection, QStringLiteral("TqzVE002"))
{
    AddSource<TdcClientes>();
    AddSource<TdcClientesCategorias>();
    AddSource<masters::TdcZonas>();
    AddSource<TdcVendedores>();
    AddSource<masters::TdcActividades>();
    AddSource<portfolio::TdcFormasPago>();
    AddSource<TdcClientesDirEnvio>();
    AddSource<TdcClientesCtaPago>();
    DrillDownFields.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    AddDesignColumns("Clientes", {"Codigo", "Nombre", "NIF", "Poblacion", "Telefono1"});
    GetOrder().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
}

void qzVE020::TqrClientes::DefineQuery(TkxQueryMaker* maker)
{
    Join(maker, "Clientes", "Categoria", "ClientesCategorias", "Codigo");
    Join(maker, "Clientes", "Zona", "Zonas", "Codigo");
    Join(maker, "Clientes", "Vendedor", "Vendedores", "Codigo");
    Join(maker, "Clientes", "Actividad", "Actividades", "Codigo");
    Join(maker, "Clientes", "FormaPago", "FormasPago", "Codigo");
    // The default delivery address and the default bank account.
    Join(maker, "Clientes", "Codigo;DirEnvio", "ClientesDirEnvio", "Cliente;Codigo");
    // The names pair up by position: Codigo with Cliente, CtaPago with Codigo. Customer 12 with
    // CtaPago 2 gets account 2 of customer 12; matching on the account code alone would also bring
    // in account 2 of other customers.
    Join(maker, "Clientes", "Codigo;CtaPago", "ClientesCtaPago", "Cliente;Codigo");
    FiltrosClientes(maker);
}

void TqzVE020::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado de Clientes"));
    SetReport(new qzVE020::TqrClientes(this, Connection()));
}

} // namespace sales
