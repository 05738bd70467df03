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
    // may still leave a warning in Mensaje(). In order: a blocked batch
    // ("El Lote <batch> esta Bloqueado. ..."), the protected period
    // (CheckFecha, raises), an inactive warehouse, a blocked product, the
    // batch and expiry date of a traceable product, the batch's stock in the
    // warehouse ("No hay Stock Suficiente del Lote <batch> (Stock Actual:
    // <stock>)", taken as the stock below 0, for goods that leave, units
    // above 0, with checkStock), an expired batch (its expiry date
    // before the movement's: a warning) and, for goods that leave with
    // checkStock while the company's "AvisaStockNegativo" is on, the
    // product's stock in the warehouse after
    // the movement, with the units of the line before the edit given back
    // when it was the same product and warehouse (SetLineaAnterior): below 0
    // refused ("Stock Insuficiente (Stock Actual:  <stock>)", a warning when
    // "PermiteSalidaStockNegativo"), exactly 0 and below the product's
    // minimum (ProductosStocks.StockMinimo) warnings. The text is followed by
    // "\r\n\r\nProducto: <code> - <name>[ <attributes>]\r\nAlmacen: <code>".
    // A refusal with report, and any message while the connection is in a
    // transaction, raise EStop with the text; a refusal without report
    // answers false; a warning asks "&Ver Stocks" (opens the product's
    // stocks, then stops silently), "&Cancelar" (EAbort) or "&Continuar con
    // la salida" (true).
    bool CheckMovimiento(const QString& producto, const QString& almacen, bool checkStock, bool report,
                         const QDate& fecha, const Money& unidades, const QDate& fechaCaducidad = QDate(),
                         const QString& atributo1 = QString(), const QString& atributo2 = QString(),
                         const QString& atributo3 = QString(), const QString& lote = QString());
    // The text of the last check: empty when it left no message.
    const QString& Mensaje() const { return m_mensaje; }
    // Whether the last check refused the movement.
    bool Rechazado() const { return m_rechazado; }

    // A date before the company's protected date (ProtectedPeriodDate) raises
    // EStop kStockPeriodoBloqueado + that date in the short date format; the
    // date itself, later ones and a null date pass.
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
    TkxQuery* m_costeVenta = nullptr;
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
