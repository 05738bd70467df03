// The stock check of a document line that takes units out of (or puts them
// into) a warehouse: the warehouse given, blocked batches, the protected
// period, inactive warehouses, blocked products, the batch and expiry date
// of a product traced by batches with the batch's stock, expired batches and
// the minimum, and for other products the stock left; with the messages the
// user meets and the question a warning asks. Also the cost a movement
// carries, a stock figure, the warehouse-active test and the company's
// protected stock period.
#pragma once

#include "framework/data/kxMoney.h"
#include "stock/qmStock.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QObject>
#include <QString>

#include <functional>

class TkxConnection;
class TkxDataComponent;
class TkxQuery;

namespace stock {

class TqpLotesBloqueado;
class TspGetCosteVenta;

// The texts of the checks (the product and warehouse lines follow them).
extern const QString kStockSinRellenar;          // "Esta sin rellenar"
extern const QString kStockAlmacenInactivo;      // "Almacén Inactivo. No se permiten movimientos para este Almacén"
extern const QString kStockProductoBloqueado;    // "Producto Bloqueado. No se permiten movimientos para este Producto"
extern const QString kStockLoteObligatorio;      // "El campo \"Lote\" no puede quedarse sin rellenar"
extern const QString kStockCaducidadObligatoria; // "El campo \"Fecha Caducidad\" no puede quedarse sin rellenar"
extern const QString kStockLoteInsuficiente;     // "No hay Stock Suficiente del Lote "
extern const QString kStockInsuficiente;         // "Stock Insuficiente"
extern const QString kStockCero;                 // "El stock sera cero después de este movimiento"
extern const QString kStockBajoMinimo;           // "El Stock esta por debajo del Mínimo"
extern const QString kStockPeriodoBloqueado;     // "Periodo Bloqueado: ... con fecha inferior al "

// The movement a document line asks for, every value named so that no two
// of them can trade places. Unidades are stock units: positive an exit,
// negative an entry. Fecha is the movement's date, DimVariantes the number
// of variant dimensions of the product (0 to 3). Informar: the check talks
// to the user (raises a refusal, asks on a warning); ComprobarStock: the
// quantity checks of products without batches.
struct TMovimientoStock {
    QString Producto{};
    QString Almacen{};
    QString Lote{};
    QString Atributo1{};
    QString Atributo2{};
    QString Atributo3{};
    QDateTime FechaCaducidad{};
    Money Unidades{};
    QDateTime Fecha{};
    int DimVariantes = 0;
    bool Informar = false;
    bool ComprobarStock = false;
};

// The movement of a document line, read from the fields every stock-moving
// line has (Producto, Almacen, NumeroSerie, Atributo1 to Atributo3,
// FechaCaducidad, Unidades, DimVariantes); the caller names the movement's
// date and the two switches.
TMovimientoStock MovimientoDeLinea(const TkxDataComponent& linea);
// The same fields as the line before the edit.
TStrucStockPartida PartidaDeLinea(const TkxDataComponent& linea);

// What the product and warehouse query gives (LeerProducto).
struct TStockProducto {
    bool AvisaFaltaStock = false;
    bool Trazabilidad = false;
    Money CosteNeto;
    QString Nombre;
    bool Bloqueado = false;
    bool AlmacenActivo = true;
};

// The company's protected stock period: no movement may be dated before
// the protected date (Empresa.PeriodoProtegido). The date is read once per
// reader and kept, whatever company is asked next.
class TqzPeriodoProtegidoAlmacen2 : public QObject {
public:
    explicit TqzPeriodoProtegidoAlmacen2(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzPeriodoProtegidoAlmacen2() override;
    // The protected date of the company (-1: the current one); null when it
    // has none.
    QDateTime GetFecha(int empresa = -1);
    // A date before the protected one raises EStop kStockPeriodoBloqueado +
    // the protected date in the short date format; the date itself, later
    // ones, a null date and a company without a protected date pass.
    void CheckFecha(int empresa, const QDateTime& fecha);

private:
    TkxQuery* m_query;
    QDateTime m_fecha;
    bool m_leida = false;
};

// The checker every document rule that moves stock owns. Without a
// connection it uses the program's shared one. The checks read the current
// company.
class TqzStock : public QObject {
public:
    explicit TqzStock(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzStock() override;

    // May the movement happen? In order, a refusal marked "stops" ending the
    // checks: an empty product answers false at once (no message); the
    // warehouse given (stops); a blocked batch (stops); the protected period
    // (a refusal that lets the checks go on); an inactive warehouse (stops);
    // a blocked product (stops); for a product traced by batches that moves
    // units or names a batch: the batch and the expiry date (each stops),
    // then for an exit the batch's stock with the line before the edit given
    // back (stops), an expired batch (expiry on or before the movement's
    // date) and the minimum as warnings; for other products, when the
    // company's AvisaStockNegativo and the product's AvisaFaltaStock are on,
    // an exit with ComprobarStock: the stock of the product (or of the
    // variant) after it, below 0 "Stock Insuficiente (Stock Actual:  <stock
    // before>)" (a refusal, a warning when the company's
    // PermiteSalidaStockNegativo is on), exactly 0 and below the minimum
    // warnings. Entries are never short. Mensajes() then ends with the
    // product and warehouse lines. With Informar a refusal raises EStop with
    // Mensajes(); so does a warning while the connection is inside a
    // transaction; otherwise a warning asks (ConfirmarSalida).
    bool CheckMovimiento(const TMovimientoStock& movimiento);
    // The refusals and warnings of the last check, one a line, and the
    // product and warehouse lines; empty when it left no message.
    const QString& Mensajes() const { return m_mensajes; }
    // Whether the last check answered false.
    bool Rechazado() const { return m_rechazado; }

    // The product and warehouse facts the check reads: defaults (not traced,
    // not blocked, no stock warning, an active warehouse) for an empty or
    // unknown product; an unknown warehouse is active.
    TStockProducto LeerProducto(const QString& producto, const QString& almacen);
    // Asks what to do with a warning: "&Ver Stocks" opens the product's
    // stocks (the batch picker TqzPR002F for a product traced by batches,
    // else the stock window TqzPR032) and stops silently (EAbort);
    // "&Cancelar", or closing the question, stops silently; "&Continuar con
    // la salida" returns.
    void ConfirmarSalida(const QString& producto, const QString& mensajes, bool trazabilidad);

    // The protected period of the current company for a document's date
    // without a movement: PeriodoProtegido()->CheckFecha, which raises.
    void CheckFecha(const QDateTime& fecha);
    // An empty code passes; an inactive warehouse gives "Almacén Inactivo. "
    // + two line breaks + "No se permiten movimientos en el Almacén: " +
    // code + "." (Mensajes()), raised as EStop when informar; the answer is
    // then false.
    bool CheckAlmacenActivo(const QString& almacen, bool informar);
    // The stock of the product in the warehouse in the current company.
    Money GetStock(const QString& producto, const QString& almacen);

    // The cost of one unit moving: for a product traced by batches with a
    // batch the batch's average entry cost, else the sale cost of the
    // product in the warehouse (GetCosteVenta), else the product's net
    // standard cost.
    Money GetCosteMovimiento(const QString& producto, const QString& almacen, const QString& lote,
                             const QDateTime& fechaCaducidad);

    // A run of lines written in one transaction (a reader's import, a
    // duplicate). While it stands, what the run's own lines cannot change is
    // read once: the product and warehouse facts (LeerProducto), a
    // product's sale cost in a warehouse, a product's minimum in a warehouse
    // and the company's blocked batches (all of them, at the first batch
    // asked). EndPasada forgets them; the next check reads again.
    void BeginPasada();
    void EndPasada();
    bool EnPasada() const { return m_pasada; }
    // For a run that knows its products: what each one's first check would
    // read in a warehouse of the company, read at once, 500 products a
    // statement: the product facts, the minimum and the stock. A product's
    // stock read so serves until a line of it is written in the run
    // (OlvidarStock). Returns the codes of the company's products among
    // them.
    QSet<QString> PrecargarPasada(int empresa, const QStringList& productos, const QString& almacen);
    void OlvidarStock(const QString& producto);
    // Called before a stock figure of the product is read, so that a caller
    // keeping lines to write them together writes those of the product
    // first.
    std::function<void(const QString& producto)> AntesDeLeerStock;

    // The line as it was before the edit; ClearLineaAnterior forgets it.
    void SetLineaAnterior(const TStrucStockPartida& anterior) { m_anterior = anterior; }
    void ClearLineaAnterior() { m_anterior = {}; }
    const TStrucStockPartida& LineaAnterior() const { return m_anterior; }

    TqzPeriodoProtegidoAlmacen2* PeriodoProtegido() const { return m_periodo; }

private:
    // The reader, made on first use on the checker's connection.
    template <class T>
    T& Lector(T*& reader)
    {
        if (!reader) reader = new T(this, m_connection);
        return *reader;
    }
    Money StockMinimo(const QString& producto, const QString& almacen);
    // The facts of the current row of a query whose first columns are the
    // product and warehouse facts' columns.
    static TStockProducto ProductoDeFila(TkxQuery& q);
    void LeeraStock(const QString& producto)
    {
        if (AntesDeLeerStock) AntesDeLeerStock(producto);
    }

    TkxConnection* m_connection = nullptr;
    TkxQuery* m_producto = nullptr;
    TqzPeriodoProtegidoAlmacen2* m_periodo = nullptr;
    TqpLotesBloqueado* m_loteBloqueado = nullptr;
    TqzGetStockLote* m_stockLote = nullptr;
    TqzGetStock* m_stock = nullptr;
    TqzGetStockVariante* m_stockVariante = nullptr;
    TqzGetStockMinimo* m_minimo = nullptr;
    TqzGetNombreProducto* m_nombre = nullptr;
    TqzGetCosteLote* m_costeLote = nullptr;
    TspGetCosteVenta* m_costeVenta = nullptr;
    TqzAlmacenActivo* m_almacen = nullptr;
    QString m_mensajes;
    bool m_rechazado = false;
    TStrucStockPartida m_anterior;
    // The run's readings, by product and warehouse.
    bool m_pasada = false;
    QHash<QString, TStockProducto> m_productosPasada;
    QHash<QString, Money> m_costesPasada;
    QHash<QString, Money> m_minimosPasada;
    QHash<QString, Money> m_stocksPasada;
    QHash<QString, QStringList> m_stocksPorProducto; // the keys of m_stocksPasada by product
};

// The sale cost of a product in a warehouse (TspGetCosteVenta), for a
// single reading.
Money GetCosteVenta(TkxConnection* connection, int empresa, const QString& producto, const QString& almacen);

} // namespace stock
