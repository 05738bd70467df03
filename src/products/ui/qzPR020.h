// "Listado de Productos" (PR020, "Almacén > Productos > Listado"): the
// products with their category (see qrListadoProductos.h).
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "products/ui/qrListadoProductos.h"

namespace products {

namespace qzPR020 {
class TqrProductos : public TqrListadoProductos {
    Q_OBJECT
public:
    TqrProductos(QObject* owner, TkxConnection* connection);
};
} // namespace qzPR020

class TqzPR020 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR020::TqrProductos* report = nullptr;
};

} // namespace products
