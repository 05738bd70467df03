// The stock of one product in every active warehouse of a company ("Stocks
// por Almacén"): each warehouse once, in code order, with the product's row
// of that warehouse (locations, minimum, average cost; empty where it has
// none), its stock from the kept totals, its last movement, what open
// orders bring and take and what launched production orders still produce
// and consume (0 when negative). The planning columns (Ubicacion,
// Ubicacion2, StockMinimo) are written at once by GuardarPlanificacionStock,
// which makes the product's row of the warehouse when it has none, in one
// transaction, refused to a user who may not change products.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

class TkxConnection;

namespace stock {

class TdcProductosStocks;

// "No tiene permisos para modificar productos"
extern const QString kSinPermisoProductos;

struct TStockAlmacen {
    QString Almacen, Descripcion, Poblacion, Ubicacion, Ubicacion2;
    Money StockActual, StockMinimo, PdteRecibir, PdteServir, PdteEntrada, PdtesSalida;
    double CosteMedio = 0;
    QDate UltimoMovimiento;
};

class TqzGetStockAlmacenes : public QObject {
public:
    // On the given connection (the program's shared one when none).
    explicit TqzGetStockAlmacenes(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    // Nothing for a blank product code (nothing read).
    QList<TStockAlmacen> Execute(int empresa, const QString& producto);

private:
    TkxConnection* m_conn;
    TdcProductosStocks* m_pendientes;
};

// Writes `campo` (Ubicacion, Ubicacion2 or StockMinimo) of the product in
// the warehouse; EStop kSinPermisoProductos for a logged-in user whose
// products right is not 0, EStop for another column.
void GuardarPlanificacionStock(TkxConnection& connection, int empresa, const QString& producto, const QString& almacen,
                               const QString& campo, const Variant& valor);

} // namespace stock
