// The small readers of stock and product facts that rules, windows and
// reports create once and run for every line or record: the stock of a
// product in a warehouse, whether a product exists, whether it has
// movements. Each keeps one query, built at creation, and runs it again with
// new parameter values (RerunQuery); a blank product code never reaches the
// database. Without a connection they use the program's shared one.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class TkxConnection;
class TkxQuery;

namespace stock {

// The stock of a product in a warehouse: its entries less its exits over the
// rows of VistaProductosStocks.
class TqzGetStock : public QObject {
public:
    explicit TqzGetStock(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetStock() override;
    // 0 for a blank product (nothing read) or one without movements there.
    Money Execute(int empresa, const QString& producto, const QString& almacen);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

// Whether the current company has a product of the code.
class TqzExisteProducto : public QObject {
public:
    explicit TqzExisteProducto(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzExisteProducto() override;
    // False for a blank code (nothing read).
    bool Execute(const QString& producto);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

// Whether a product of the company has any movement.
class TqzTieneMovimientos : public QObject {
public:
    explicit TqzTieneMovimientos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzTieneMovimientos() override;
    // False for a blank code (nothing read).
    bool Execute(int empresa, const QString& producto);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

// The production date of a batch: the date of the product's entry from
// production (Tipo 0, Origen 3) of that batch and expiry date in the
// current company, the earliest when there are several.
class TqzGetFechaProduccionLote : public QObject {
public:
    explicit TqzGetFechaProduccionLote(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetFechaProduccionLote() override;
    // Null for a blank product or batch (nothing read) or when none is found.
    QDateTime Execute(const QString& producto, const QDateTime& caducidad, const QString& lote);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

// The product of a barcode in the current company: the product's own
// barcode (Productos.CodBarras), else the EAN of one of its units
// (ProductosUnidadesMed.EAN), else the barcode of one of its variants
// (ProductosVariantesPrecios.CodBarras), in that order.
class TqzBuscarPorEAN : public QObject {
public:
    explicit TqzBuscarPorEAN(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzBuscarPorEAN() override;
    // True when found; false for a blank code (nothing read).
    bool Buscar(const QString& codigo);
    // Of the last code found: the product, and the unit or the variant key
    // when it was theirs.
    const QString& Producto() const { return m_producto; }
    const QString& UnidadMedida() const { return m_unidad; }
    const QString& ClaveVariante() const { return m_variante; }

private:
    TkxQuery* m_productos;
    TkxQuery* m_unidades;
    TkxQuery* m_variantes;
    QString m_producto, m_unidad, m_variante;
};

} // namespace stock
