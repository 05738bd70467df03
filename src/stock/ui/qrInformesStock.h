// What every stock report shares: a connection of its own (or the one
// given), the restricted products left out for a user without the right
// (added after the report's own query, so that no report can forget it),
// the warehouse option with its groups ("Grupo: " + a group stands for the
// group's active warehouses), option texts turned into conditions of a
// derived table whose values travel as bound parameters (a text the filter
// parser rejects stops the run with the parser's words, nothing runs), the
// columns a derived table offers, and the drill-down into the movements
// ("Detalle Stock Producto").
#pragma once

#include "framework/data/kxTypes.h"
#include "framework/reports/kxQueryLineReport.h"

#include <functional>

class QMenu;
class QWidget;
class TkxConnection;
class TkxInputField;

namespace stock {

class TqrInformeStock : public TkxQueryLineReport {
    Q_OBJECT
public:
    // Without a connection the report makes one of its own.
    explicit TqrInformeStock(QObject* owner, TkxConnection* conexion = nullptr);
    TkxConnection* Conexion() const { return m_conexion; }

    // The report's query, then the restricted products.
    void DefineQuery(TkxQueryMaker* maker) final;

    // The text of an option ("" when it is empty), and a yes/no option.
    QString TextoOpcion(const QString& nombre) const;
    bool Marcada(const QString& nombre) const;
    // The warehouse option's text with a group expanded to its warehouses.
    QString AlmacenesOpcion(const QString& nombre = QStringLiteral("Almacen")) const;

protected:
    virtual void DefinirConsulta(TkxQueryMaker* maker) = 0;
    // The report's rows need no product row (a product outer-joined): the
    // restricted products' filter lets those without one through.
    bool SinProductoPermitido = false;
    // The option "Almacen" with the pick list of groups and active warehouses.
    TkxInputField* AddOpcionAlmacen(const QString& titulo = QStringLiteral("Almacen"));
    TkxInputField* AddOpcionSiNo(const QString& titulo, const QString& nombre, bool valor);
    // The SQL condition of a filter text on an SQL expression, its values
    // bound as parameters of the maker; empty for a blank text. A text the
    // parser rejects stops the run with the parser's message.
    QString Condicion(TkxQueryMaker* maker, const QString& expresion, TFieldType tipo, const QString& texto);
    // A computed column of the catalogue (right-aligned unless centred),
    // also in the layout a new user starts from when `enDiseno`.
    TkxQueryReportCol* AddColumnaCalculada(const QString& nombre, const QString& titulo, TLineContentsType tipo,
                                           const QString& formato, bool total, bool enDiseno, TkxQueryReportColGetValue valor,
                                           TReportAlignment alineacion = TReportAlignment::Right);
    // A column of a derived table (alias.name), offered to the layout with its caption;
    // its value read from the derived table `origen` when given (the column keeps the alias's name).
    TkxQueryReportCol* AddColumnaDerivada(const QString& alias, const QString& nombre, TFieldType tipo, const QString& titulo,
                                          const QString& formato = QString(), int ancho = 0, const QString& origen = QString());
    // "Detalle Stock Producto" shown modally with the filter texts given.
    void AbrirMovimientos(const QString& producto, const QString& almacen, const QString& fecha,
                          const QString& lote = QString(), const QString& caducidad = QString());
    // The product card on the product.
    void AbrirFichaProducto(const QString& producto);
    // A pending-order detail list ("TqzPR002R", "TqzPR002P") on the product
    // and the warehouse text.
    void AbrirPendiente(const QString& clase, const QString& producto, const QString& almacen);
    // The engine's drill-down: a detail line picked keeps its product and
    // warehouse (the key's first two parts); a click on a column then runs
    // `accion` with the column's name.
    void AccionesPorColumna(TLineReport* engine, std::function<void(const QString& columna)> accion);
    QString LineaProducto, LineaAlmacen;
    // The detail row of the screen's line table whose engine columns hold
    // the values given (column name, value), -1 when none; a value of a
    // row's column, and a column of a row set to 0.
    int FilaDetalle(const QList<QPair<QString, QString>>& valores) const;
    Money ValorFila(int fila, const QString& columna) const;
    void PonerACero(int fila, const QString& columna);

public:
    // A line menu of the actions given in order (an empty text: a separator).
    static QMenu* MenuLinea(QWidget* owner, const QList<QPair<QString, std::function<void()>>>& acciones);
protected:

private:
    TkxConnection* m_conexion;
    int m_condiciones = 0;
};

// The parts of a drill-down key (the framework's separator).
QStringList PartesClave(const QString& clave);
// A key part as a filter text: "Nulo" when it holds nothing.
QString TextoONulo(const QString& parte);
// The company display formats of stock figures, money and costs.
QString FormatoStocks();
QString FormatoMoneda();
QString FormatoPrecioCoste();
// The derived table of the latest movement date (as `campo`) of each
// product, and warehouse when `porAlmacen`, of the company (:stkEmpresa)
// under the SQL condition given (" AND ..." or empty).
QString UltimaFechaSQL(const QString& campo, const QString& condicion, bool porAlmacen);
// The derived table STOCKS: the kept stock of each product and warehouse
// of the company (:stkEmpresa), as STOCK.
QString StocksSQL();
// The stock expression of movements grouped: entries less exits, exact,
// as one sum of the units signed by the movement's kind.
QString SumaStock(const TkxQueryMaker& maker);
// The aggregate (a dialect's sum, MAX ...) of the company's entries alone
// (Tipo 0) in a grouping of the movements: the rows filtered before the
// aggregate sees them ("FILTER (WHERE ...)", which both backends read).
QString DeEntradas(const QString& aggregate);

} // namespace stock
