// "Etiquetas Compras" (PV302E): labels of the lines of purchase delivery
// notes, as the note window's "Impimir Etiquetas..." opens it with the
// note's number as the filter of the lines. Each line starts with its
// labels (EtiquetasLineaAlbaranCompra: its units rounded to a whole number,
// none without description or for 0 or fewer units, such a line left
// unselected) and its description as the sheet's text; the design sees the
// line, its note, the product, the product's stock row in the line's
// warehouse and "Calculados" (CalculadosEtiquetaCompra: "ProductoYLote",
// "ProductoLoteYFechaCaducidad", "Alergenos"). The report works on a
// connection of its own; its label design is the window's stored
// "Estandard", shipped as data/designs/PV302E.xml.
#pragma once

#include "framework/reports/ui/kxModulPageLabels.h"
#include "stock/ui/qzPR305.h"

namespace stock {
class TdcProductosStocks;
}

namespace purchases {

class TdcAlbaranesComprasCab;
class TdcAlbaranesComprasLin;

namespace qzPV302E {

class TqrLiniaEtiquetas : public stock::qzPR305::TqrEtiquetasLineasStock {
    Q_OBJECT
public:
    explicit TqrLiniaEtiquetas(QObject* owner);
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcAlbaranesComprasLin* dcLineas = nullptr;
    TdcAlbaranesComprasCab* dcCabecera = nullptr;
    stock::TdcProductosStocks* dcStocks = nullptr;

protected:
    int Etiquetas() const override;
    void SeleccionarCabecera() override;
};

} // namespace qzPV302E

class TqzPV302E : public TkxModulePageLabels {
    Q_OBJECT
public:
    using TkxModulePageLabels::TkxModulePageLabels;
    void mfOnCreate() override;
    qzPV302E::TqrLiniaEtiquetas* report = nullptr;
};

} // namespace purchases
