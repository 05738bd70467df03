// The stock procedures, C++ functions run through TkxDBStoredProc like the
// server procedures they stand for (each in one transaction, the same on
// both backends), besides the kit cost ones (spProductos.h):
// - "GetCosteVenta" (@Empresa, @Producto, @Almacen; out @CosteMedio,
//   @UltimoCoste): the average cost of the product in the warehouse (its
//   ProductosStocks row; 0 without one) and the product's last cost (0 for
//   an unknown product), as they are stored;
// - "GetProductoUnidadesPorMedida" (@Empresa, @Producto, @UnidadMedida; out
//   @Cantidad): the stock units of one unit of measure of the product
//   (ProductosUnidadesMed; 0 when the product has no such unit);
// - "RecalcularGrupoStocksYCostes" and "RecalcularGrupoStocksYCostesPdtes"
//   (@Empresa): the cost recalculation of the company's movements
//   (TqzRecalcularCostes, qzRecalcularCostes.h), of every one or from the
//   pending ones on, in the procedure's one transaction.
#pragma once

#include "framework/data/kxMoney.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TkxConnection;

namespace stock {

// The sale costs of many products of a company in a warehouse, as
// TspGetCosteVenta gives each one, read 500 products a statement: by
// product code, the unknown products (0) left out.
QHash<QString, Money> CostesVenta(TkxConnection& connection, int empresa, const QStringList& productos, const QString& almacen);

// Registers the procedures (once; the library's registration does it).
void RegisterStockProcedures();

} // namespace stock
