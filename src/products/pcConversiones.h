// The conversions every document line makes between its quantity (in the
// product's stock unit), its units of measure and its packages. Each
// returns the default it is given where a factor is missing, and none
// divides by zero. "unidad" is the line's unit of measure, blank when the
// line has none. The caption of the quantity per unit of measure is
// GetCantPorUnidadMedidaCaption (dmProductosClasificacion.h).
#pragma once

#include "framework/data/kxMoney.h"

#include <QString>

namespace products {

// Units of measure for a quantity: the current units when the quantity is 0;
// quantity / quantity per unit with a unit and a factor that is not 0; else
// the quantity itself.
Money CalcUnidadesFromCantidad(const QString& unidad, Money cantidad, Money unidadesActuales, Money cantPorUnidad);

// Quantity for a number of units, in this order: 0 for 0 units; with a unit,
// units × quantity per unit when that factor is not 0, else the units when
// units per package is above 0, else the current quantity unchanged; without
// a unit the units.
Money CalcCantidadFromUnidades(const QString& unidad, Money cantidadActual, Money unidades, Money cantPorUnidad,
                               double cantPorEnvase);

// Packages for a quantity: quantity / units per package, not rounded, when
// that is above 0; else the default.
double CalcEnvasesFromCantidad(Money cantidad, double envasesPorDefecto, double cantPorEnvase);

// Quantity for a number of packages: packages × units per package when that
// is above 0; else the default quantity.
Money CalcCantidadFromEnvases(Money cantidadPorDefecto, double envases, double cantPorEnvase);

} // namespace products
