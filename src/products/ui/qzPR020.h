// "Listado de Productos" (PR020, "Almacén > Productos > Listado") and, on the
// same base, "Listado de EAN's" (PR021, "Listado EAN"): list reports of the
// products, the first with their category, the second with the barcodes of
// their units of measure (left-joined). A user without the right to
// restricted records never sees a restricted product. Drilling down opens
// the product card (PR002) on the row's product.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

namespace products {

class TdcProductos;

// What both listings share: the products as the first source, the product's
// code as key column, the restricted filter and the drill down.
class TqrListadoProductos : public TkxQueryLineReport {
    Q_OBJECT
public:
    // The second source (its table) left-joined on productField =
    // detailField.
    TqrListadoProductos(QObject* owner, TkxConnection* connection, TkxDataComponent* detalle, const QString& productField,
                        const QString& detailField);

    void DefineQuery(TkxQueryMaker* maker) override;
    void DrillDown(const QString& key) override;

    TdcProductos* dcProductos = nullptr;
    TkxDataComponent* dcDetalle = nullptr;

private:
    QString m_productField, m_detailField;
};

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
