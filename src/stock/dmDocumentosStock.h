// What the stock documents (journals and transfers) share: the fields
// every header decorates alike; of their lines, the amount, the stock units
// and quantity each stands for, the checks of price and quantities, and the
// fields every line decorates alike (product, variant, batch, unit of
// measure, quantities, prices and free fields). The line rules work on the
// line component's current record; the amount on a record in edit or
// insert state.
#pragma once

#include "framework/data/kxMoney.h"

#include <QString>
#include <QStringList>

class TField;
class TkxDataComponent;

namespace stock {

// The series of a document as options: 0 a blank, 1 to 26 "A" to "Z".
QStringList SeriesOptions();
// Makes the numeric field an option field of those texts (the value the
// index, 0 first): every grid, edit control, filter and report over it
// shows, offers and takes the texts instead of the numbers.
void OpcionesCampo(TField* campo, const QStringList& opciones);
// Decorates the fields every stock document's header has: Numero (new
// only), Serie (required, new only), Fecha and Centro (required),
// DocumentoExterno, Estado, the links to the documents it was made from
// and into (read-only), FechaCreado, FechaActualizado and Operador
// (read-only) and the free fields.
void DecorarCamposCabecera(TkxDataComponent& cabecera);

// Importe := Cantidad x Precio, to 4 decimals. PrecioNeto := |Importe /
// Unidades| when the line has a unit of measure of factor
// (CantPorUnidadMedida) not 0 and Unidades not 0; else |Importe / Cantidad|
// when Cantidad is not 0; else it keeps its value.
void CalcImporteLinea(TkxDataComponent& linea);
// The same on values: Importe, and PrecioNeto (`precioNeto` when kept).
struct TImporteLinea {
    Money Importe;
    Money PrecioNeto;
    bool ConPrecioNeto = true; // false: PrecioNeto kept as it was
};
TImporteLinea CalcImporteLinea(Money cantidad, Money unidades, Money precio, const QString& unidadMedida,
                               Money cantPorUnidadMedida, Money precioNeto);
// The stock units Cantidad stands for: 0 without a quantity; Cantidad x
// CantPorUnidadMedida with a unit of measure of factor not 0; Cantidad with
// a unit of measure of factor 0 and CantPorEnvase above 0; Unidades as they
// are (free) with a unit of measure of factor 0 otherwise; Cantidad without
// a unit of measure.
Money UnidadesEsperadasLinea(const TkxDataComponent& linea);
// The quantity Unidades stands for: Cantidad as it is without units;
// Unidades / CantPorUnidadMedida with a unit of measure of factor not 0;
// Unidades otherwise.
Money CantidadEsperadaLinea(const TkxDataComponent& linea);
// The first two checks of a line, each a field error naming Producto:
// "No puede ser Negativo" on a Precio below 0; then, when Cantidad or
// Unidades is not 0, "Valor Incorrecto" on Unidades when either is 0 or
// Unidades are not those Cantidad stands for.
void ValidarPrecioYCantidadesLinea(const TkxDataComponent& linea);
// Decorates the variant attributes Atributo1 to Atributo4 of a stock
// record: the company's titles and edit masks, codes stored null when
// blank, the first three picked among the values of the record's product.
void DecorarAtributosVariante(TkxDataComponent& dc);
// Decorates the fields every stock line has: Producto, Descripcion, the
// variant attributes (the company's titles and masks, the first three
// picked among the product's values), NumeroSerie, FechaCaducidad,
// UnidadMedida (among the product's), Unidades, Cantidad, CantPorEnvase,
// Importe, CantPorUnidadMedida, DimVariantes and the free fields (the
// company's titles of the products' free fields).
void DecorarCamposLinea(TkxDataComponent& linea);

} // namespace stock
