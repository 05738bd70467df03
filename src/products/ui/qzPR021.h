// "Listado de EAN's" (PR021): the products with the barcodes of their
// units of measure (see qrListadoProductos.h).
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "products/ui/qrListadoProductos.h"

namespace products {

namespace qzPR021 {
class TqrProductos : public TqrListadoProductos {
    Q_OBJECT
public:
    TqrProductos(QObject* owner, TkxConnection* connection);
};
} // namespace qzPR021

class TqzPR021 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR021::TqrProductos* report = nullptr;
};

} // namespace products
