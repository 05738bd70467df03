// An amount written in Spanish words, as receipts print it: "ciento
// veinticinco con cincuenta" for 125,50. The amount is rounded to two
// decimals first (halves away from zero) and taken without its sign; the
// integer part is followed by the currency word, the cents (" con " and
// their words) by the cents word. Masculine or feminine agreement of the
// one and the hundreds; the count of millions, billions and trillions
// always masculine. The text is lower case, blanks never doubled, and not
// trimmed: with no currency word a non-zero integer part leaves its blank
// at the end ("cien "), and so do cents without a cents word. A count of
// trillions above 9 writes "# # # # # # # # #" for the whole integer part.
#pragma once

#include "framework/data/kxMoney.h"

#include <QChar>
#include <QObject>
#include <QString>

namespace portfolio {

class TLetras : public QObject {
public:
    explicit TLetras(QObject* owner = nullptr);

    // The amount; Texto() stores its absolute value back.
    long double Numero = 0;
    bool Masculino = true;
    // The decimal separator (the locale's); the cents are taken from the
    // two-decimal text without consulting it.
    QChar Separador;
    QString Moneda;
    QString Centavos;

    QString Texto();
};

// The amount in words as receipts and cheques print it: TLetras at its
// defaults (masculine, no currency or cents word), the amount rounded to
// cents exactly before it becomes a number ("ciento veintiun " for 121).
QString ImporteEnLetras(Money importe);

} // namespace portfolio
