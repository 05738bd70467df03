// "Etiquetas Despositos" (PR601E): label sheets of the lines of one
// customs deposit, opened by the deposit window's "Imprimir Etiquetas..."
// (Ctrl+I) with the deposit's number as the lines' filter. Each line
// prints its units rounded to the nearest whole number, halves to even
// (3,4 gives 3; none for 0 or fewer, so exits print none); the design sees
// the line, its deposit, its product and "Calculados". On the stock
// documents' label base: "&PDF" writes the labels to a PDF file.
#pragma once

#include "stock/ui/qzPR305.h"

namespace customs {

class TdcDepositoAlmacenCab;
class TdcDepositoAlmacenLin;

class TqrLiniaEtiquetas : public stock::qzPR305::TqrEtiquetasLineasStock {
    Q_OBJECT
public:
    explicit TqrLiniaEtiquetas(QObject* owner);

    TdcDepositoAlmacenLin* dcLineas = nullptr;
    TdcDepositoAlmacenCab* dcCabecera = nullptr;

protected:
    int Etiquetas() const override;
    void SeleccionarCabecera() override;
};

class TqzPR601E : public stock::TqzEtiquetasStock {
    Q_OBJECT
public:
    using stock::TqzEtiquetasStock::TqzEtiquetasStock;
    void mfOnCreate() override;
    TqrLiniaEtiquetas* report = nullptr;
};

} // namespace customs
