// The arithmetic of a commercial document's line (quotes, orders, delivery
// notes of either side): its two prices, its amounts, its special-tax amount and its amount in the
// company currency, from plain values. It touches no database: the data
// components read a line's fields into these values and write the results
// back. The price formulas are those of products/kxPrecios.h; "stored"
// means to 0.0001 with an exact half to the even digit, "rounded to n
// decimals" RoundCurr (halves away from zero).
#pragma once

#include "framework/data/kxMoney.h"

#include <QList>
#include <cstdint>

namespace documents {

// The money of a document: the decimals of its amounts, its rate to the
// company currency (0 counts as 1) and whether its prices include VAT.
struct TMonedaDocumento {
    uint8_t Decimales = 2;
    double Cotizacion = 1;
    bool PreciosConIVAIncluido = false;
};

// a × b, stored.
Money MultiplicarGuardado(Money a, Money b);
// The rate as a currency value: Cotizacion, or 1 when it is 0.
Money TasaDocumento(const TMonedaDocumento& moneda);

// The two prices of a line from a net price p. With VAT-inclusive prices
// the price with VAT is p's rounded to the document's decimals and the net
// price the one that gives it back; otherwise the net price is p and the
// price with VAT p's, stored but not rounded.
struct TPreciosLinea {
    Money Precio;
    Money PrecioConIVA;
};
TPreciosLinea CalcPreciosLinea(const TMonedaDocumento& moneda, Money precio, Money iva, Money re, Money ipv);

// What CalcImportesLinea reads of a line.
struct TLineaImportes {
    Money Precio;
    Money PrecioConIVA;
    Money CantAFacturar;
    Money ImporteRecargo;
    // The line's discounts in the order they apply (a sales line's
    // DtoLinea1, DtoLinea2, DtoLinea3, DtoCantidad, DtoCliente).
    QList<Money> Dtos;
    // The line has a unit of measure (not blank) with a factor that is not 0.
    bool ConUnidadMedida = false;
    // The quantities that divide the amount into the net price: units when
    // the line has a unit of measure and they are not 0, else the quantity.
    Money UnidadesNeto;
    Money CantidadNeto;
    // Without either, the net price is the price at the rate (quotes and
    // orders) or keeps its value (delivery notes: PrecioNetoDL).
    bool NetoDesdePrecio = false;
    Money PrecioNetoDL;
    // The cost: units (with a unit of measure and units not 0) or quantity,
    // times the manual cost of a line without product when above 0, else
    // the product's cost; plus the carriage cost.
    Money Unidades;
    Money Cantidad;
    bool SinProducto = false;
    Money PrecioCosteDL;
    Money PrecioCosteManualDL;
    Money CostePortes;
};

struct TImportesLinea {
    Money ImporteConIVA;
    Money Importe;
    Money ImporteDtos;
    Money PrecioNetoDL;
    Money ImporteCoste;
    Money ImporteDL;
};
TImportesLinea CalcImportesLinea(const TMonedaDocumento& moneda, const TLineaImportes& linea);

// The special tax of a line: (quantity × tax per unit, stored) rounded to
// the decimals.
Money CalcImporteRecargoLinea(uint8_t decimales, Money cantidad, Money ipv);

// The amount in the company currency: at a rate other than 1, amount × rate
// rounded to 2 decimals whatever the document's decimals; else the amount.
Money CalcImporteDL(Money importe, const TMonedaDocumento& moneda);

// An invoice's total in the company currency: (total × rate, stored)
// rounded to the company's decimals.
Money CalcImporteTotalDL(Money total, double cotizacion, uint8_t decimalesEmpresa);

// A kit component's amount: price × quantity stored, discounted, rounded to
// the company's decimals.
Money CalcImporteComponente(uint8_t decimalesEmpresa, Money precio, double cantidad, const QList<Money>& dtos);

} // namespace documents
