/*
 * Declares the company options of products, binding each option name to a field of
 * TProductsOptions and, for most, to a row in the settings tree. BuildProductsOptions makes the
 * list once, and ProductsOptionList keeps it. RegisterProductsOptions gives masters a loader that
 * combines that list with the single ProductsOptions record, so the rest of the program reads its
 * values from there.
 */
#include "products/productsOptions.h"

#include "framework/data/kxRegist.h"
#include "products/kxPrecios.h"

namespace products {

namespace {

// Takes the option by value and returns the changed copy. The installation setting is read
// whenever Visible is called, not when the list is built, so the static list still follows a
// changed setting.
masters::TOpcionEmpresa ShownWhen(masters::TOpcionEmpresa o, bool precioVentaRow)
{
    o.Visible = [precioVentaRow] { return PrecioVentaIVAIncluidoRow() == precioVentaRow; };
    return o;
}

// The options of sale prices, shown among the sales options where they
// always were.
void AddSalePriceOptions(masters::TOpcionesArea<TProductsOptions>& o)
{
    using masters::Fila;
    using O = TProductsOptions;
    using T = masters::TOpcionTipo;
    const QStringList ventas{QStringLiteral("Ventas")};
    const QStringList margen{QStringLiteral("Ventas"), QStringLiteral("Margen")};
    // This row and the next exclude each other: a setting other than 0 shows
    // PrecioVentaIVAIncluido, and 0 shows VentasConIVAIncluido. Both options stay in the list
    // either way.
    o.Add(&O::PrecioVentaIVAIncluido,
          ShownWhen(Fila(ventas, QStringLiteral("Precio Venta con IVA Incluido"), T::SiNo, QStringLiteral("PrecioVentaIVAIncluido")),
                    true));
    o.Add(&O::VentasConIVAIncluido,
          ShownWhen(Fila(ventas, QStringLiteral("Documentos con IVA Incluido"), T::SiNo, QStringLiteral("VentasConIVAIncluido")),
                    false));
    // The position in the list is the kind that MargenEscandallo works with: 1 on cost, 2 on sale.
    // The blank first entry keeps those numbers aligned and stands for no kind.
    o.Add(&O::TipoCalculoMArgen, Fila(margen, QStringLiteral("Tipo Calculo Precio"), T::Lista, QStringLiteral("TipoCalculoMArgen"),
                                      {QString(), QStringLiteral("Margen Sobre Coste"), QStringLiteral("Margen Sobre Venta")}));
}

// The last text of each option is its parameter name, which must stay as it is for stored values
// to be found; the caption before it can change freely.
masters::TOpcionesArea<TProductsOptions> BuildProductsOptions()
{
    using masters::Fila;
    using masters::Opcion;
    using O = TProductsOptions;
    using T = masters::TOpcionTipo;
    const QString productos = QStringLiteral("Almacén / Productos");
    const QStringList grupo{productos};
    const QStringList libres{productos, QStringLiteral("Campos Libres")};
    masters::TOpcionesArea<O> o;
    o.Add(&O::AlmacenCentral, Fila(grupo, QStringLiteral("Almacen Principal"), T::Texto, QStringLiteral("AlmacenCentral")));
    o.Add(&O::NumeroEANFabricante, Fila({productos, QStringLiteral("Código de Barras (EAN)")},
                                        QStringLiteral("Cód. Fabricante (2000000 para Productos Internos)"), T::Entero,
                                        QStringLiteral("NumeroEANFabricante")));
    o.Add(&O::ControlarProductosFitosanitarios, Fila(grupo, QStringLiteral("Controlar Productos Fitosanitarios"), T::SiNo,
                                                     QStringLiteral("ControlarProductosFitosanitarios")));
    // Offered as the choices of all four mask rows.
    const QStringList masks{QStringLiteral("999-999-999"), QStringLiteral("000-000-000"), QStringLiteral("!###0,00"),
                            QStringLiteral("!9999,99")};
    for (int n = 1; n <= 4; ++n) {
        const QString number = QString::number(n);
        // Names count from 1 and arrays from 0: n = 3 gives ProAtributo3Titulo and index 2. The
        // functions below capture i by value because they outlive the loop.
        const int i = n - 1;
        const auto title = Fila(libres, QStringLiteral("Atributo Titulo ") + number, T::Texto,
                                QStringLiteral("ProAtributo") + number + QStringLiteral("Titulo"));
        // The fourth title is fixed: its row is kept in the parameters only.
        if (n < 4)
            o.Add(
                title, [i](const O& r) { return Variant(r.ProAtributoTitulo[i]); },
                [i](O& r, const Variant& v) { r.ProAtributoTitulo[i] = v.ToString(); });
        else
            o.Add(title);
        // Unlike the titles, all four masks are bound, so ProAtributoMascara needs an index 3.
        o.Add(
            Fila(libres, QStringLiteral("Atributo Mascara ") + number, T::Texto,
                 QStringLiteral("ProAtributo") + number + QStringLiteral("Mascara"), masks),
            [i](const O& r) { return Variant(r.ProAtributoMascara[i]); },
            [i](O& r, const Variant& v) { r.ProAtributoMascara[i] = v.ToString(); });
    }
    o.AddTextos(libres, {
                            {&O::ProLibreClave1Titulo, "Titulo Clave 1", "ProLibreClave1Titulo"},
                            {&O::ProLibreClave2Titulo, "Titulo Clave 2", "ProLibreClave2Titulo"},
                            {&O::ProLibreTexto1Titulo, "Titulo Texto", "ProLibreTexto1Titulo"},
                            {&O::ProLibreFecha1Titulo, "Titulo Fecha", "ProLibreFecha1Titulo"},
                            {&O::ProLibreEntero1Titulo, "Titulo Numero Entero", "ProLibreEntero1Titulo"},
                            {&O::ProLibreNumerico1Titulo, "Titulo Numero Decimal", "ProLibreNumerico1Titulo"},
                        });
    // The second date and number have no row.
    o.Add(&O::ProLibreFecha2Titulo, Opcion(QStringLiteral("ProLibreFecha2Titulo"), T::Texto));
    // Opcion, unlike Fila, takes no group or caption, yet the field is still bound to its
    // parameter.
    o.Add(&O::ProLibreEntero2Titulo, Opcion(QStringLiteral("ProLibreEntero2Titulo"), T::Texto));
    o.Add(&O::BaseCalculoTarifas,
          Fila(grupo, QStringLiteral("Base Calculo Tarifas"), T::Lista, QStringLiteral("BaseCalculoTarifas"),
               OpcionesBaseCalculo()));
    o.Add(&O::TratarRAEEComoCoste,
          Fila(grupo, QStringLiteral("Sumar Impto. Especial al Coste Neto"), T::SiNo, QStringLiteral("TratarRAEEComoCoste")));
    o.Add(&O::SepSubCategorias, Fila(grupo, QStringLiteral("Char Separador SubCategorias"), T::Caracter,
                                     QStringLiteral("SepSubCategorias"), {QStringLiteral(":"), QStringLiteral(".")}));
    // Adds to the same list, so the sale price options load together with the others.
    AddSalePriceOptions(o);
    return o;
}

} // namespace

// Returns a modifiable reference to the one record, which the loader also receives; a change made
// through it is seen by every reader.
TProductsOptions& ProductsOptions()
{
    static TProductsOptions options;
    return options;
}

// Built on first use and constant afterwards, so captions and choices stay fixed while the program
// runs.
const masters::TOpcionesArea<TProductsOptions>& ProductsOptionList()
{
    static const masters::TOpcionesArea<TProductsOptions> list = BuildProductsOptions();
    return list;
}

void RegisterProductsOptions()
{
    // The pairs give values by parameter name, as text. Each name must match one used in
    // BuildProductsOptions.
    masters::RegisterCompanySettingsLoader(ProductsOptionList().Loader(QStringLiteral("products"), &ProductsOptions,
                                                                       {{QStringLiteral("AlmacenCentral"), QStringLiteral("Central")},
                                                                        {QStringLiteral("TratarRAEEComoCoste"), QStringLiteral("-1")},
                                                                        {QStringLiteral("BaseCalculoTarifas"), QStringLiteral("1")}}));
}

// Reads the installation's registry on each call, with a missing value counting as 0. It shares
// its name with the company option PrecioVentaIVAIncluido but is a separate setting that only
// picks which row is shown.
bool PrecioVentaIVAIncluidoRow()
{
    TkxApplicationRegistry reg(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"));
    return reg.ReadInteger(QStringLiteral("PrecioVentaIVAIncluido"), 0) != 0;
}

} // namespace products
