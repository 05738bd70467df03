// The small readers of stock and product facts that rules, windows and
// reports create once and run for every line or record: the stock of a
// product in a warehouse, of a batch, of a variant, the units pending on
// open orders, the minimum stock, the cost of a batch, whether a product
// exists, has movements or other open purchase orders, its name, whether a
// warehouse is active, a batch's production date, the last sale to a
// customer and the product behind a barcode. Each keeps one query, built at
// creation, and runs it again with new parameter values (RerunQuery); a
// blank product code never reaches the database and gives the empty answer
// (0, false, an empty text or a null date). Without a connection they use
// the program's shared one. Every stock figure reads the kept totals
// (VistaProductosStocks): one index seek, whatever the movements.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <QStringList>
#include <QHash>

#include <array>

class TkxConnection;
class TkxQuery;

namespace stock {

// A document line as it was before the edit, handed to the batch-stock
// reader and the stock check so that an edited line does not count against
// itself: its product, warehouse, batch, attributes, expiry date and the
// units it took out (positive; 0: there was no line before).
struct TStrucStockPartida {
    QString Producto;
    QString Almacen;
    QString Lote;
    QString Atributo1, Atributo2, Atributo3;
    QDateTime FechaCaducidad;
    Money Unidades;
};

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

// The stock of a batch (product, batch and expiry date) in a warehouse of
// the current company.
class TqzGetStockLote : public QObject {
public:
    explicit TqzGetStockLote(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetStockLote() override;
    // 0 for a blank product (nothing read) or a batch without movements.
    Money Execute(const QString& producto, const QString& almacen, const QDateTime& fechaCaducidad, const QString& lote);
    // The batch's stock less the units; the line before the edit gives its
    // units back only when it was of the same product, warehouse and batch
    // (letter case ignored) and of the same expiry date. 0 for a blank
    // product (nothing read).
    Money StockDisponible(const QString& producto, const QString& almacen, const TStrucStockPartida& anterior,
                          const Money& unidades, const QDateTime& fechaCaducidad, const QString& lote);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

// The stock of one variant of a product in a warehouse: the condition names
// as many attributes as the product has dimensions (1 to 3). The text is
// made again only when that number changes.
class TqzGetStockVariante : public QObject {
public:
    explicit TqzGetStockVariante(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetStockVariante() override;
    // 0 for a blank product (nothing read). Dimensions 0 stop with the
    // class name and kVariantesIncorrectas; above 3 count as 3.
    Money Execute(int empresa, const QString& producto, const QString& almacen, const QString& atributo1,
                  const QString& atributo2, const QString& atributo3, int dimVariantes);
    // Writes the text of that number of dimensions (above 3: 3) unless it
    // is the text already held.
    void SetDimensiones(int dimensiones);
    int Dimensiones() const { return m_dimensiones; }
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
    int m_dimensiones = -1;
};
inline const QString kVariantesIncorrectas = QStringLiteral(": Número de Variantes Incorrectas");

// The units of a product pending on open orders in a warehouse, read from
// the view of the name given: what is still to receive on purchase orders
// (TqzGetStockPdtRecibir, VistaProductosPdtRecibir) or to serve on sales
// orders (TqzGetStockPdtServir, VistaProductosPdtServir).
class TqzGetStockPendiente : public QObject {
public:
    ~TqzGetStockPendiente() override;
    // 0 for a blank product (nothing read) or nothing pending.
    Money Execute(int empresa, const QString& producto, const QString& almacen);
    TkxQuery* Query() const { return m_query; }

protected:
    TqzGetStockPendiente(QObject* owner, TkxConnection* connection, const QString& view);

private:
    TkxQuery* m_query;
};

class TqzGetStockPdtRecibir : public TqzGetStockPendiente {
public:
    explicit TqzGetStockPdtRecibir(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

class TqzGetStockPdtServir : public TqzGetStockPendiente {
public:
    explicit TqzGetStockPdtServir(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

// The minimum stock of a product in a warehouse (ProductosStocks).
class TqzGetStockMinimo : public QObject {
public:
    explicit TqzGetStockMinimo(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetStockMinimo() override;
    // 0 for a blank product (nothing read) or without its row.
    Money Execute(int empresa, const QString& producto, const QString& almacen);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

// The cost of a batch of the current company: the PrecioNeto of its entries
// weighted by their Cantidad, over every warehouse.
class TqzGetCosteLote : public QObject {
public:
    explicit TqzGetCosteLote(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetCosteLote() override;
    // 0 for a blank product (nothing read), a batch without entries, and
    // one whose entries' quantities add up to 0 (no division by it).
    Money Execute(const QString& producto, const QDateTime& fechaCaducidad, const QString& lote);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

// Whether another line of an open purchase order (type 2, state below 2)
// of a product without variants has received less than it ordered. The
// statement is the purchases area's (ContributePedidosPendientes): without
// it there are no purchase orders to wait for.
class TqzTienePedidosPendientes : public QObject {
public:
    explicit TqzTienePedidosPendientes(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzTienePedidosPendientes() override;
    // The line of the order given is left out (an empty order leaves none
    // out). False for a blank product (nothing read).
    bool Execute(int empresa, const QString& producto, const QString& pedido, int linea);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};
// The statement that counts those lines, given by the area of the purchase
// orders from its library's registration: parameters PARAM_EMPRESA,
// PARAM_PRODUCTO, PARAM_PEDIDO and PARAM_LINEA, the count in its first
// column.
void ContributePedidosPendientes(const QStringList& select);

// A product's name in the current company (only the name: the products
// area's reader of that name also gives its attributes).
class TqzGetNombreProducto : public QObject {
public:
    explicit TqzGetNombreProducto(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetNombreProducto() override;
    // Empty for a blank code (nothing read) or an unknown product.
    QString Execute(const QString& producto);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

// Whether a warehouse of the current company takes movements.
class TqzAlmacenActivo : public QObject {
public:
    explicit TqzAlmacenActivo(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzAlmacenActivo() override;
    // A blank code (nothing read) and an unknown warehouse are active.
    bool IsActivo(const QString& almacen);
    // Stops with AlmacenInactivoTexto when the warehouse is not active.
    void CheckActivo(const QString& almacen);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};
// "Almacén Inactivo. " + two line breaks + "No se permiten movimientos de
// Compra, Venta y Producción en el Almacén: " + the code + ".".
QString AlmacenInactivoTexto(const QString& almacen);

// The date of the last sale (a movement of Origen 5) of a product to a
// customer.
class TqzGetFechaUltimaVentaProductoCliente : public QObject {
public:
    explicit TqzGetFechaUltimaVentaProductoCliente(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzGetFechaUltimaVentaProductoCliente() override;
    // Null for a blank product (nothing read) or no such sale.
    QDateTime Execute(int empresa, const QString& producto, int cliente);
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

// A statement over many codes at once: ListaCodigosConsulta() is the list
// of bound codes its text holds once; LeerPorCodigos runs it for all the
// codes given, 500 a statement (the list padded with nulls, so that one
// prepared statement serves every batch), and calls `fila` on each row.
const QString& ListaCodigosConsulta();
void LeerPorCodigos(TkxQuery& q, const QStringList& codigos, const std::function<void(TkxQuery&)>& fila);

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
    // The product each of many codes stands for, as Buscar finds it, read
    // 500 codes a statement: by trimmed code, the codes of no product left
    // out.
    QHash<QString, QString> ProductosDe(const QStringList& codigos);
    // Of the last code found: the product, and the unit or the variant key
    // when it was theirs, that key's attributes split at ":" (each only
    // when the one before is not empty).
    const QString& Producto() const { return m_producto; }
    const QString& UnidadMedida() const { return m_unidad; }
    const QString& ClaveVariante() const { return m_variante; }
    const QString& Atributo1() const { return m_atributos[0]; }
    const QString& Atributo2() const { return m_atributos[1]; }
    const QString& Atributo3() const { return m_atributos[2]; }

private:
    TkxQuery* m_productos;
    TkxQuery* m_unidades;
    TkxQuery* m_variantes;
    QString m_producto, m_unidad, m_variante;
    std::array<QString, 3> m_atributos;
};

} // namespace stock
