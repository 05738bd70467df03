// The rules of the product's detail grids that are not a table's own: the
// barcode typed for a unit of measure, the code of a new sub-category, the
// company's default seasons and the local-currency amount of a purchase
// line.
#pragma once

#include "framework/data/kxMoney.h"

#include <QList>
#include <QString>

class TField;

namespace products {

class TdcProductosTemporadas;

// "¿Calcular Dígito de Control?"
extern const QString kCalcularDigitoControl;
// "Valor Incorrecto"
extern const QString kValorIncorrecto;

// The text typed in a unit's barcode: blank (once trimmed) clears the
// field; exactly 12 characters ask whether to append the EAN-13 check
// digit (Yes appends it); anything else is stored as typed.
void EntradaEANUnidad(TField* ean, const QString& text);
// A barcode that is not empty and no valid EAN-13 asks the user to accept
// it ("Valor Incorrecto"); declining aborts silently.
void ValidarEANUnidad(TField* ean);

// The code of the first sub-category of a category: its code and ":001".
QString CodigoSubCategoria(const QString& codigo);

// A season the company starts with: code, description and the first and
// last day as ddmm.
struct TTemporadaDefecto {
    QString Codigo, Descripcion, DiaMesInicio, DiaMesFin;
};
// Winter, autumn, spring and summer.
const QList<TTemporadaDefecto>& TemporadasPorDefecto();
// Selects the current company's seasons by code; when there are none,
// appends and posts the default seasons one by one and selects them again.
// True when it wrote them.
bool AbrirTemporadas(TdcProductosTemporadas& temporadas);

// A purchase line's amount in the local currency: the amount times the
// rate of its delivery note, as currency.
Money ImporteMonedaLocal(Money importe, double cotizacion);

} // namespace products
