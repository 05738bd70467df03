/*
 * Describes the products library to the program and gathers its registrations. Library() hands out
 * one static description holding the table list, the Register function and the dependency on
 * masters. Register runs each module's own registration and ends with what products contributes to
 * masters.
 */
#include "products/productsLibrary.h"

#include "framework/data/kxFields.h"
#include "masters/mastersContributions.h"
#include "masters/mastersLibrary.h"
#include "masters/pcNuevaEmpresa.h"
#include "products/dmAlmacenes.h"
#include "products/dmFichaTecnica.h"
#include "products/dmProductosVariantes.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosConjuntos.h"
#include "products/dmProductosTarifas.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "products/dmProductosFichaTecnica.h"
#include "products/pcCalculadoraIVALotes.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"

namespace products {

namespace {

// What products hands to masters: its company options, the central
// warehouse of a new company, the warehouses' list that masters' tables
// offer and the names and attributes of products that project rows show.
void RegisterContributions()
{
    RegisterProductsOptions();
    // The function is kept and run per company, so the row takes its Empresa from the argument.
    // The code "Central" matches the AlmacenCentral value given in RegisterProductsOptions; change
    // both together.
    masters::RegisterNewCompanyRows(QStringLiteral("products"), [](int company) {
        return QList<masters::TSeedRow>{{QStringLiteral("Almacenes"),
                                         {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Descripcion")},
                                         {Variant(company), Variant(QStringLiteral("Central")), Variant(QStringLiteral("Almacen Central"))}}};
    });
    masters::RegisterSharedList(masters::TSharedList::Warehouses, LookUpListClassOf<TluAlmacenes>());
    masters::RegisterProductDescriber(&DescribeProducto);
}

// A new module of this library needs its registration call here, since Library() passes on only
// this function.
void Register()
{
    RegisterProductos();
    InstallPrecioConIVALote();
    RegisterProductosConjuntos();
    RegisterProductosClasificacion();
    RegisterProductosTarifas();
    RegisterAlmacenes();
    RegisterProductosDescriptivos();
    RegisterFichaTecnica();
    RegisterProductosVariantes();
    RegisterProductosFichaTecnica();
    RegisterContributions();
}

} // namespace

const TkxLibrary& Library()
{
    // Built on first call; the stored address of masters' library makes it a dependency.
    static const TkxLibrary library{QStringLiteral("products"), &ProductsTables, &Register,
                                    {&masters::Library()}};
    return library;
}

} // namespace products
