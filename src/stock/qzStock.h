// The stock check of a document line that takes units out of (or puts them
// into) a warehouse: blocked batches and products, required batch and
// expiry date, expired batches, the protected period, inactive warehouses
// and the stock left, with the messages the user meets; and the cost a
// movement carries.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

class TkxConnection;
class TkxQuery;

namespace stock {

class TqzGetStock;

// The texts of the checks (the product and warehouse lines follow them).
extern const QString kStockProductoBloqueado;   // "Producto Bloqueado. No se permiten movimientos para este Producto"
extern const QString kStockLoteObligatorio;     // "El campo \"Lote\" no puede quedarse sin rellenar"
extern const QString kStockCaducidadObligatoria; // "El campo \"Fecha Caducidad\" no puede quedarse sin rellenar"
extern const QString kStockLoteInsuficiente;    // "No hay Stock Suficiente del Lote "
extern const QString kStockInsuficiente;        // "Stock Insuficiente"
extern const QString kStockCero;                // "El stock sera cero después de este movimiento"
extern const QString kStockBajoMinimo;          // "El Stock esta por debajo del Mínimo"
extern const QString kStockPeriodoBloqueado;    // "Periodo Bloqueado: ... con fecha inferior al "

// One line's movement as the check sees it: the product, its variant
// attributes, the warehouse, the batch with its expiry date and the units
// (positive: goods leave the warehouse).
struct TStockLinea {
    QString Producto;
    QString Almacen;
    Money Unidades;
    QDate FechaCaducidad;
    QString Atributo1, Atributo2, Atributo3;
    QString Lote;
};

// The checker every document rule that moves stock owns. Without a
// connection it uses the program's shared one. The checks read the current
// company.
class TqzStock : public QObject {
public:
    explicit TqzStock(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzStock() override;

    // Checks one movement; false refuses it with Mensaje() as its text, true
    // may still leave a warning in Mensaje(). In order: the protected period
    // (raises), an inactive warehouse, a blocked product, a required batch
    // and expiry date (traceable products), a blocked batch, an expired
    // batch (before the date), the batch's stock and, when checkStock and
    // the company's "AvisaStockNegativo" are on and goods leave, the stock
    // after the movement with the line as it was before the edit added back
    // (SetLineaAnterior): below 0 refused unless "PermiteSalidaStockNegativo",
    // exactly 0 and below the product's minimum a warning. With report a
    // refusal, or any message inside a transaction of the connection, raises
    // EStop with the text; otherwise a refusal asks "&Ver Stocks",
    // "&Cancelar" (silent stop, EAbort) or "&Continuar con la salida"
    // (only offered for a warning or when "PermiteSalidaStockNegativo").
    bool CheckMovimiento(const QString& producto, const QString& almacen, bool checkStock, bool report,
                         const QDate& fecha, const Money& unidades, const QDate& fechaCaducidad = QDate(),
                         const QString& atributo1 = QString(), const QString& atributo2 = QString(),
                         const QString& atributo3 = QString(), const QString& lote = QString());
    // The text of the last check: empty when it left no message.
    const QString& Mensaje() const { return m_mensaje; }
    // Whether the last check refused the movement.
    bool Rechazado() const { return m_rechazado; }

    // A date before the company's protected stock date raises EStop
    // kStockPeriodoBloqueado + the date "dd/MM/yyyy"; a null date passes.
    static void CheckFecha(const QDate& fecha);
    // An empty code passes; an inactive warehouse gives "Almacén Inactivo. "
    // + "\r\n\r\n" + "No se permiten movimientos en el Almacén: " + code +
    // "." (Mensaje()), raised as EStop when raise; the answer is then false.
    bool CheckAlmacenActivo(const QString& almacen, bool raise);

    // The cost of one unit leaving: for a traceable product with a batch the
    // batch's cost (its entries' units-weighted PrecioNeto), else the sale
    // cost of the product in the warehouse (GetCosteVenta), else the
    // product's net standard cost.
    Money GetCosteMovimiento(const QString& producto, const QString& almacen, const QDate& fechaCaducidad,
                             const QString& lote);

    // The line as it was before the edit: its units go back into the stock
    // of the same product, variant, warehouse and batch before the check.
    void SetLineaAnterior(const QString& producto, const QString& almacen, const Money& unidades,
                          const QDate& fechaCaducidad = QDate(), const QString& atributo1 = QString(),
                          const QString& atributo2 = QString(), const QString& atributo3 = QString(),
                          const QString& lote = QString());
    void ClearLineaAnterior();
    const TStockLinea& LineaAnterior() const { return m_anterior; }
    bool HayLineaAnterior() const { return m_hayAnterior; }

    // What "&Ver Stocks" runs: opens the stock window of the product
    // (TqzPR032). Tests may replace it.
    using TVerStocksHook = std::function<void(const QString& producto)>;
    static TVerStocksHook& VerStocksHook();

private:
    TkxConnection* m_connection = nullptr;
    TkxQuery* m_producto = nullptr;
    TkxQuery* m_almacen = nullptr;
    TkxQuery* m_lote = nullptr;
    TkxQuery* m_stock = nullptr;
    TkxQuery* m_minimo = nullptr;
    TkxQuery* m_costeNeto = nullptr;
    QString m_mensaje;
    bool m_rechazado = false;
    TStockLinea m_anterior;
    bool m_hayAnterior = false;
};

// The sale cost of a product in a warehouse (GetCosteVenta): the absolute
// CosteMedio of its ProductosStocks row when not 0, else the absolute
// UltimoCoste of the product; 0 when there is no row.
Money GetCosteVenta(TkxConnection* connection, int empresa, const QString& producto, const QString& almacen);

} // namespace stock
