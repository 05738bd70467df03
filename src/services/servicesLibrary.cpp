/*
 * Describes the services library to the framework: tables, views, the sales and masters libraries
 * it depends on, and the registration of its price component and explorer rows.
 */
#include "services/servicesLibrary.h"

#include "framework/data/kxDBComponent.h"
#include "masters/mastersLibrary.h"
#include "sales/salesLibrary.h"
#include "services/dmOTTarifas.h"
#include "services/pcExplorarServicios.h"
#include "services/servicesSchema.h"

namespace services {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcOTOperacionesTarifasClientes>();
    RegisterExploradorServicios();
}

} // namespace

const TkxLibrary& Library()
{
    // Built on the first call; later calls return the same object.
    static const TkxLibrary library{QStringLiteral("services"), &ServicesTables, &Register,
                                    {&sales::Library(), &masters::Library()}, &ServicesViews};
    return library;
}

} // namespace services
