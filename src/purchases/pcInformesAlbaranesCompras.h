// What the prints and the listing of purchase delivery notes compute
// beside their records: the labels of a note's line, the texts the label
// design prints under "Calculados", and the computed columns and running
// sums of the listing "Listado Albaranes Compras".
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QString>

#include <array>

namespace purchases {

// ------------------------------------------------------------ labels

// The labels of a note's line: none without a description; else its units
// rounded to the nearest whole number, halves to even (3.6 gives 4, 2.5
// gives 2), none for 0 or fewer units.
int EtiquetasLineaAlbaranCompra(const QString& descripcion, Money unidades);

// The texts of "Calculados" for the label of a line: "ProductoYLote" the
// product and the batch, "ProductoLoteYFechaCaducidad" the product, the
// batch and the expiry date as ddmmyy, each apart by a blank (no date part
// without an expiry date), both trimmed; "Alergenos" the product's
// allergen codes as given.
struct TCalculadosEtiquetaCompra {
    QString ProductoYLote;
    QString ProductoLoteYFechaCaducidad;
    QString Alergenos;
};
TCalculadosEtiquetaCompra CalculadosEtiquetaCompra(const QString& producto, const QString& lote, const QDate& caducidad,
                                                   const QString& alergenos);

// ------------------------------------------------------------ the listing

// An amount over a quantity ("Precio Neto Medio"): 0 when the quantity is 0.
Money PrecioNetoMedio(Money importe, Money cantidad);

// The running sums of the listing, one set per summary level (0 the whole
// report, 1 to 5 the groups): the amounts in the local currency
// (Importe × Cotizacion), the quantities to invoice and the quantities.
// Every detail line adds to all six; a level's summary line reads its
// sums, and then they start again.
class TSumasListadoAlbaranesCompras {
public:
    static constexpr int kNiveles = 6;
    void Sumar(Money importeDL, Money cantAFacturar, Money cantidad);
    void Reiniciar(int nivel);
    void ReiniciarTodos();
    // The level's average net price over its quantity to invoice and over
    // its quantity; 0 outside 0..5 or when the quantity sums to 0.
    Money PrecioSobreCantAFacturar(int nivel) const;
    Money PrecioSobreCantidad(int nivel) const;
    Money ImporteDL(int nivel) const;

private:
    struct TSumas {
        Money ImporteDL, CantAFacturar, Cantidad;
    };
    const TSumas* Nivel(int nivel) const;
    std::array<TSumas, kNiveles> m_sumas{};
};

} // namespace purchases
