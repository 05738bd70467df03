/*
 * Prepares a price-list query, copies each of its rows into a plain structure and works out the
 * prices from that structure. The aliases in listado tie the first two steps together: a column
 * defined under an alias is read back under the same one. Tariff and language columns exist only
 * when those were chosen, so the reader must be given flags that match the texts the query was
 * built with. The calculation needs no database, and it relies on the reader keeping null apart
 * from 0. Amounts with VAT are asked for separately, one amount at a time.
 */
#include "products/kxListadoTarifas.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxQuery.h"
#include "products/dmProductos.h"
#include "products/kxPrecios.h"

namespace products {

namespace {

const QString kProductos = QStringLiteral("Productos");
// Each parameter name is used twice, in the join's SQL after a colon and in SQLParams with its
// value; sharing the constant keeps the two the same.
const QString kParamTarifa = QStringLiteral("PARAM_LISTADO_TARIFA");
const QString kParamIdioma = QStringLiteral("PARAM_LISTADO_IDIOMA");

// The unit quantities of the product's sale and base units.
const QString kUnidadesProducto = QStringLiteral(
    "LEFT JOIN ProductosUnidadesMed PUMV ON (Productos.Empresa = PUMV.Empresa) AND (Productos.Codigo = PUMV.Producto) "
    "AND (Productos.UnidadMedidaVenta = PUMV.UnidadMedida) "
    "LEFT JOIN ProductosUnidadesMed PUMB ON (Productos.Empresa = PUMB.Empresa) AND (Productos.Codigo = PUMB.Producto) "
    "AND (Productos.UnidadMedidaBase = PUMB.UnidadMedida)");

// The standard cost less discount 1, less discount 2 on the result, plus
// both surcharges. Divided by 100.0: SQLite divides whole numbers as such.
const QString kCosteNeto = QStringLiteral(
    "((Productos.TCCosteEstandard-(Productos.TCCosteEstandard*Productos.TCDto1/100.0))-((Productos.TCCosteEstandard-"
    "(Productos.TCCosteEstandard*Productos.TCDto1/100.0))*Productos.TCDto2/100.0)+Productos.TCRecargo1+Productos.TCRecargo2)");

// Keeps null apart from a stored 0, which the fallbacks in CalcularPreciosListadoTarifas depend
// on: a tariff price of 0 is used as it is, while a null one gives way to the product's own price.
std::optional<Money> OptionalMoney(const TDataSet& row, const QString& name)
{
    const TField* f = row.FieldByName(name);
    if (f->IsNull()) return std::nullopt;
    return f->AsCurrency();
}

QString Text(const TDataSet& row, const QString& name)
{
    return row.FieldByName(name)->AsString();
}

} // namespace

// The order of the joins matters, since a join can only name tables joined before it. Optional
// joins, their parameters and their columns are added together under one condition, so the
// statement has no column without its table and no parameter without its value.
void DefinirConsultaListadoTarifas(TkxQueryMaker& maker, const QString& tarifa, const QString& idioma, bool costeConIPV)
{
    using T = TFieldType;
    maker.Joins.Add(kProductos, QStringLiteral("Categoria"), QStringLiteral("ProductosCategorias"), QStringLiteral("Codigo"), 0);
    maker.Joins.Add(kProductos, QStringLiteral("TipoIVA"), QStringLiteral("TiposIVA"), QStringLiteral("Nombre"), 0);
    // Left joins: a product whose sale or base unit has no row here stays in the list with a null
    // quantity.
    maker.Joins.AddSQLDirect(kUnidadesProducto);
    struct TColumna {
        // Refers to the alias strings of listado, which have static lifetime; the SQL is held by
        // value because some of it is put together on the spot.
        const QString& alias;
        QString sql;
        T type;
    };
    const auto add = [&](std::initializer_list<TColumna> columns) {
        for (const TColumna& c : columns) maker.Columns.AddExpression(c.alias, c.sql, c.alias, c.type);
    };
    // Net cost with a standard cost of 100, discounts of 10 and 5 and surcharges of 1 and 2: 100
    // becomes 90, then 85.5, then 88.5. An IPV of 0.5 makes it 89. In SQL a null in any of these
    // columns makes the whole sum null.
    add({{listado::Codigo, QStringLiteral("Productos.Codigo"), T::String},
         {listado::TipoIVA, QStringLiteral("Productos.TipoIVA"), T::String},
         {listado::IVA, QStringLiteral("TiposIVA.IVA"), T::BCD},
         {listado::TVTarifaVenta, QStringLiteral("Productos.TVTarifaVenta"), T::BCD},
         {listado::UnidadVenta, QStringLiteral("Productos.UnidadMedidaVenta"), T::String},
         {listado::UnidadBase, QStringLiteral("Productos.UnidadMedidaBase"), T::String},
         {listado::CantVenta, QStringLiteral("PUMV.Cantidad"), T::BCD},
         {listado::CantBase, QStringLiteral("PUMB.Cantidad"), T::BCD},
         {listado::CosteNeto, costeConIPV ? kCosteNeto + QStringLiteral("+(Productos.IPV)") : kCosteNeto, T::BCD}});
    if (!tarifa.isEmpty()) {
        // Every row of that tariff; a product without one is listed once,
        // with the columns of the tariff empty.
        maker.Joins.AddSQLDirect(QStringLiteral("LEFT JOIN ProductosTarifas ON (Productos.Empresa = ProductosTarifas.Empresa) "
                                                "AND (Productos.Codigo = ProductosTarifas.Producto) "
                                                "AND (ProductosTarifas.Tarifa = :") +
                                 kParamTarifa + QStringLiteral(")"));
        // Has to follow the ProductosTarifas join, whose Unidad it matches. It is a third use of
        // the units table under its own alias, because the tariff may be set in a unit other than
        // the sale or base one.
        maker.Joins.AddSQLDirect(QStringLiteral("LEFT JOIN ProductosUnidadesMed PUMT ON (ProductosTarifas.Empresa = PUMT.Empresa) "
                                                "AND (ProductosTarifas.Producto = PUMT.Producto) "
                                                "AND (ProductosTarifas.Unidad = PUMT.UnidadMedida)"));
        maker.SQLParams << qMakePair(kParamTarifa, Variant(tarifa));
        add({{listado::Tarifa, QStringLiteral("ProductosTarifas.Tarifa"), T::String},
             {listado::TarifaPrecio, QStringLiteral("ProductosTarifas.PrecioVenta"), T::BCD},
             {listado::TarifaUnidad, QStringLiteral("ProductosTarifas.Unidad"), T::String},
             {listado::TarifaMoneda, QStringLiteral("ProductosTarifas.Moneda"), T::String},
             {listado::TarifaInicio, QStringLiteral("ProductosTarifas.FechaInicio"), T::DateTime},
             {listado::TarifaFin, QStringLiteral("ProductosTarifas.FechaFin"), T::DateTime},
             {listado::TarifaActualizado, QStringLiteral("ProductosTarifas.Actualizado"), T::DateTime},
             {listado::TarifaDto, QStringLiteral("ProductosTarifas.Dto"), T::BCD},
             {listado::TarifaCantidad, QStringLiteral("PUMT.Cantidad"), T::BCD}});
    }
    if (!idioma.isEmpty()) {
        maker.Joins.AddSQLDirect(QStringLiteral("LEFT JOIN ProductosTraducciones ON (Productos.Empresa = ProductosTraducciones.Empresa) "
                                                "AND (Productos.Codigo = ProductosTraducciones.Codigo) "
                                                "AND (ProductosTraducciones.Idioma = :") +
                                 kParamIdioma + QStringLiteral(")"));
        maker.SQLParams << qMakePair(kParamIdioma, Variant(idioma));
        add({{listado::Traduccion, QStringLiteral("ProductosTraducciones.Nombre"), T::String}});
    }
    if (SinAccesoRestringido()) maker.Filters.Add(kProductos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
}

// Pass conTarifa and conIdioma as true only if the query was defined with a tariff and a language
// that were not empty: the columns read under them are not in the query otherwise.
TFilaListadoTarifas LeerFilaListadoTarifas(const TDataSet& row, bool conTarifa, bool conIdioma)
{
    TFilaListadoTarifas f;
    f.Codigo = Text(row, listado::Codigo);
    f.TipoIVA = Text(row, listado::TipoIVA);
    f.IVA = row.FieldByName(listado::IVA)->AsCurrency();
    f.TVTarifaVenta = row.FieldByName(listado::TVTarifaVenta)->AsCurrency();
    f.UnidadVenta = Text(row, listado::UnidadVenta);
    f.UnidadBase = Text(row, listado::UnidadBase);
    f.CantVenta = OptionalMoney(row, listado::CantVenta);
    f.CantBase = OptionalMoney(row, listado::CantBase);
    f.CosteNeto = row.FieldByName(listado::CosteNeto)->AsCurrency();
    f.ConTarifa = conTarifa;
    // Without a tariff these members keep their defaults: empty texts, nullopt and invalid dates.
    if (conTarifa) {
        f.Tarifa = Text(row, listado::Tarifa);
        f.TarifaUnidad = Text(row, listado::TarifaUnidad);
        f.TarifaMoneda = Text(row, listado::TarifaMoneda);
        f.TarifaPrecio = OptionalMoney(row, listado::TarifaPrecio);
        f.TarifaDto = OptionalMoney(row, listado::TarifaDto);
        f.TarifaCantidad = OptionalMoney(row, listado::TarifaCantidad);
        f.TarifaInicio = row.FieldByName(listado::TarifaInicio)->AsDateTime();
        f.TarifaFin = row.FieldByName(listado::TarifaFin)->AsDateTime();
        f.TarifaActualizado = row.FieldByName(listado::TarifaActualizado)->AsDateTime();
    }
    if (conIdioma) f.Traduccion = Text(row, listado::Traduccion);
    return f;
}

// Example: a tariff price of 20 with discount 10, no tariff quantity and a sale quantity of 12
// give Neto 18 and NetoUnidad 1.5.
TPreciosListadoTarifas CalcularPreciosListadoTarifas(const TFilaListadoTarifas& fila)
{
    TPreciosListadoTarifas p;
    // Tests whether there is a price, not its value. A product without a row in the chosen tariff
    // has nullopt here and falls back to TVTarifaVenta.
    p.Precio = fila.ConTarifa && fila.TarifaPrecio ? *fila.TarifaPrecio : fila.TVTarifaVenta;
    if (fila.ConTarifa && !fila.TarifaUnidad.isEmpty())
        p.Unidad = fila.TarifaUnidad;
    else
        p.Unidad = !fila.UnidadVenta.isEmpty() ? fila.UnidadVenta : fila.UnidadBase;
    const std::optional<Money> tarifaCant = fila.ConTarifa ? fila.TarifaCantidad : std::nullopt;
    // The first quantity present wins even when it is 0, so this can differ from the divisor
    // chosen below.
    p.Cantidad = tarifaCant ? tarifaCant : fila.CantVenta ? fila.CantVenta : fila.CantBase;
    const std::optional<Money> dto = fila.ConTarifa ? fila.TarifaDto : std::nullopt;
    p.Dto = dto.value_or(Money());
    p.Neto = dto ? ApplyDescuentos({*dto}, p.Precio) : p.Precio;
    // A quantity of 0 would divide by zero: it counts as absent.
    Money divisor = Money::FromUnits(Money::Scale);
    // With a tariff quantity of 0 and a sale quantity of 12 the loop passes over the 0 and divides
    // by 12, while Cantidad still shows 0.
    for (const std::optional<Money>& q : {tarifaCant, fila.CantVenta, fila.CantBase})
        if (q && !q->IsZero()) {
            divisor = *q;
            break;
        }
    p.NetoUnidad = CalcCociente(p.Neto, divisor);
    return p;
}

Money PrecioConIVAListado(const TFilaListadoTarifas& fila, Money amount, uint8_t decimals, TPrecioConIVALote* lote)
{
    // A kit has no single VAT rate, so the row's IVA is left out and the split is made from the
    // product code and the amount.
    if (fila.TipoIVA.compare(QStringLiteral("Lote"), Qt::CaseInsensitive) == 0)
        return lote ? lote->PrecioConIVA(fila.Codigo, amount) : Money();
    // The two zeros are the surcharge and the tax: an amount of 10 at 21 % gives 12.10.
    return CalcPrecioConIVARounded(decimals, amount, fila.IVA, Money(), Money());
}

} // namespace products
