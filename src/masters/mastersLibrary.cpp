/*
 * Describes the masters library to the rest of the program as one TkxLibrary value: a name, the
 * function that declares its tables, the function that registers its classes, and the two
 * framework libraries it rests on. Library() hands over the functions without calling them, so
 * nothing is registered until a caller runs Register. Register then announces data components and
 * lookup lists, some directly and some through the functions of other masters units, and ends with
 * the ledger-account columns of three tables declared in mastersSchema.cpp.
 */
#include "masters/mastersLibrary.h"

#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxFields.h"
#include "framework/reports/kxReportsLibrary.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresBancos.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmAuxiliaresProductos.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "masters/dmIntrastat.h"
#include "masters/dmPersonal.h"
#include "masters/dmProyectos.h"
#include "masters/dmTextos.h"
#include "masters/dmTransporte.h"
#include "masters/mastersContributions.h"
#include "masters/mastersSchema.h"
#include "masters/spAuxiliares.h"

namespace masters {

namespace {

// Countries, postcodes, languages and the translated texts.
void RegisterGeographyAndTexts()
{
    RegisterDataComponentClass<TdcPaises>();
    RegisterDataComponentClass<TdcCodigosPostales>();
    RegisterDataComponentClass<TdcIdiomas>();
    RegisterDataComponentClass<TdcTextos>();
    RegisterDataComponentClass<TdcTextosIdiomas>();
    RegisterLookUpListClass<TluPaises>();
    RegisterLookUpListClass<TluIdiomas>();
}

void Register()
{
    RegisterDataComponentClass<TdcEmpresa>();
    RegisterDataComponentClass<TdcContadores>();
    RegisterLookUpListClass<TluEmpresa>();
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
    RegisterDataComponentClass<TdcProyectos>();
    RegisterDataComponentClass<TdcProyectosVinculos>();
    RegisterDataComponentClass<TdcProyectosProductos>();
    RegisterDataComponentClass<TdcProyectosCompra>();
    RegisterLookUpListClass<TluProyectos>();
    // Staff.
    RegisterPersonal();
    // The ledger accounts of the VAT and withholding types and of the
    // accounting-group pairs.
    RegisterLedgerAccountColumns(QStringLiteral("TiposIVA"),
                                 {QStringLiteral("CtaSoportado"), QStringLiteral("CtaRepercutido"),
                                  QStringLiteral("CtaSoportadoRE"), QStringLiteral("CtaRepercutidoRE")});
    // CtaVentas and CtaCompras exist in GruposContablesCtas too. The table name keeps the
    // contributions apart, because a column replaces an earlier one when kind, table and name all
    // match.
    RegisterLedgerAccountColumns(QStringLiteral("TiposIRPF"), {QStringLiteral("CtaVentas"), QStringLiteral("CtaCompras")});
    RegisterLedgerAccountColumns(QStringLiteral("GruposContablesCtas"),
                                 {QStringLiteral("CtaVentas"), QStringLiteral("CtaCompras"),
                                  QStringLiteral("CtaExistencias"), QStringLiteral("CtaCostes")});
}

} // namespace

const TkxLibrary& Library()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // It stores the addresses of the two framework libraries.
    static const TkxLibrary library{QStringLiteral("masters"), &MastersTables, &Register,
                                    {&FrameworkDataLibrary(), &FrameworkReportsLibrary()}};
    return library;
}

} // namespace masters
