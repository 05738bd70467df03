// "Etiquetas Traspasos" (PR335E): label sheets of the lines of one
// transfer, opened by the transfer windows' "Imprimir Etiquetas" with the
// transfer's number as the lines' filter (never by class name). Each line
// marked to print with a description prints its units rounded to whole
// labels (12.6 gives 13); the design sees the line, its transfer, its
// product and "Calculados" (the product and batch, the product, batch and
// expiry date as ddmmyy, the product's allergens). On the journals' label
// base: "&PDF" writes the labels to a PDF file.
#pragma once

#include "stock/ui/qzPR305.h"

namespace stock {

class TdcTraspasosProductosCab;
class TdcTraspasosProductosLin;

namespace qzPR335E {

class TqrLiniaEtiquetas : public qzPR305::TqrEtiquetasLineasStock {
    Q_OBJECT
public:
    explicit TqrLiniaEtiquetas(QObject* owner);

    TdcTraspasosProductosLin* dcLineas = nullptr;
    TdcTraspasosProductosCab* dcCabecera = nullptr;

protected:
    int Etiquetas() const override;
    void SeleccionarCabecera() override;
};

} // namespace qzPR335E

class TqzPR335E : public TqzEtiquetasStock {
    Q_OBJECT
public:
    using TqzEtiquetasStock::TqzEtiquetasStock;
    void mfOnCreate() override;
    // The lines of the transfer.
    void Filtrar(const QString& numero);
    qzPR335E::TqrLiniaEtiquetas* report = nullptr;
};

} // namespace stock
