// What the product listings share (PR020 "Listado de Productos", PR021
// "Listado de EAN's"): the products as the first source and a second table
// left-joined to them, the product's code as key column, the products a
// user without the right to restricted records may not see left out, and
// the drill down to the product card (PR002) on the row's product.
#pragma once

#include "framework/reports/kxQueryLineReport.h"

class TkxDataComponent;

namespace products {

class TdcProductos;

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

} // namespace products
