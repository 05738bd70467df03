// "Etiquetas Líneas" of an order (Ctrl+E of the order window): labels of
// the order's lines on a label sheet, as the delivery note's
// (qzVE302ET.h): the caller filters the lines by the order's TipoDoc and
// Numero; each line starts with as many labels as its units (halves to
// even; none for 0 or fewer units), a line without description starts
// unselected. The design sees the line, its order, product, customer,
// payment method, sales agent and carrier. The standard design ships in
// data/designs/VE202E.xml.
#pragma once

#include "sales/ui/qzVE302ET.h"

namespace sales {

class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;

namespace qzVE202E {

class TqrLiniaEtiquetas : public TqrEtiquetasLineasVentas {
    Q_OBJECT
public:
    // Without a connection the report opens (and owns) its own.
    explicit TqrLiniaEtiquetas(QObject* owner, TkxConnection* connection = nullptr);

    TdcDocumentosVentasLin* dcLineas = nullptr;
    TdcDocumentosVentasCab* dcCabecera = nullptr;

protected:
    // The order by the line's [TipoDoc, Numero].
    void SeleccionarCabecera() override;
};

} // namespace qzVE202E

class TqzVE202E : public TkxModulePageLabels {
    Q_OBJECT
public:
    using TkxModulePageLabels::TkxModulePageLabels;
    void mfOnCreate() override;
    qzVE202E::TqrLiniaEtiquetas* report = nullptr;
};

} // namespace sales
