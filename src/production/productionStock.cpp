/*
 * Gives the stock area the SQL that reads production orders: totals per order, launched quantities
 * per product and warehouse, the sources of the replenishment report and the pallet locations of a
 * batch. The per-order views are declared here and handed over by ProductionViews, while
 * ContributeToStock registers the rest with stock and the views' rebuild with the application. The
 * SQL is tied to its readers by names and column order, and it selects orders by the Estado
 * numbers of the header: 0 planned, 1 launched.
 */
#include "production/productionStock.h"

#include "app/pcRecalculos.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxVariant.h"
#include "stock/pcStockAReponer.h"
#include "stock/stockPaletsProduccion.h"
#include "stock/stockSchema.h"

#include <QDateTime>

namespace production {

namespace {

// The rows of the orders in a state, joined to their lines of `lineas`.
QString LineasOrdenes(const char* lineas, int estado)
{
    // The tail of a SELECT whose columns the caller writes, with L for the lines and C for the
    // header. It starts straight at FROM, so the text before it must end in a blank or a line
    // break, and it ends in its WHERE, so a GROUP BY can follow. An order without lines gives no
    // row.
    return QStringLiteral("FROM %1 L\nJOIN OrdenesProduccionCab C ON (C.Empresa = L.Empresa AND C.Numero = L.Numero)\nWHERE C.Estado = %2")
        .arg(QLatin1String(lineas))
        .arg(estado);
}

// One row per order and warehouse, whatever the order's state, unlike the launched views below,
// which add up several orders per product.
QList<TkxViewDecl> BuildViews()
{
    QList<TkxViewDecl> views;
    TkxViewDecl ent;
    ent.Name = QStringLiteral("VistaOrdenesProduccionEnt");
    // These names pair by position with the columns of Select, so both lists change together: the
    // sum of Cantidad is CantProducida, and COUNT(*), the number of lines added up, is NumMovi.
    ent.Columns = {QStringLiteral("Empresa"),         QStringLiteral("Numero"),         QStringLiteral("Almacen"),
                   QStringLiteral("UnidadesProducidas"), QStringLiteral("UnidadesRechazo"), QStringLiteral("CantProducida"),
                   QStringLiteral("CantRechazo"),     QStringLiteral("NumMovi")};
    // The four sums go in through a single arg call, which does not look for place markers inside
    // the text it has just inserted.
    ent.Select = QStringLiteral("SELECT Empresa, Numero, Almacen, %1, %2, %3, %4, COUNT(*)\nFROM OrdenesProduccionEnt\n"
                                "GROUP BY Empresa, Numero, Almacen")
                     .arg(ViewSumMoney(QStringLiteral("Unidades")), ViewSumMoney(QStringLiteral("UnidadesRechazo")),
                          ViewSumMoney(QStringLiteral("Cantidad")), ViewSumMoney(QStringLiteral("CantidadRechazo")));
    views << ent;
    TkxViewDecl con;
    con.Name = QStringLiteral("VistaOrdenesProduccionCon");
    con.Columns = {QStringLiteral("Empresa"),       QStringLiteral("Numero"),        QStringLiteral("Almacen"),
                   QStringLiteral("CantNecesaria"), QStringLiteral("CantConsumida"), QStringLiteral("NumMovi")};
    // COALESCE counts a line without a quantity as 0.
    con.Select = QStringLiteral("SELECT Empresa, Numero, Almacen, %1, %2, COUNT(*)\nFROM OrdenesProduccionCon\n"
                                "GROUP BY Empresa, Numero, Almacen")
                     .arg(ViewSumMoney(QStringLiteral("COALESCE(CantNecesaria, 0)")),
                          ViewSumMoney(QStringLiteral("COALESCE(CantConsumida, 0)")));
    views << con;
    return views;
}

// Launched orders (state 1): what their components still need and have
// consumed, and what their outputs were to make, made and rejected, per
// product and warehouse.
void ContributeLaunchedViews()
{
    // Only the SELECT is given here, so its columns must come in the order the view expects. Two
    // launched orders needing 10 and 5 of a component in the same warehouse, with 4 and 0
    // consumed, give one row: 15, 4 and a count of 2.
    stock::ContributeViewSource(QStringLiteral("VistaProductosOPLanzadasConsumo"),
                                QStringLiteral("SELECT L.Empresa, L.Producto, L.Almacen, %1, %2, COUNT(*)\n%3\n"
                                               "GROUP BY L.Empresa, L.Almacen, L.Producto")
                                    .arg(ViewSumMoney(QStringLiteral("COALESCE(L.CantNecesaria, 0)")),
                                         ViewSumMoney(QStringLiteral("COALESCE(L.CantConsumida, 0)")),
                                         LineasOrdenes("OrdenesProduccionCon", 1)));
    // The quantity to make comes first, then what was made and what was rejected. Product and
    // warehouse are those of the output line, not of the order's header.
    stock::ContributeViewSource(QStringLiteral("VistaProductosOPLanzadasEntrada"),
                                QStringLiteral("SELECT L.Empresa, L.Producto, L.Almacen, %1, %2, %3, COUNT(*)\n%4\n"
                                               "GROUP BY L.Empresa, L.Almacen, L.Producto")
                                    .arg(ViewSumMoney(QStringLiteral("COALESCE(L.CantidadNecesaria, 0)")),
                                         ViewSumMoney(QStringLiteral("COALESCE(L.Cantidad, 0)")),
                                         ViewSumMoney(QStringLiteral("COALESCE(L.CantidadRechazo, 0)")),
                                         LineasOrdenes("OrdenesProduccionEnt", 1)));
}

// The replenishment report's figures, each a source of rows (Empresa,
// Producto, Almacen, Fecha, Unidades) that the report limits to the forecast
// date and the warehouses and sums per product.
void ContributeReposicion()
{
    // CantAProducir reads the header alone, because joining the output lines would repeat its
    // Cantidad: an order of 100 with two lines would count 200. CantProducida does want a row per
    // line: lines of 40 made, and of 20 made with 5 rejected, give 40 and 25, 65 in all. Both take
    // product and warehouse from the header, so the two figures fall on the same product.
    const struct {
        const char* Nombre;
        const char* Select;
    } fuentes[] = {
        // The components of launched orders, by the order's date.
        {"CantNecesaria", "SELECT L.Empresa, L.Producto, L.Almacen, C.Fecha, L.CantNecesaria AS Unidades "},
        {"CantConsumida", "SELECT L.Empresa, L.Producto, L.Almacen, C.Fecha, L.CantConsumida AS Unidades "},
        // What launched orders make, once per order.
        {"CantAProducir", "SELECT C.Empresa, C.CodConjunto AS Producto, C.AlmacenProduccion AS Almacen, C.Fecha, C.Cantidad AS Unidades "
                          "FROM OrdenesProduccionCab C WHERE C.Estado = 1"},
        // What they made or rejected so far.
        {"CantProducida", "SELECT C.Empresa, C.CodConjunto AS Producto, C.AlmacenProduccion AS Almacen, C.Fecha, "
                          "COALESCE(E.Cantidad, 0) + COALESCE(E.CantidadRechazo, 0) AS Unidades FROM OrdenesProduccionCab C "
                          "JOIN OrdenesProduccionEnt E ON (E.Empresa = C.Empresa AND E.Numero = C.Numero) WHERE C.Estado = 1"},
        // Planned orders, by their planned end.
        {"CantPlanificada", "SELECT Empresa, CodConjunto AS Producto, AlmacenProduccion AS Almacen, FechaFinalizacionPrevista AS Fecha, "
                            "Cantidad AS Unidades FROM OrdenesProduccionCab WHERE Estado = 0"},
        // Pending supply orders, by their delivery date.
        {"PdteOrdenesAprovision", "SELECT Empresa, CodProducto AS Producto, Almacen, FechaEntrega AS Fecha, Cantidad AS Unidades "
                                  "FROM OrdenesAprovisionamiento WHERE Estado = 0"},
    };
    for (const auto& f : fuentes) {
        QString select = QString::fromLatin1(f.Select);
        // The sources that start with "SELECT L." have no FROM of their own and get that of the
        // launched orders' component lines; their text ends in a blank for it. A new source with
        // its own FROM must therefore not start that way.
        if (select.startsWith(QLatin1String("SELECT L."))) select += LineasOrdenes("OrdenesProduccionCon", 1).replace(u'\n', u' ');
        stock::ContributeFuenteReposicion(QString::fromLatin1(f.Nombre), select);
    }
}

// The locations of the pallets of the output lines that made the batch.
void RegisterUbicacionesLote()
{
    // The function fills in the query's text and parameters and does not open it. It captures
    // nothing, so it can run after this method has returned.
    stock::RegistrarUbicacionesLote([](TkxQuery& query, int empresa, const stock::TLoteUbicacion& lote) {
        // A batch without an expiry date needs IS NULL, since in SQL a comparison with NULL is
        // never true and = would find no lines.
        const bool caducidad = lote.FechaCaducidad.isValid();
        // A pallet row holds neither product nor batch, so both are checked on its output line,
        // joined by company, order and line. DISTINCT gives each location once: three pallets in
        // one place and a fourth in another make two rows. The order's state is not looked at.
        query.SetSQL({QStringLiteral("SELECT DISTINCT P.Ubicacion"), QStringLiteral("FROM OrdenesProduccionPalets P"),
                      QStringLiteral("JOIN OrdenesProduccionEnt E ON (P.Empresa = E.Empresa AND P.Numero = E.Numero AND P.Linea = E.Linea)"),
                      QStringLiteral("WHERE E.Empresa = :EMPRESA AND E.Almacen = :ALMACEN AND E.Producto = :PRODUCTO AND E.NumeroSerie = :LOTE"),
                      caducidad ? QStringLiteral("  AND E.FechaCaducidad = :FECHA_CADUCIDAD") : QStringLiteral("  AND E.FechaCaducidad IS NULL"),
                      QStringLiteral("ORDER BY P.Ubicacion")});
        query.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
        query.ParamByName(QStringLiteral("ALMACEN")).SetAsString(lote.Almacen);
        query.ParamByName(QStringLiteral("PRODUCTO")).SetAsString(lote.Producto);
        query.ParamByName(QStringLiteral("LOTE")).SetAsString(lote.Lote);
        // Set only when the text above holds this parameter. The date goes in at 00:00 and is
        // compared with =, so it matches lines whose FechaCaducidad is stored without a time.
        if (caducidad) query.ParamByName(QStringLiteral("FECHA_CADUCIDAD")).SetValue(Variant(QDateTime(lote.FechaCaducidad, QTime(0, 0))));
    });
}

} // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid.
const QList<TkxViewDecl>& ProductionViews()
{
    static const QList<TkxViewDecl> views = BuildViews();
    return views;
}

// Called when the library is registered. The rebuild at the end lists views by name, two declared
// here and two whose rows are contributed to stock, so a view renamed above must be renamed there
// too.
void ContributeToStock()
{
    ContributeLaunchedViews();
    ContributeReposicion();
    RegisterUbicacionesLote();
    // The production views' rebuild, now with production's own.
    app::RegisterViewsRebuild(QStringLiteral("RebuildVistasOrdenesProduccion"),
                              {QStringLiteral("VistaOrdenesProduccionEnt"), QStringLiteral("VistaProductosOPLanzadasConsumo"),
                               QStringLiteral("VistaProductosOPLanzadasEntrada"), QStringLiteral("VistaOrdenesProduccionCon")},
                              QStringLiteral("Regenerar Vista Ordenes Producción"));
}

} // namespace production
