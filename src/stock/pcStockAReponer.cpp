/*
 * Turns the stock figures of a product line into the quantities to replenish, and the chosen lines
 * into purchase orders. HorizonteReposicion gives the days and the history factor that
 * CalcularReposicion applies to each line, and RechazarReposicion then filters on its result.
 * Other areas register SQL sources and an order-line adder in one shared, locked registry; without
 * a source the figures read as empty, and without an adder Ejecutar stops. Ejecutar compares what
 * is pending now with what PendienteRecibirProductos gave the caller earlier, so both must sum the
 * same "PdteRecibir" source.
 */
#include "stock/pcStockAReponer.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "products/dmProductos.h"

#include <QHash>

#include <mutex>

namespace stock {

namespace {

Money PositivoReponer(Money m) { return m < Money() ? Money() : m; }

// units × n ÷ d rounded to whole units, halves to even (all positive).
Money RedondeoParReponer(Money valor, qint64 n, qint64 d)
{
    // The product is taken in 128 bits so that it cannot overflow before the division; d must be
    // above 0. 10 × 15 ÷ 4 = 37.5 gives 38 because 37 is odd, while 10 × 5 ÷ 4 = 12.5 stays at 12.
    const __int128 num = static_cast<__int128>(valor.Units()) * n;
    const __int128 den = static_cast<__int128>(d) * Money::Scale;
    __int128 q = num / den;
    const __int128 r = num % den;
    if (2 * r > den || (2 * r == den && (q % 2) != 0)) ++q;
    return Money::FromInt(static_cast<int64_t>(q));
}

struct TFuentesReponer {
    std::mutex Lock;
    QHash<QString, QString> Select;
    TCrearAnadirLineaPedidoCompra Pedidos;
};
// A local static is built on first use, so a registration made during program start finds it
// ready.
TFuentesReponer& FuentesReponer()
{
    static TFuentesReponer fuentes;
    return fuentes;
}

const QString kSinComprasReponer = QStringLiteral("No hay compras en el programa: no se pueden crear pedidos de compra");

} // namespace

THorizonteReposicion HorizonteReposicion(bool calcularPrevisiones, const QDate& fechaPrevision, const QDate& hoy,
                                         const QDate& desde, const QDate& hasta)
{
    THorizonteReposicion h;
    h.CalcularPrevisiones = calcularPrevisiones;
    // Returning here leaves Dias and Factor at 0, and keeps the division below from having 0 days
    // as its divisor.
    if (!fechaPrevision.isValid() || fechaPrevision <= hoy) return h;
    // Dias counts both today and the forecast date, the factor only the days between: a forecast
    // 30 days ahead has Dias 31, and a history of 90 days then gives a factor of 3.
    h.Dias = hoy.daysTo(fechaPrevision) + 1;
    if (calcularPrevisiones && desde.isValid() && hasta.isValid())
        h.Factor = Money::FromInt(desde.daysTo(hasta)) / Money::FromInt(hoy.daysTo(fechaPrevision));
    return h;
}

// With stock 10, 5 to receive, 8 to serve and a minimum of 20, the available stock is 7 and the
// urgent quantity 13. If 100 units are then expected to be sold, the available stock falls to -93
// and the forecast quantity is 113.
TLineaReposicion CalcularReposicion(const TFigurasReposicion& f, const THorizonteReposicion& h)
{
    TLineaReposicion l;
    l.PdteConsumo = PositivoReponer(f.CantNecesaria - f.CantConsumida);
    l.PdteDeProducir = PositivoReponer(f.CantAProducir - f.CantProducida);
    l.StockDisponible = f.StockActual + f.PdteRecibir - f.PdteServir - l.PdteConsumo + l.PdteDeProducir + f.CantPlanificada +
                        f.PdteOrdenesAprovision;
    // Worked out before the expected sales are taken off below, so the urgent quantity answers
    // only to what is already committed.
    l.StockAReponerUrgente = PositivoReponer(f.StockMinimo - l.StockDisponible);
    if (!h.CalcularPrevisiones) {
        l.StockAReponerPrevisto = l.StockAReponerUrgente;
        return l;
    }
    // A factor above 0 also implies that Dias is above 0, which the divisions below need. With a
    // factor of 0 the forecast quantity ends equal to the urgent one.
    if (h.Factor > Money()) {
        l.SalidasPrevistas = RoundCurr(0, f.SalidasPeriodo.value_or(Money()) / h.Factor);
        // Weeks are days / 7: the average is the sales × 7 / days.
        if (l.SalidasPrevistas > Money() && h.Dias > 0) l.MediaSalidasSemanales = (l.SalidasPrevistas * 7) / h.Dias;
        // Comes after the weekly average, which must stay that of the horizon. 100 units over 31
        // days with a lead time of 62 become 200.
        if (l.SalidasPrevistas > Money() && f.PlazoEntrega > 0 && f.PlazoEntrega > h.Dias)
            l.SalidasPrevistas = RedondeoParReponer(l.SalidasPrevistas, f.PlazoEntrega, h.Dias);
        l.StockDisponible -= l.SalidasPrevistas;
    }
    l.StockAReponerPrevisto = PositivoReponer(f.StockMinimo - l.StockDisponible);
    return l;
}

bool RechazarReposicion(int mostrar, const TFigurasReposicion& f, const TLineaReposicion& l)
{
    const bool nada = l.StockAReponerPrevisto.IsZero() && l.StockAReponerUrgente.IsZero();
    if (mostrar == 0) return nada;
    // A line without sales in the period still stays when it has something to replenish; a sum of
    // 0 that is present counts as sales.
    if (mostrar == 1) return !f.SalidasPeriodo && nada;
    return false;
}

// 15 May falls in quarter 1, which starts on 1 April; the next starts on 1 July and ends on 30
// September. From a day in November the result is 31 March of the next year.
QDate FinProximoTrimestre(const QDate& hoy)
{
    const int trimestre = (hoy.month() - 1) / 3; // 0..3
    const QDate inicio = QDate(hoy.year(), trimestre * 3 + 1, 1).addMonths(3);
    return inicio.addMonths(3).addDays(-1);
}

// A second source under the same name replaces the first.
void ContributeFuenteReposicion(const QString& nombre, const QString& select)
{
    TFuentesReponer& f = FuentesReponer();
    const std::lock_guard<std::mutex> lock(f.Lock);
    f.Select.insert(nombre, select);
}

QString FuenteReposicion(const QString& nombre)
{
    {
        TFuentesReponer& f = FuentesReponer();
        const std::lock_guard<std::mutex> lock(f.Lock);
        if (const auto it = f.Select.constFind(nombre); it != f.Select.constEnd()) return *it;
    }
    // The typed NULL columns let the report's derived tables join and sum a source that returns no
    // rows.
    const QString n = QStringLiteral("CAST(NULL AS SMALLINT) AS Empresa, CAST(NULL AS VARCHAR(30)) AS Producto");
    if (nombre == QLatin1String("Proveedores"))
        return QStringLiteral("SELECT CAST(NULL AS SMALLINT) AS Empresa, CAST(NULL AS INTEGER) AS Proveedor, "
                              "CAST(NULL AS SMALLINT) AS PlazoEntrega WHERE 1 = 0");
    const QString serie = nombre == QLatin1String("Ventas") ? QStringLiteral(", CAST(NULL AS SMALLINT) AS Serie") : QString();
    return QStringLiteral("SELECT %1, CAST(NULL AS VARCHAR(20)) AS Almacen, CAST(NULL AS TIMESTAMP) AS Fecha%2, "
                          "CAST(0 AS NUMERIC(18, 4)) AS Unidades WHERE 1 = 0")
        .arg(n, serie);
}

void RegisterPedidosCompraReposicion(TCrearAnadirLineaPedidoCompra crear)
{
    TFuentesReponer& f = FuentesReponer();
    const std::lock_guard<std::mutex> lock(f.Lock);
    f.Pedidos = std::move(crear);
}

TpcPedidosStockAReponer::TpcPedidosStockAReponer(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection), m_productos(CreateDataComponent<products::TdcProductos>(this, connection))
{
}

TPedidosReposicion TpcPedidosStockAReponer::Ejecutar(const QList<TLineaPedidoReposicion>& lineas)
{
    TCrearAnadirLineaPedidoCompra crear;
    {
        TFuentesReponer& f = FuentesReponer();
        const std::lock_guard<std::mutex> lock(f.Lock);
        // Copied under the lock and called outside it, so the adder may itself use the registry
        // without blocking.
        crear = f.Pedidos;
    }
    if (!crear) RaiseStop(kSinComprasReponer);
    // Declared before the adder so that it outlives it, and with it the objects the adder was
    // given this owner for.
    QObject propietario;
    const TAnadirLineaPedidoCompra anadir = crear(&propietario, m_connection);
    TPedidosReposicion r;
    const TkxDialect& d = m_connection->Dialect();
    const auto aOrdenar = [](const TLineaPedidoReposicion& l) { return !l.Producto.trimmed().isEmpty() && l.Cantidad > Money(); };
    QStringList vigilados;
    for (const TLineaPedidoReposicion& l : lineas)
        if (aOrdenar(l) && l.PdteRecibir && !vigilados.contains(l.Producto)) vigilados << l.Producto;
    // One fixed order of locking keeps two desktops with overlapping products from each waiting
    // for the other.
    vigilados.sort();
    RunInTransaction(*m_connection, [&] {
        r = TPedidosReposicion();
        // Another desktop ordering the same products waits here until its
        // orders are written, and what it ordered is read after.
        for (const QString& p : vigilados)
            KxPreparedRows(*m_connection,
                           QStringLiteral("SELECT Codigo FROM Productos WHERE Empresa = :EMPRESA AND Codigo = :PRODUCTO") + d.ForUpdate(),
                           {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("PRODUCTO"), Variant(p)}});
        const QString pendiente = QStringLiteral("SELECT %1 FROM (%2) F WHERE F.Empresa = :EMPRESA AND F.Producto = :PRODUCTO")
                                      .arg(d.SumMoney(QStringLiteral("F.Unidades")), FuenteReposicion(QStringLiteral("PdteRecibir")));
        // What this run has ordered so far also shows up in the pending sum. If 5 were pending and
        // the first line orders 10, a second line of the product reads 15, which is not above 5 +
        // 10, and goes on; 3 units from another desktop would give 18 and leave it out.
        QHash<QString, Money> pedidoAqui;
        QHash<int, QString> pedidos;
        for (const TLineaPedidoReposicion& l : lineas) {
            if (!aOrdenar(l)) continue;
            if (l.PdteRecibir) {
                const QList<VariantList> filas =
                    KxPreparedRows(*m_connection, pendiente,
                                   {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("PRODUCTO"), Variant(l.Producto)}});
                const Money ahora = filas.isEmpty() || filas.first().isEmpty() ? Money() : filas.first().first().ToMoney();
                if (ahora > *l.PdteRecibir + pedidoAqui.value(l.Producto)) {
                    if (!r.YaPedidos.contains(l.Producto)) r.YaPedidos << l.Producto;
                    continue;
                }
            }
            // A product that does not exist raises here and undoes the orders already made in this
            // run.
            m_productos->SelectByPKOrRaise(Variant(l.Producto));
            int proveedor = m_productos->FieldByName(QStringLiteral("PreveedorHabitual"))->AsInteger();
            if (proveedor == 0) proveedor = m_productos->FieldByName(QStringLiteral("ProveedorUltimo"))->AsInteger();
            if (proveedor == 0) {
                r.SinProveedor << l.Producto;
                continue;
            }
            // Must be known before the insert below. For a supplier not met yet the lookup gives
            // an empty number, which asks the adder for a new order.
            const bool nuevo = !pedidos.contains(proveedor);
            const QString numero = anadir(pedidos.value(proveedor), proveedor, l.Producto, l.Cantidad);
            if (nuevo) {
                pedidos.insert(proveedor, numero);
                r.Pedidos.append({proveedor, numero});
            }
            r.Pedidas << l.Indice;
            // Lines without a PdteRecibir are added too, so a later line of the same product that
            // has one compares against the right sum.
            pedidoAqui[l.Producto] += l.Cantidad;
        }
    });
    return r;
}

QHash<QString, Money> PendienteRecibirProductos(TkxConnection& connection)
{
    QHash<QString, Money> r;
    const QList<VariantList> filas = KxPreparedRows(
        connection,
        QStringLiteral("SELECT F.Producto, %1 FROM (%2) F WHERE F.Empresa = :EMPRESA GROUP BY F.Producto")
            .arg(connection.Dialect().SumMoney(QStringLiteral("F.Unidades")), FuenteReposicion(QStringLiteral("PdteRecibir"))),
        {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}});
    for (const VariantList& f : filas) r.insert(f.value(0).ToString(), f.value(1).ToMoney());
    return r;
}

} // namespace stock
