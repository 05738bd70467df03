// What the batch and variant inventories share: the derived table
// "Inventario", the movements of the company grouped on the server by
// product and batch (or product and attributes) with their stock, joined to
// the products (RIGHT, or FULL when every product is listed), with the
// categories; its conditions built from the option texts with their values
// bound.
#pragma once

#include "stock/ui/qrInformesStock.h"

namespace stock {

class TqrInventarioDerivado : public TqrInformeStock {
    Q_OBJECT
public:
    TqrInventarioDerivado(QObject* owner, TkxConnection* conexion, const QStringList& grupo);

protected:
    // The derived table of the grouped columns (of Movimientos) under the
    // conditions given, joined to the products; `having` drops the groups
    // whose stock nets to 0. `agregados` ("expression AS name") are worked
    // out in the same grouping, after the stock. Returns the join, whose
    // SubSelect is the derived table.
    TkxQueryJoin* UnirInventario(TkxQueryMaker* maker, const QStringList& condiciones, bool todos, bool having,
                                 const QStringList& agregados = {});
    QStringList m_grupo;
};

} // namespace stock
