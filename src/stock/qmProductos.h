// The stock figures that need the movements themselves rather than their
// kept totals: the stock of a product in a warehouse under filters (up to
// a date, of a batch, an expiry date, a variant), the valued stock of a
// product at its average or last cost, its stock-outs in a period; and the
// batch questions the consumers of stock ask: the batches available in
// expiry order, whether a batch is blocked, and the products of restricted
// access.
//
// The calculators build their statement with the query maker over the
// movements' data component: the company's condition, the program's own
// conditions with bound values, and the user's filter texts (dates,
// warehouses, batches) parsed into conditions whose values are bound as
// parameters; a filter the parser refuses stops the build with its
// message and never reaches the database. The two walkers (valued stock,
// stock-outs) read the movements of one product in date order, on one
// date the entries before the exits, row by row through a forward cursor
// of their own connection: a product's history is never held in memory.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TkxConnection;
class TkxQuery;
class TkxQueryMaker;

namespace stock {

class TdcMovimientos;

// The stock of a product in a warehouse of the current company summed from
// its movements under the filters set: what the kept totals cannot give,
// such as the stock up to a date. Without a connection it reads on the
// program's shared one.
class TqpCalcularStock : public QObject {
public:
    explicit TqpCalcularStock(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqpCalcularStock() override;

    QString Producto;
    QString Almacen;
    QString Atributo1, Atributo2, Atributo3;
    // Each marks the statement to be made again when its value changes.
    // The number of attributes the stock is of (0: all the variants).
    void SetDimVariantes(int dimensiones);
    // Filter texts in the user's filter syntax ("..31-12-2026": up to that
    // date), on Fecha, NumeroSerie and FechaCaducidad; empty: no condition.
    void SetFiltroFecha(const QString& filtro);
    void SetFiltroLote(const QString& filtro);
    void SetFiltroFechaCaducidad(const QString& filtro);
    int DimVariantes() const { return m_dimVariantes; }
    const QString& FiltroFecha() const { return m_filtroFecha; }
    const QString& FiltroLote() const { return m_filtroLote; }
    const QString& FiltroFechaCaducidad() const { return m_filtroCaducidad; }

    // Builds the statement (a filter the parser refuses raises its error).
    void Preparar();
    // The stock under the filters (0 without movements).
    void Calcular();
    Money GetStock() const { return m_stock; }
    // The statement's text as built (for tests).
    QString SQLText() const;

private:
    TkxConnection* m_connection;
    TdcMovimientos* m_movimientos;
    std::unique_ptr<TkxQueryMaker> m_maker;
    bool m_prepared = false;
    int m_dimVariantes = 0;
    QString m_filtroFecha, m_filtroLote, m_filtroCaducidad;
    Money m_stock;
};

// What the two walkers share: a connection of their own with the
// program's settings, the movements' component on it, the statement built
// by the query maker (prepared once, made again when a filter changes) and
// the warehouse filter.
class TqmRecorridoMovimientos : public QObject {
public:
    ~TqmRecorridoMovimientos() override;
    QString Producto;
    // A filter text on the warehouse; marks the statement to be made again.
    void SetFiltroAlmacen(const QString& filtro);
    const QString& FiltroAlmacen() const { return m_filtroAlmacen; }
    // Closes the statement and forgets it.
    void Despreparar();
    bool Preparado() const { return m_prepared; }
    TkxConnection* Connection() const { return m_connection; }

protected:
    explicit TqmRecorridoMovimientos(QObject* owner);
    // A new query maker over the movements, the columns given first, the
    // product's condition (Param_Codigo), the warehouse filter and the date
    // order; `filtros` adds the walker's own filters before the build.
    void Construir(std::initializer_list<const char*> columnas,
                   const std::function<void(TkxQueryMaker&)>& filtros);
    // The statement, prepared when it is not, for the product.
    TkxQuery& Consulta();
    void MarcarCambio() { m_prepared = false; }

private:
    TkxConnection* m_connection;
    TdcMovimientos* m_movimientos;
    std::unique_ptr<TkxQueryMaker> m_maker;
    bool m_prepared = false;
    QString m_filtroAlmacen;
};

// The valued stock of one product: its units in and out, its cost (the
// average cost of its entries, restarted whenever the stock had run out,
// or the cost of its last entry) and how many movements left it at or
// below 0, under filters on the date and the warehouse.
class TqmProductoStockValorado : public TqmRecorridoMovimientos {
public:
    // Reads through a connection of its own, made with the program's
    // connection settings.
    explicit TqmProductoStockValorado(QObject* owner = nullptr);
    ~TqmProductoStockValorado() override;

    enum TValorarA { kCosteMedio = 0, kCosteUltimo = 1 };

    TValorarA ValorarA = kCosteMedio;
    bool ValorarNegativos = false;
    // A percentage by which the units in and out are raised (0: none).
    Money PorcAjusteStock;
    // A filter text on the movement's date; marks the statement to be made
    // again.
    void SetFiltroFecha(const QString& filtro);
    const QString& FiltroFecha() const { return m_filtroFecha; }

    void Preparar();
    void Calcular();

    Money Entradas;
    Money Salidas;
    Money Coste;
    int RoturasStock = 0;
    Money Stock() const { return Entradas - Salidas; }
    // Each 0 for a negative stock unless ValorarNegativos.
    Money ValorStock() const;
    Money ValorEntradas() const;
    Money ValorSalidas() const;

private:
    Money Valor(const Money& unidades) const;
    QString m_filtroFecha;
};

// The texts of the report option "Valorar a".
inline const QStringList kValorarATextos = {QStringLiteral("Coste Medio"), QStringLiteral("Coste Ultimo")};

// The stock-outs of one product in a period: the movements of the period
// that left its running stock (from its first movement on) at or below 0.
class TqmProductoRoturasStock : public TqmRecorridoMovimientos {
public:
    // Reads through a connection of its own, as the valued stock does.
    explicit TqmProductoRoturasStock(QObject* owner = nullptr);
    ~TqmProductoRoturasStock() override;

    // A named period ("Mes Actual") or a date range in the filter syntax;
    // sets FechaDesde and FechaHasta and marks the statement to be made
    // again.
    void SetPeriodo(const QString& periodo);
    const QString& Periodo() const { return m_periodo; }
    QDate FechaDesde, FechaHasta;

    void Preparar();
    void Calcular();
    int Roturas = 0;

private:
    QString m_periodo;
};

// The batches of a product with stock (above or below 0) in an active
// warehouse of the current company, expiring on or after a date: the
// first to expire first, then by batch and warehouse. Without a connection
// it reads on one of its own, read-only.
class TqpLotesDisponibles : public QObject {
public:
    explicit TqpLotesDisponibles(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqpLotesDisponibles() override;
    // The open query: Almacen, NumeroSerie, FechaCaducidad, Stock.
    TkxQuery* Open(const QString& almacen, const QString& producto, const QDateTime& fechaCaducidad);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

// Whether a batch of a product of the current company is blocked
// (ProductosLotes.Bloqueado), with the reason. Without a connection it
// reads on one of its own, read-only.
class TqpLotesBloqueado : public QObject {
public:
    explicit TqpLotesBloqueado(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqpLotesBloqueado() override;
    // True with mensaje "LOTE BLOQUEADO. Motivo: <reason>", a line break and
    // "Lote: <batch> Fecha Caducidad: <expiry date>"; false with it empty.
    bool Check(const QString& producto, const QString& lote, const QDateTime& fechaCaducidad, QString& mensaje);
    TkxQuery* Query() const { return m_query; }
    // During a run of lines (TqzStock::BeginPasada) the company's blocked
    // batches are read whole at the first check and answered from there;
    // off, each check asks the database again.
    void SetPasada(bool valor);

private:
    TkxQuery* m_query;
    bool m_pasada = false;
    std::optional<QHash<QString, QString>> m_bloqueados; // the reason by product, batch and expiry
};

// The same check inside the caller's write transaction on `connection`,
// the batch's row locked until it ends: a block saved meanwhile by another
// program waits for the write, or the write sees the block.
bool LoteBloqueadoAlEscribir(TkxConnection& connection, const QString& producto, const QString& lote,
                             const QDateTime& fechaCaducidad, QString& mensaje);

// The products of restricted access of a company (AccesoRestringido 1),
// which the kit and production screens keep to leave them out. Without a
// connection it reads on one of its own, read-only.
class TqpProductosRestringidos2 : public QObject {
public:
    explicit TqpProductosRestringidos2(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqpProductosRestringidos2() override;
    // The open query of the company's codes (Codigo).
    TkxQuery* Open(int empresa);
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query;
};

} // namespace stock
