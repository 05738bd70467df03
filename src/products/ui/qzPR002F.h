// "Stocks por Lotes" (PR002F): the stock of one product per batch, expiry
// date and warehouse, the rows whose stock is not 0, read only; the batch
// picker of the document windows. The caller gives the product and,
// optionally, a warehouse (SetProducto, SetAlmacen, or the input value
// [product, warehouse]); the grid starts on the warehouse's first row and
// greys the rows of other warehouses. "  OK  " or a double click on a row
// keeps its batch, expiry date, warehouse and stock (also the result value
// [batch, warehouse, stock, expiry date]) with the modal result OK.
// "Ubicación" shows where the current row's batch lies on production
// pallets (TqzPR002FU).
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/windows/kxModulGrid.h"

#include <QDate>

class TkxQuery;

namespace products {

// The batch stock of a product (:PARAM_EMPRESA, :PARAM_PRODUCTO): the
// groups of warehouse, batch and expiry date whose stock is not 0, negative
// ones included, by batch, warehouse and expiry date; and its columns'
// captions and stock format.
QStringList SqlStocksPorLotes();
void EtiquetarStocksPorLotes(TkxQuery* query);

class TqzPR002F : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void OpenRecord() override;

    void SetProducto(const QString& producto) { m_producto = producto; }
    void SetAlmacen(const QString& almacen) { m_almacen = almacen; }
    // The chosen row (valid after the modal result OK).
    const QString& Lote() const { return m_lote; }
    const QDate& FechaCaducidad() const { return m_caducidad; }
    const QString& Almacen() const { return m_almacenElegido; }
    Money GetStock() const { return m_stock; }
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query = nullptr;
    QString m_producto, m_almacen;
    QString m_lote, m_almacenElegido;
    QDate m_caducidad;
    Money m_stock;
};

} // namespace products
