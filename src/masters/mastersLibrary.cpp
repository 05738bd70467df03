#include "masters/mastersLibrary.h"

#include "framework/data/kxFields.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmAuxiliaresBancos.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmAuxiliaresProductos.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "masters/dmIntrastat.h"
#include "masters/dmTextos.h"
#include "masters/dmTransporte.h"
#include "masters/dmProyectos.h"
#include "masters/dmPersonal.h"
#include "masters/mastersSchema.h"
#include "masters/spAuxiliares.h"

namespace masters {

namespace {

// Countries, postcodes, languages and the translated texts.
void RegisterGeographyAndTexts()
{
    RegisterDataComponentClass<TdcPaises>(QStringLiteral("TdcPaises"));
    RegisterDataComponentClass<TdcCodigosPostales>(QStringLiteral("TdcCodigosPostales"));
    RegisterDataComponentClass<TdcIdiomas>(QStringLiteral("TdcIdiomas"));
    RegisterDataComponentClass<TdcTextos>(QStringLiteral("TdcTextos"));
    RegisterDataComponentClass<TdcTextosIdiomas>(QStringLiteral("TdcTextosIdiomas"));
    RegisterLookUpListClass(QStringLiteral("TluPaises"), [](QObject* owner) { return new TluPaises(owner); });
    RegisterLookUpListClass(QStringLiteral("TluIdiomas"), [](QObject* owner) { return new TluIdiomas(owner); });
}

void Register()
{
    RegisterDataComponentClass<TdcEmpresa>(QStringLiteral("TdcEmpresa"));
    RegisterDataComponentClass<TdcContadores>(QStringLiteral("TdcContadores"));
    RegisterLookUpListClass(QStringLiteral("TluEmpresa"), [](QObject* owner) { return new TluEmpresa(owner); });
    RegisterAuxiliares();
    RegisterAuxiliaresProductos();
    RegisterCotizacionProcedures();
    RegisterGeographyAndTexts();
    // Tariffs, centres, classification keys and the other commercial masters.
    RegisterAuxiliaresComercial();
    // Carriers, routes, zones, freight terms, units, pallets; foreign-trade codes.
    RegisterTransporte();
    RegisterIntrastat();
    RegisterAuxiliaresBancos();
    // Projects.
    RegisterDataComponentClass<TdcProyectos>(QStringLiteral("TdcProyectos"));
    RegisterDataComponentClass<TdcProyectosVinculos>(QStringLiteral("TdcProyectosVinculos"));
    RegisterDataComponentClass<TdcProyectosProductos>(QStringLiteral("TdcProyectosProductos"));
    RegisterDataComponentClass<TdcProyectosCompra>(QStringLiteral("TdcProyectosCompra"));
    RegisterLookUpListClass(QStringLiteral("TluProyectos"), [](QObject* owner) { return new TluProyectos(owner); });
    // Staff.
    RegisterPersonal();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("masters"), &MastersTables, &Register};
    return library;
}

} // namespace masters
