// The pricing rules a sales line follows alike on a delivery note, a quote
// and an order: the arguments of the price search and what its answer sets,
// the net price derived from the VAT-inclusive one (or the reverse) after a
// tax change, VAT and surcharge from the VAT type, the cost from stock, the
// commission, the manual cost of a free line, the customer's references and
// a price picked from the history. Each takes the header and line data
// components; the editing components keep their guards and call these.
#pragma once

#include "framework/data/kxMoney.h"

#include <QString>
#include <functional>

class TField;
class TkxDataComponent;

namespace masters {
class TdcTiposIVA;
} // namespace masters
namespace stock {
class TqzStock;
} // namespace stock

namespace sales {

class TdcLineaVentas;
class TqzVentasBuscarPrecioYDtos;
class TqzVentasBuscarComision;
struct TBuscarPrecioLinea;
struct TqzPrecioYDtos;
struct TPrecioElegido;

namespace precios {

// What the line rules shared by the editing components need of one: its
// header and line, its guards (the price pair's, set by the rules; the
// product's being applied and the two discount assignments, only read) and
// its steps (the line's amounts, billing by measure, the special-tax
// amount, the VAT types).
struct TReglasPrecioLinea {
    const TkxDataComponent* Cab = nullptr;
    TdcLineaVentas* Lin = nullptr;
    bool* CalculandoPrecio = nullptr;
    const bool* AplicandoProducto = nullptr;
    const bool* CambiandoDtoCantidad = nullptr;
    const bool* AsignandoDtoCliente = nullptr;
    std::function<void()> Calcular;
    std::function<void()> Medidas;
    std::function<void()> CalcImporteRecargo;
    std::function<masters::TdcTiposIVA&()> TiposIVA;
};

// Binds the line's price rules: the net and VAT-inclusive prices (each
// derives the other once, billing by measure after the net price when the
// line bills by measure); VAT, surcharge and special tax (the price kept
// by the header's kind derives the other); the VAT type (it must exist; it
// loads VAT and surcharge); the five discounts; the cost and the manual
// cost of a free line. Each ends with the line's amounts.
void InstalarReglasPrecioLinea(const TReglasPrecioLinea& r);

// The five discounts of a line in the order they chain.
inline constexpr const char* kDescuentos[] = {"DtoLinea1", "DtoLinea2", "DtoLinea3", "DtoCantidad", "DtoCliente"};

// What the line passes to the price search: the header's customer,
// project, quantity-discount permission, currency, date and tariff; the
// line's product, promotion, variant dimensions, quantity, VAT, unit of
// measure and attributes; promotions allowed.
TBuscarPrecioLinea ArgumentosBuscarPrecio(const TkxDataComponent& cab, const TkxDataComponent& lin);

// The search's price (when not 0, through SetPrecioVenta with the price
// guard set, so the price rules stay out), its three discounts, its
// quantity discount and the customer's reference.
void AplicarPrecioYDtos(const TkxDataComponent& cab, TdcLineaVentas& lin, const TqzPrecioYDtos& r,
                        bool& calculandoPrecio);

// The search's promotion, with the quantity and units guards set (the
// quantity cascade stays out): its code, units, quantity, quantity to
// invoice (and, with aEnviar, the units and quantity to send) and the
// packages of its units. Without a promotion the line's code is cleared.
void AplicarPromocion(const TkxDataComponent& lin, const TqzPrecioYDtos& r, bool& cambiandoCantidad, bool& cambiandoUnidades,
                      bool aEnviar);

// The header's customer discount on the line, with its guard set (the
// discount rule stays out).
void CopiarDtoCliente(const TkxDataComponent& cab, const TkxDataComponent& lin, bool& asignandoDtoCliente);
// Whether the line has a product with prices by quantity.
bool ConTarifasEscalares(const TkxDataComponent& lin, TqzVentasBuscarPrecioYDtos& buscador);

// After VAT or surcharge changed: with VAT-inclusive prices the net price
// from the VAT-inclusive one, otherwise the VAT-inclusive one from the net.
void DerivarPrecios(const TkxDataComponent& cab, TdcLineaVentas& lin);

// VAT and surcharge from the line's VAT type (0 without one; a missing type
// raises the missing-key error); the surcharge only under regime 1.
void AsignarIVARE(const TkxDataComponent& cab, const TkxDataComponent& lin, TkxDataComponent& tiposIVA);

// PrecioCosteDL := the stock's cost of the product in the line's
// warehouse, batch and serial number.
void AsignarCosteStock(const TkxDataComponent& lin, stock::TqzStock& stock);

// Comision := 0; on a product line, when the company computes commissions
// and the header's modality is not 2, the finder's percentage (the finder
// asked for only then).
void AsignarComisionLinea(const TkxDataComponent& cab, const TkxDataComponent& lin,
                          const std::function<TqzVentasBuscarComision&()>& buscador);

// A manual cost other than 0 only on a free line (no product, a quantity).
void ValidarCosteManual(const TdcLineaVentas& lin, const TField* coste);

// A typed customer reference (not blank): the product the customer calls so
// replaces the line's (asked first when the line has another; No aborts);
// not found, a product already referenced otherwise stops with its
// reference.
void ValidarReferenciaCliente(const TkxDataComponent& cab, const TkxDataComponent& lin, TqzVentasBuscarPrecioYDtos& buscador,
                              const QString& referencia);
// The reference (not blank) stored for the customer and the line's product.
void GuardarReferenciaCliente(const TkxDataComponent& cab, const TkxDataComponent& lin, TqzVentasBuscarPrecioYDtos& buscador,
                              const QString& referencia);

// A price picked from the history: the line goes to edit and takes the
// unit of measure (when one is given: its factors and quantities follow),
// the price (through SetPrecioVenta) and the discounts given, with the
// price guard set.
void AplicarPrecioElegido(const TkxDataComponent& cab, TdcLineaVentas& lin, const TPrecioElegido& elegido,
                          bool& calculandoPrecio);

} // namespace precios
} // namespace sales
