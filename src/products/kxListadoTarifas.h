// The price list of the products: the query that gives one row per product
// (or per row of the chosen tariff) and the prices worked out from each row.
//
// The chosen tariff and language are conditions of their joins, bound as
// parameters: a product with rows only for other tariffs, or translated
// only into other languages, is still listed once, with its own tariff and
// no translation.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QString>

#include <optional>

class TDataSet;
class TkxQueryMaker;

namespace products {

class TPrecioConIVALote;

// The aliases of the columns the price list reads from every row.
namespace listado {
inline const QString Codigo = QStringLiteral("LT_Codigo");
inline const QString TipoIVA = QStringLiteral("LT_TipoIVA");
inline const QString IVA = QStringLiteral("LT_IVA");
inline const QString TVTarifaVenta = QStringLiteral("LT_TVTarifaVenta");
inline const QString UnidadVenta = QStringLiteral("LT_UnidadMedidaVenta");
inline const QString UnidadBase = QStringLiteral("LT_UnidadMedidaBase");
inline const QString CantVenta = QStringLiteral("LT_PUMVCantidad");
inline const QString CantBase = QStringLiteral("LT_PUMBCantidad");
inline const QString Tarifa = QStringLiteral("LT_Tarifa");
inline const QString TarifaPrecio = QStringLiteral("LT_TarifaPrecioVenta");
inline const QString TarifaUnidad = QStringLiteral("LT_TarifaUnidad");
inline const QString TarifaMoneda = QStringLiteral("LT_TarifaMoneda");
inline const QString TarifaInicio = QStringLiteral("LT_TarifaFechaInicio");
inline const QString TarifaFin = QStringLiteral("LT_TarifaFechaFin");
inline const QString TarifaActualizado = QStringLiteral("LT_TarifaActualizado");
inline const QString TarifaDto = QStringLiteral("LT_TarifaDto");
inline const QString TarifaCantidad = QStringLiteral("LT_TarifaCantidad");
inline const QString Traduccion = QStringLiteral("LT_Traduccion");
inline const QString CosteNeto = QStringLiteral("CAL_CosteNeto");
} // namespace listado

// What the price list needs of one row. A value of the tariff or of a unit
// quantity is nullopt when the row has none (no such row, or null).
struct TFilaListadoTarifas {
    QString Codigo;
    QString TipoIVA;
    Money IVA;
    Money TVTarifaVenta;
    QString UnidadVenta, UnidadBase;
    std::optional<Money> CantVenta, CantBase;
    bool ConTarifa = false; // a tariff was chosen
    QString Tarifa, TarifaUnidad, TarifaMoneda;
    std::optional<Money> TarifaPrecio, TarifaDto, TarifaCantidad;
    QDateTime TarifaInicio, TarifaFin, TarifaActualizado;
    QString Traduccion;
    Money CosteNeto;
};

// The prices of one row.
struct TPreciosListadoTarifas {
    QString Unidad;                  // the tariff's unit, else the sale unit, else the base unit
    std::optional<Money> Cantidad;   // that unit's quantity, as stored (nullopt when none)
    Money Precio;                    // the tariff's price, else the product's sale tariff
    Money Dto;                       // the tariff's discount, else 0
    Money Neto;                      // Precio less Dto
    Money NetoUnidad;                // Neto per unit of measure
};

// Adds to the maker (whose sources are Productos, ProductosCategorias and
// TiposIVA) the joins, columns and parameters of the price list: the
// tariff's columns when `tarifa` is not empty, the translation's name when
// `idioma` is not empty, and for a user without the right to restricted
// records the filter AccesoRestringido <> 1. `costeConIPV` adds the
// per-unit levy to the net cost.
void DefinirConsultaListadoTarifas(TkxQueryMaker& maker, const QString& tarifa, const QString& idioma, bool costeConIPV);

// The row the data set stands on, read through the aliases above.
TFilaListadoTarifas LeerFilaListadoTarifas(const TDataSet& row, bool conTarifa, bool conIdioma);

// The prices of a row. The unit quantity that divides the net price is the
// first of the tariff unit's, the sale unit's and the base unit's that is
// there and not 0; 1 when none is.
TPreciosListadoTarifas CalcularPreciosListadoTarifas(const TFilaListadoTarifas& fila);

// The VAT-inclusive value of an amount of the row: for a mixed-VAT kit
// (TipoIVA "Lote", letter case ignored) the kit VAT split's (0 without a
// calculator), else the amount with the row's VAT % rounded to the
// company's decimals.
Money PrecioConIVAListado(const TFilaListadoTarifas& fila, Money amount, uint8_t decimals, TPrecioConIVALote* lote);

} // namespace products
