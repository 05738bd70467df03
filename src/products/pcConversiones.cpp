/*
 * Converts a line's quantity to and from units of measure and packages by stateless arithmetic.
 * Where the factor is set each pair is inverse: at 12 per unit, 30 gives 2.5 units, and 2.5 units
 * give 30 back.
 */
#include "products/pcConversiones.h"

namespace products {

namespace {

bool HasUnit(const QString& unidad) { return !unidad.trimmed().isEmpty(); }

} // namespace

Money CalcUnidadesFromCantidad(const QString& unidad, Money cantidad, Money unidadesActuales, Money cantPorUnidad)
{
    if (cantidad.IsZero()) return unidadesActuales;
    if (HasUnit(unidad) && !cantPorUnidad.IsZero()) return cantidad / cantPorUnidad;
    return cantidad;
}

Money CalcCantidadFromUnidades(const QString& unidad, Money cantidadActual, Money unidades, Money cantPorUnidad,
                               double cantPorEnvase)
{
    if (unidades.IsZero()) return {};
    if (!HasUnit(unidad)) return unidades;
    if (!cantPorUnidad.IsZero()) return unidades * cantPorUnidad;
    // Reached with a unit but no quantity per unit: the package size only decides whether the
    // units count as the quantity; it multiplies nothing.
    if (cantPorEnvase > 0) return unidades;
    return cantidadActual;
}

double CalcEnvasesFromCantidad(Money cantidad, double envasesPorDefecto, double cantPorEnvase)
{
    return cantPorEnvase > 0 ? cantidad.ToDouble() / cantPorEnvase : envasesPorDefecto;
}

Money CalcCantidadFromEnvases(Money cantidadPorDefecto, double envases, double cantPorEnvase)
{
    return cantPorEnvase > 0 ? Money::FromDouble(envases * cantPorEnvase) : cantidadPorDefecto;
}

} // namespace products
