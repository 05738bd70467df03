/*
 * Recalculates the weighted average cost of a company's stock movements, re-prices the journal and
 * transfer lines that depend on it, and repeats until nothing changes. Execute alternates full
 * passes with cycles over the movements marked pending; both read lots of products and bring their
 * rows to ProcesarFila, which carries stock and average forward in m_acumulados. With no outside
 * rule registered, Converger settles each product on the rows held in m_lote, and Recoger and
 * EscribirMemoria write only the outcome. With a rule registered, changes are queued in bulk
 * updaters and the next loop reads the database again. EnTransaccion surrounds this work, flushes
 * in the order the line triggers need and tries again after a conflict. The run's state lives in
 * members, so one object serves one run at a time.
 */
#include "stock/qzRecalcularCostes.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "stock/dmDiarios.h"
#include "stock/dmDocumentosStock.h"
#include "stock/dmTraspasos.h"
#include "stock/qzStock.h"

#include <QDir>
#include <QThread>
#include <QMap>
#include <QTextStream>

namespace stock {

// The units of a lot return this text instead of throwing it. EnLote then ends normally, so the
// units finished before the cancellation are committed, and only afterwards does the caller raise
// the stop.
const QString kRecalculoCancelado = QStringLiteral("Recalculo de costes cancelado por el usuario.");
const QString kRecalcularStocks = QStringLiteral("RecalcularStocks");

namespace costes {

// Trimming and upper case make " a1" and "A1" one key, so their movements share one average. The
// tab keeps the two parts apart: "AB" with "C" differs from "A" with "BC".
QString MakeAcumuladosKey(const QString& producto, const QString& almacen)
{
    return producto.trimmed().toUpper() + u'\t' + almacen.trimmed().toUpper();
}

Money CosteMedioPonderado(Money stock, Money coste, Money unidades, Money precio)
{
    const Money despues = stock + unidades;
    // With no positive stock before or after the entry there is nothing to weigh, so the entry's
    // own price becomes the average. This also guarantees a divisor above zero below.
    if (!(stock > Money()) || !(despues > Money())) return precio;
    // Exact to the last unit before the one rounding: the products are of
    // scale 10^8, the quotient of scale 10^4.
    const __int128 numerador =
        static_cast<__int128>(stock.Units()) * coste.Units() + static_cast<__int128>(unidades.Units()) * precio.Units();
    const __int128 denominador = despues.Units();
    // The sign is taken off first because integer division cuts towards zero, and the + 1 that
    // rounds would push a negative value the wrong way.
    const bool negativo = numerador < 0;
    const __int128 absoluto = negativo ? -numerador : numerador;
    // Doubling before the division keeps the half: 5 / 2 gives 10 / 2 = 5, then (5 + 1) / 2 = 3,
    // while 7 / 3 gives 14 / 3 = 4, then 5 / 2 = 2.
    const __int128 cociente = (absoluto * 2 / denominador + 1) / 2; // halves away from zero
    return Money::FromUnits(static_cast<int64_t>(negativo ? -cociente : cociente));
}

// Starts a product and warehouse from zero stock and zero cost. ProcesarPendiente then overwrites
// both with a stored state when it can start further on.
void TAcumulados::Reset(const QString& producto, const QString& almacen)
{
    Producto = producto;
    Almacen = almacen;
    // Two null strings mean no group at all: the empty key makes SaveCosteMedio do nothing.
    // Strings that are empty but not null still give a key, the tab alone.
    Key = producto.isNull() && almacen.isNull() ? QString() : MakeAcumuladosKey(producto, almacen);
    Stock = Money();
    Coste = Money();
    Count = 0;
}

// Adds one movement to the running state. Type 0 brings units in; any other type takes them out at
// the current average, which therefore stays as it is. The rows must come in the order of
// kSqlMovimientos, since each average rests on the stock before it.
void TAcumulados::Add(int origen, int tipo, Money precio, Money unidades)
{
    ++Count;
    if (tipo != 0) {
        Stock -= unidades;
        return;
    }
    // The average is worked out before the units are added, because it weighs the stock as it was.
    // A negative entry of origin 1 only lowers the stock: 10 units at 2.00 with -4 become 6, still
    // at 2.00.
    if (!(origen == 1 && unidades < Money())) Coste = CosteMedioPonderado(Stock, Coste, unidades, precio);
    Stock += unidades;
}

} // namespace costes

// Turns a net cost per unit into the price the line must carry. With a unit of measure and a
// factor of 12, a cost of 2.50 gives a price of 30.00; without either, the price is the cost
// itself. A line of zero units gets price 0.
Money CalcPrecioLinea(const QString& unidadMedida, Money cantPorUnidadMedida, Money coste, Money unidades)
{
    if (unidades.IsZero()) return Money();
    if (!unidadMedida.isEmpty() && !cantPorUnidadMedida.IsZero()) return coste * cantPorUnidadMedida;
    return coste;
}

namespace {

// The times a product's transaction is tried when it had to give way.
constexpr int kIntentosProducto = 40;

// The rules and closing steps that other areas add to the recalculation. Rules are found by the
// movement's origin and type; closings are kept by name, and since a QMap is sorted, they run in
// the order of their names.
struct TRegistroReprecio {
    QMap<QPair<int, int>, TReprecioMovimiento> Reglas;
    QMap<QString, TCierreRecalculoCostes> Cierres;
};

// Being a local static, the registry is built on the first call, so a registration made during the
// program's static initialization finds it ready.
TRegistroReprecio& Registro()
{
    static TRegistroReprecio registro;
    return registro;
}

Money AbsCoste(Money value) { return value < Money() ? -value : value; }

// Reads an amount for calculation: an empty value or one that can't be converted counts as 0
// instead of ending the run. Where a write must be checked against the value as read, the original
// Variant is kept beside it.
Money ComoDinero(const Variant& v)
{
    if (v.IsEmpty()) return Money();
    try {
        return v.ToMoney();
    } catch (const std::exception&) {
        return Money();
    }
}

// The movements the recalculation reads (%1 picks them), in its order,
// each with the journal or transfer line it re-prices.
const QString kSqlMovimientos = QStringLiteral(
    "SELECT M.Numero, M.Producto, M.Almacen, M.Tipo, M.Unidades, M.PrecioNeto, M.CosteMedio, M.Stock, M.Recalcular, "
    "M.Origen, M.Documento, M.DocumentoLin, M.Fecha, M.NumeroSerie, M.FechaCaducidad, "
    "CASE WHEN D.Linea IS NOT NULL OR T.Linea IS NOT NULL THEN 1 ELSE 0 END, COALESCE(D.PrecioNeto, T.PrecioNeto), "
    "COALESCE(D.UnidadMedida, T.UnidadMedida), COALESCE(D.CantPorUnidadMedida, T.CantPorUnidadMedida), "
    "COALESCE(D.Unidades, T.Unidades), COALESCE(D.Cantidad, T.Cantidad), COALESCE(D.PrecioNeto, T.PrecioNeto), T.AlmacenOrigen, "
    "T.AlmacenDestino\n"
    "FROM Movimientos M\n"
    "LEFT JOIN DiarioMovProductosLin D ON (M.Origen IN (0, 1) AND D.Empresa = M.Empresa AND D.CodDiario = M.Origen "
    "AND D.Numero = M.Documento AND D.Linea = M.DocumentoLin)\n"
    "LEFT JOIN TraspasosProductosLin T ON (M.Origen = 2 AND M.Tipo = 1 AND T.Empresa = M.Empresa "
    "AND T.Numero = M.Documento AND T.Linea = M.DocumentoLin)\n"
    "WHERE M.Empresa = :EMPRESA AND %1\n"
    "ORDER BY M.Producto, M.Almacen, M.Fecha, M.Tipo, M.Origen, M.Numero");

// The averages kept of the products of a lot.
const QString kSqlGuardados = QStringLiteral(
    "SELECT Producto, Almacen, CosteMedio FROM ProductosStocks WHERE Empresa = :EMPRESA AND %1");

// The movements read together: up to about this many (of at most
// ProductosPorLote products).
constexpr int kFilasLote = 20000;

// The page cache of an SQLite connection while it recalculates (KiB): the
// movements of a large company are read three or four times over.
constexpr int kCacheSqlite = 131072;

// The products and warehouses with movements, with their number of rows.
const QString kSqlGrupos = QStringLiteral(
    "SELECT Producto, Almacen, COUNT(*)\n"
    "FROM Movimientos\n"
    "WHERE Empresa = :EMPRESA AND (Producto IS NOT NULL AND Producto <> '')\n"
    "GROUP BY Producto, Almacen\n"
    "ORDER BY Producto, Almacen");

// TqzQueryMovimientosPendientesRecalcular.
const QString kSqlPendientes = QStringLiteral(
    "SELECT Producto, Almacen, MIN(Fecha) AS Fecha\n"
    "FROM Movimientos\n"
    "WHERE Empresa = :EMPRESA AND Recalcular = 1 AND (Producto IS NOT NULL AND Producto <> '')\n"
    "GROUP BY Producto, Almacen\n"
    "ORDER BY Producto, Almacen");

// TqzQueryGetCosteLote: the entries of a batch, whose average price is
// summed here exactly.
const QString kSqlLote = QStringLiteral(
    "SELECT Unidades, PrecioNeto\n"
    "FROM Movimientos\n"
    "WHERE Empresa = :EMPRESA AND Tipo = 0\n"
    "AND Producto = :PRODUCTO AND Almacen = :ALMACEN\n"
    "AND NumeroSerie = :NUMERO_SERIE AND FechaCaducidad = :FECHA_CADUCIDAD");

// TqzUpdateCosteMedio.
const QString kSqlUpdateCosteMedio = QStringLiteral(
    "UPDATE ProductosStocks SET CosteMedio = :COSTE_MEDIO WHERE Empresa = :EMPRESA and Producto = :PRODUCTO and Almacen = :ALMACEN");
// Used only after the update above has matched no row, so a product and warehouse without a
// ProductosStocks row gets one.
const QString kSqlInsertCosteMedio = QStringLiteral(
    "INSERT INTO ProductosStocks (Empresa, Producto, Almacen, CosteMedio) VALUES (:EMPRESA, :PRODUCTO, :ALMACEN, :COSTE_MEDIO)");

// A movement belongs to a batch only with both a serial number and a real expiry date. 30 December
// 1899 is day zero of OLE dates, so a date up to then counts as none.
bool TieneLote(const TMovimientoRecalculo& m)
{
    return !m.NumeroSerie.trimmed().isEmpty() && m.FechaCaducidad.isValid() &&
           m.FechaCaducidad.date() > QDate(1899, 12, 30);
}

QString Texto(Money m) { return m.Format(4); }

} // namespace

// A second rule for the same origin and type replaces the first, and an empty one removes it.
// While any rule is registered, Execute works against the database instead of in memory. Reprecio
// handles origins 0, 1 and 2 itself, so rules are consulted only for other origins.
void RegisterReprecioMovimiento(int origen, int tipo, TReprecioMovimiento regla)
{
    if (regla) Registro().Reglas.insert({origen, tipo}, std::move(regla));
    else Registro().Reglas.remove({origen, tipo});
}

// Registering under a name already present replaces that step; an empty function removes it.
void RegisterCierreRecalculoCostes(const QString& nombre, TCierreRecalculoCostes cierre)
{
    if (cierre) Registro().Cierres.insert(nombre, std::move(cierre));
    else Registro().Cierres.remove(nombre);
}

// Without a connection given, the object makes one of its own. The line components and the
// protected period use that same connection, so component writes fall inside the transactions
// opened here.
TqzRecalcularCostes::TqzRecalcularCostes(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : new TkxConnection(this))
{
    m_traspasos = CreateDataComponent<TdcTraspasosProductosLin>(this, m_connection);
    m_traspasos->NoValidar = true;
    m_diarios = CreateDataComponent<TdcDiarioMovProductosLin>(this, m_connection);
    m_diarios->NoValidar = true;
    m_periodo = new TqzPeriodoProtegidoAlmacen2(this, m_connection);
}

TqzRecalcularCostes::~TqzRecalcularCostes() = default;

QString TqzRecalcularCostes::DefaultDebugLogPath()
{
    return WindowsFolder() + QStringLiteral("/Debug Recalculo.Log");
}

// Costs up to 0.01 apart count as equal: 100 units of 0.0001. So 2.5000 and 2.5100 are the same,
// 2.5000 and 2.5101 are not. Differences this small start no new write, so rounding alone does not
// keep the loops going.
bool TqzRecalcularCostes::SameCoste(Money a, Money b)
{
    return AbsCoste(a - b) <= Money::FromUnits(100);
}

void TqzRecalcularCostes::SetFase(const QString& fase)
{
    Fase = fase;
    // The movement being worked belongs to the phase just left.
    Procesando.clear();
    if (Progreso.Fase) Progreso.Fase(fase);
}

void TqzRecalcularCostes::Tarea(const QString& texto)
{
    if (Progreso.Tarea) Progreso.Tarea(texto);
}

// Does nothing while the log is closed, so callers need not ask first.
void TqzRecalcularCostes::WriteDebugLog(const QString& texto)
{
    if (!m_debug.isOpen()) return;
    // Both texts go into one arg call, so a percent sign followed by a digit inside the logged
    // text is not taken for a placeholder.
    const QString linea = QStringLiteral("%1\t%2\r\n").arg(CurrentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm")), texto);
    m_debug.write(linea.toUtf8());
}

// Stops a run whose costs keep moving each other, for example through transfers that go round in a
// circle. The extra loops are those Converger has done in memory and not yet added to Bucles: with
// Bucles at 3 and extra at 2, 5 is compared with MaxBucles.
void TqzRecalcularCostes::ComprobarBucles(int extra)
{
    if (Bucles + extra <= MaxBucles) return;
    // The names come from a set, whose order is arbitrary; sorting makes the message readable and
    // repeatable.
    QStringList cambiados(m_cambiados.begin(), m_cambiados.end());
    cambiados.sort();
    RaiseStop(QStringLiteral("El recálculo de costes no termina tras %1 bucles; siguen cambiando: %2")
                  .arg(MaxBucles)
                  .arg(cambiados.join(QStringLiteral(", "))));
}

// Runs the whole recalculation for one company. With completo each loop first goes over every
// movement that has a product; without it only the pending ones are followed. The log, the
// settings and the protected date are prepared before the loops; lock timeout, page cache and log
// are put back on both ways out.
void TqzRecalcularCostes::Execute(int empresa, bool completo)
{
    SetFase();
    Bucles = 0;
    Procesados = 0;
    Modificados = 0;
    m_connection->Open();
    m_empresa = empresa;
    const QString ruta = DebugLogPath.isEmpty() ? DefaultDebugLogPath() : DebugLogPath;
    // QFile must be closed before it gets another name; an earlier run may have left it open.
    m_debug.close();
    m_debug.setFileName(ruta);
    // A log that can't be created ends the run before any movement is read. Opening it truncates
    // it, so it holds one run.
    if (!m_debug.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EkxBase(QStringLiteral("No se puede crear el fichero ") + QDir::toNativeSeparators(ruta) + QStringLiteral(": ") +
                      m_debug.errorString());
    // Read again for each run, because ProcesarFila clears the date when a pending movement lies
    // inside the protected period.
    m_fechaProtegida = m_periodo->GetFecha(empresa);
    // The updaters are built once and reused by later runs. Rows added to them must follow the
    // order of the lists here: key columns, then the columns checked against what was read, then
    // the columns written.
    if (!m_movimientos) {
        m_movimientos = std::make_unique<TkxBulkUpdater>(
            *m_connection, QStringLiteral("Movimientos"), QStringList{QStringLiteral("Empresa"), QStringLiteral("Numero")},
            QStringList{QStringLiteral("CosteMedio"), QStringLiteral("Stock"), QStringLiteral("Recalcular")});
        // A line is written only as it was read: what its price was worked
        // out from.
        const QStringList comprobar{QStringLiteral("Cantidad"), QStringLiteral("Unidades"), QStringLiteral("PrecioNeto"),
                                    QStringLiteral("UnidadMedida"), QStringLiteral("CantPorUnidadMedida")};
        const QStringList precios{QStringLiteral("Precio"), QStringLiteral("Importe"), QStringLiteral("PrecioNeto")};
        m_lineasDiario = std::make_unique<TkxBulkUpdater>(
            *m_connection, QStringLiteral("DiarioMovProductosLin"),
            QStringList{QStringLiteral("Empresa"), QStringLiteral("CodDiario"), QStringLiteral("Numero"), QStringLiteral("Linea")},
            precios, comprobar);
        m_lineasTraspaso = std::make_unique<TkxBulkUpdater>(
            *m_connection, QStringLiteral("TraspasosProductosLin"),
            QStringList{QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea")}, precios, comprobar);
        m_costesMedios = std::make_unique<TkxBulkUpdater>(
            *m_connection, QStringLiteral("ProductosStocks"),
            QStringList{QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen")},
            QStringList{QStringLiteral("CosteMedio")});
        // A movement is written only with the units and price it was
        // worked out from.
        m_movimientosComprobados = std::make_unique<TkxBulkUpdater>(
            *m_connection, QStringLiteral("Movimientos"), QStringList{QStringLiteral("Empresa"), QStringLiteral("Numero")},
            QStringList{QStringLiteral("CosteMedio"), QStringLiteral("Stock"), QStringLiteral("Recalcular")},
            QStringList{QStringLiteral("Unidades"), QStringLiteral("PrecioNeto")});
    }
    // A rule of an area above stock writes its lines (and may re-price
    // other products) itself: each loop then reads the database again.
    m_enMemoria = Registro().Reglas.isEmpty();
    m_levantada = false;
    m_ciclos.clear();
    // On SQLite a page cache that holds a large company's movements while
    // the run reads them again and again; given back afterwards.
    int cache = 0;
    const bool sqlite = m_connection->Backend() == TkxBackend::SQLite;
    if (sqlite) {
        // The old value is read first and put back exactly as it was. SQLite takes a negative
        // cache_size as KiB and a positive one as pages, so the sign has to be kept too.
        cache = KxPreparedRows(*m_connection, QStringLiteral("PRAGMA cache_size"), {}).value(0).value(0).ToInt();
        m_connection->ExecuteDirect(QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheSqlite));
    }
    const auto devolver = [&] {
        if (sqlite) m_connection->ExecuteDirect(QStringLiteral("PRAGMA cache_size = %1").arg(cache));
    };
    // On PostgreSQL a row another program holds is waited for a short while
    // only: the recalculation gives way (its product is done again) rather
    // than ever be the other half of a deadlock that would reach that
    // program's user.
    const int espera = m_connection->LockTimeout();
    if (m_connection->Backend() == TkxBackend::PostgreSQL) m_connection->SetLockTimeout(100);
    Tarea(QStringLiteral("Recalculando Costes"));
    m_cambios = false;
    try {
        // One turn is an optional full pass followed by pending cycles until none is left. Changes
        // in a turn can alter costs worked out earlier in it, so the loop ends only after a turn
        // that leaves m_cambios false.
        for (;;) {
            ++Bucles;
            ComprobarBucles();
            m_cambiados.clear();
            Tarea(QStringLiteral("Recalculando Costes - Bucle ") + QString::number(Bucles));
            WriteDebugLog(QStringLiteral("Recalculando Pendientes Bucle ") + QString::number(Bucles));
            SetFase(QStringLiteral("Recalculando Costes"));
            if (completo) PasadaCompleta();
            // A cycle can leave new pending movements, such as the entry of a transfer whose exit
            // line was re-priced, so cycles go on until the database holds no pending one.
            while (CicloPendientes()) {
            }
            if (!m_cambios) break;
            WriteDebugLog(QStringLiteral("Recalculando Bucle Todos ") + QString::number(Bucles));
            m_cambios = false;
        }
        SetFase(QStringLiteral("Actualizando Costes en Ventas"));
        Tarea(QString());
        UpdateCostesVentas();
    } catch (...) {
        // Rows and gathered writes of the failed run are dropped, so that a later run of the same
        // object can't send them.
        m_lote.clear();
        m_guardados.clear();
        m_orden.clear();
        m_movsLibres.clear();
        m_movsComprobados.clear();
        m_costesFinales.clear();
        m_connection->SetLockTimeout(espera);
        m_debug.close();
        // A failure while restoring the cache is swallowed here so that the error that ended the
        // run is the one rethrown.
        try {
            devolver();
        } catch (...) {
        }
        throw;
    }
    m_lote.clear();
    m_guardados.clear();
    m_connection->SetLockTimeout(espera);
    m_debug.close();
    devolver();
}

// Opens the transaction at the first write only: a unit that finds nothing to change leaves none
// to commit. Inside a transaction already open it does nothing.
void TqzRecalcularCostes::Escribir()
{
    if (!m_connection->InTransaction()) m_connection->BeginTrans();
}

// Sends the re-priced lines gathered so far, both at the end of a unit's work and before rows that
// depend on them are used. In memory mode EscribirMemoria has already sent them and set the count
// to 0, so the call made after it returns at once.
void TqzRecalcularCostes::EscribirLineas()
{
    if (m_lineasEnLote == 0) return;
    Escribir();
    // The movements worked out so far go first: a re-priced line writes
    // its price into its movements and marks them pending again, and that
    // mark must outlast a cost worked out from the old price (a transfer's
    // entry done before its exit).
    m_movimientos->Flush();
    const int64_t escritas = m_lineasDiario->Flush() + m_lineasTraspaso->Flush();
    // The updaters write a line only if its checked columns still hold what was read. Fewer rows
    // written than gathered therefore means that a line changed or disappeared meanwhile.
    const bool todas = escritas == m_lineasEnLote;
    m_lineasEnLote = 0;
    // A line another program changed since it was read: the product is
    // done again.
    if (!todas) throw EDBRowNotFound(QStringLiteral("Una línea cambió mientras se recalculaba su producto."));
}

// Runs all units of a lot in one transaction and falls back to one transaction per unit after a
// conflict. If unit 7 of 50 meets a locked row, all 50 are rolled back and then done one by one
// with fresh rows. A unit returns an empty text to go on or a stop text to end; what was done
// before the stop is still committed.
QString TqzRecalcularCostes::EnLote(int unidades, const std::function<QString(int unidad, bool releer)>& hacer)
{
    QString alto;
    bool ceder = false;
    EnTransaccion([&](bool releer) {
        ceder = releer;
        alto.clear();
        // On the second attempt releer is true, so this loop does no work and the transaction ends
        // empty; the single units below take over.
        for (int u = 0; !releer && u < unidades && alto.isEmpty(); ++u) alto = hacer(u, false);
    });
    if (!ceder) return alto;
    // What the lot read may be stale: each unit is read again.
    m_releer.clear();
    m_releerBase.clear();
    for (int u = 0; u < unidades; ++u) {
        // The attempt number is ignored here: after a conflict a unit reads its rows afresh on its
        // first try as well.
        EnTransaccion([&](bool) { alto = hacer(u, true); });
        if (!alto.isEmpty()) return alto;
    }
    return QString();
}

// Runs the work, sends everything it queued and commits. After a lock wait, a deadlock or a row
// changed by another program, it rolls back and tries again, up to kIntentosProducto times; any
// other error goes straight to the caller.
void TqzRecalcularCostes::EnTransaccion(const std::function<void(bool releer)>& trabajo)
{
    // A failed attempt is undone in memory as well as in the database. Without these copies a
    // repeated unit would count its movements twice, and a protected period lifted by the failed
    // attempt would stay lifted.
    const qint64 procesados = Procesados, modificados = Modificados;
    const bool cambios = m_cambios, levantada = m_levantada;
    const QDateTime protegida = m_fechaProtegida;
    const QList<QList<int>> ciclos = m_ciclos;
    // Inside a transaction the caller holds, the work simply joins it.
    const bool propia = !m_connection->InTransaction();
    for (int intento = 1;; ++intento) {
        try {
            m_lineasEnLote = 0;
            trabajo(intento > 1);
            // In memory mode this sends lines and movements but leaves the averages of existing
            // rows queued; the flush further down sends those. Without memory mode, EscribirLineas
            // and that flush do all the sending.
            if (m_enMemoria) EscribirMemoria();
            EscribirLineas();
            if (m_movimientos->Pending() > 0 || m_costesMedios->Pending() > 0) {
                Escribir();
                m_movimientos->Flush();
                m_costesMedios->Flush();
            }
            if (propia && m_connection->InTransaction()) m_connection->CommitTrans();
            return;
        } catch (const std::exception& e) {
            // Queued rows belong to the attempt that failed; left in place, they would be written
            // together with those of the next one.
            m_movimientos->Clear();
            m_movimientosComprobados->Clear();
            m_lineasDiario->Clear();
            m_lineasTraspaso->Clear();
            m_costesMedios->Clear();
            m_lineasEnLote = 0;
            m_movsLibres.clear();
            m_movsComprobados.clear();
            m_costesFinales.clear();
            // The rollback comes before the wait, so the rows this program had locked are free for
            // the other one meanwhile.
            if (propia && m_connection->InTransaction()) m_connection->RollbackTrans();
            const QString texto = QString::fromUtf8(e.what());
            // Another program's rows waited for too long, or a line it
            // changed or deleted since it was read.
            const bool espera = dynamic_cast<const EDBConflict*>(&e) != nullptr ||
                                texto.contains(QStringLiteral("lock timeout"), Qt::CaseInsensitive) ||
                                texto.contains(QStringLiteral("deadlock"), Qt::CaseInsensitive) ||
                                dynamic_cast<const EDBRowNotFound*>(&e) != nullptr;
            // In a transaction opened by the caller nothing can be retried here, since only the
            // caller can roll it back.
            if (!propia || !espera || intento >= kIntentosProducto) throw;
            Procesados = procesados;
            Modificados = modificados;
            m_cambios = cambios;
            m_levantada = levantada;
            m_fechaProtegida = protegida;
            m_ciclos = ciclos;
            // The wait grows with each attempt: 20 ms, 40 ms and so on up to 780 ms after the
            // 39th, about 15.6 seconds in all before the 40th failure is passed on.
            QThread::msleep(static_cast<unsigned long>(20 * intento));
        }
    }
}

// Goes over all movements of the company from zero, in lots. In memory mode the products of a lot
// are also settled here, pending cycles included, so the pass normally leaves Execute nothing to
// repeat.
void TqzRecalcularCostes::PasadaCompleta()
{
    QList<TGrupo> grupos;
    int total = 0;
    for (const VariantList& r : KxPreparedRows(*m_connection, kSqlGrupos, {{QStringLiteral("EMPRESA"), Variant(m_empresa)}})) {
        grupos << TGrupo{r.value(0).ToString(), r.value(1).ToString(), r.value(2).ToInt(), QDateTime()};
        total += grupos.last().Filas;
    }
    if (Progreso.Pasos) Progreso.Pasos(total);
    m_acumulados.Reset(QString(), QString());
    // The groups whose keys differ only in case or surrounding blanks go on
    // with one accumulator, in one transaction; a lot ends between keys.
    int i = 0;
    while (i < grupos.size()) {
        int hasta = i, filas = 0;
        QSet<QString> productos;
        // The first key is taken whatever its size, so a group of 30,000 rows simply makes a lot
        // of its own. The limits are tested between keys, and a lot may therefore exceed them by
        // one key.
        while (hasta < grupos.size() && (hasta == i || (filas < kFilasLote && productos.size() < ProductosPorLote))) {
            const QString key = costes::MakeAcumuladosKey(grupos[hasta].Producto, grupos[hasta].Almacen);
            do {
                filas += grupos[hasta].Filas;
                productos.insert(grupos[hasta].Producto);
                ++hasta;
            } while (hasta < grupos.size() && costes::MakeAcumuladosKey(grupos[hasta].Producto, grupos[hasta].Almacen) == key);
        }
        // In memory the lot is read in its transaction (below).
        const int inicio = i;
        if (!m_enMemoria) LeerLote(grupos, i, hasta);
        // The units of the lot: the groups of one key.
        QList<QPair<int, int>> unidades;
        // This loop moves i on to the start of the next lot; inicio keeps the start of this one
        // for the read that runs later, inside the transaction.
        while (i < hasta) {
            const QString key = costes::MakeAcumuladosKey(grupos[i].Producto, grupos[i].Almacen);
            int fin = i + 1;
            while (fin < hasta && costes::MakeAcumuladosKey(grupos[fin].Producto, grupos[fin].Almacen) == key) ++fin;
            unidades << QPair<int, int>{i, fin};
            i = fin;
        }
        if (m_enMemoria) {
            // The products worked together: the key units that share a
            // product (a transfer's two warehouses are among its rows).
            QList<QPair<int, int>> bloques;
            // Units next to each other are joined while the product stays the same: units A/1, A/2
            // and B/1 give the blocks {0, 2} and {2, 3}. A transfer moves cost between warehouses
            // of one product, so these have to settle together.
            for (int u = 0; u < unidades.size();) {
                int v = u + 1;
                while (v < unidades.size() && grupos[unidades[v].first].Producto == grupos[unidades[v - 1].second - 1].Producto) ++v;
                bloques << QPair<int, int>{u, v};
                u = v;
            }
            const QString alto = EnLote(int(bloques.size()), [&](int b, bool releer) {
                if (Progreso.Cancelado && Progreso.Cancelado()) return kRecalculoCancelado;
                QList<QList<TGrupo>> claves;
                QStringList productos;
                for (int u = bloques[b].first; u < bloques[b].second; ++u) {
                    QList<TGrupo> clave;
                    for (int g = unidades[u].first; g < unidades[u].second; ++g) {
                        clave << grupos[g];
                        if (!productos.contains(grupos[g].Producto)) productos << grupos[g].Producto;
                    }
                    claves << clave;
                }
                // The first block reads the rows of the whole lot and the later blocks find theirs
                // in m_lote. On a repeat after a conflict only the block's own products are read
                // again.
                Leer(releer ? productos : QStringList(), b == 0, [&] { LeerLote(grupos, inicio, hasta); });
                return Converger(claves, {});
            });
            // Raised only here, outside the transaction, so that the blocks finished before it
            // stay written.
            if (!alto.isEmpty()) RaiseStop(alto);
            continue;
        }
        const QString alto = EnLote(int(unidades.size()), [&](int u, bool releer) {
            if (Progreso.Cancelado && Progreso.Cancelado()) return kRecalculoCancelado;
            const auto [desde, fin] = unidades[u];
            // One accumulator serves all groups of the key: the average goes on from one spelling
            // to the next and is saved under the first.
            m_acumulados.Reset(grupos[desde].Producto, grupos[desde].Almacen);
            SetFase(QStringLiteral("Recalculando Producto: ") + grupos[desde].Producto + QStringLiteral(" (") +
                    grupos[desde].Almacen + u')');
            for (int g = desde; g < fin; ++g) {
                TFilas filas = FilasDe(grupos[g].Producto, grupos[g].Almacen, releer);
                ProcesarMovimientos(Punteros(filas), 0, true);
            }
            SaveCosteMedio();
            return QString();
        });
        if (!alto.isEmpty()) RaiseStop(alto);
    }
    m_lote.clear();
    m_guardados.clear();
    m_orden.clear();
    m_acumulados.Reset(QString(), QString());
    // Against the database m_cambios keeps what the pass found, and Execute repeats the pass if
    // anything changed.
    if (!m_enMemoria) return;
    Sintetizar(true);
    // What the products' loops changed is settled; only a protected period
    // lifted on the way makes the run go over every movement again.
    m_cambios = m_levantada;
    m_levantada = false;
}

// Does one round over the groups that have pending movements and returns false when there are
// none. It returns true after any round, since the round itself may have marked others.
bool TqzRecalcularCostes::CicloPendientes()
{
    const QList<VariantList> pendientes =
        KxPreparedRows(*m_connection, kSqlPendientes, {{QStringLiteral("EMPRESA"), Variant(m_empresa)}});
    if (pendientes.isEmpty()) return false;
    ++Bucles;
    ComprobarBucles();
    m_cambiados.clear();
    Tarea(QStringLiteral("Recalculando Costes - Bucle ") + QString::number(Bucles));
    WriteDebugLog(QStringLiteral("Recalculando Pendientes Bucle %1. Productos Pendientes: %2").arg(Bucles).arg(pendientes.size()));
    SetFase(QStringLiteral("Recalculando Pendientes"));
    if (Progreso.Pasos) Progreso.Pasos(int(pendientes.size()));
    QList<TGrupo> grupos;
    for (const VariantList& p : pendientes)
        grupos << TGrupo{p.value(0).ToString(), p.value(1).ToString(), 0,
                         p.value(2).IsEmpty() ? QDateTime() : p.value(2).ToDateTime()};
    for (int i = 0; i < grupos.size();) {
        int hasta = i;
        QSet<QString> productos;
        // The lot closes at the first new product beyond the limit, so a product's warehouses stay
        // together. With a limit of 2 and groups A/1, A/2, B/1, B/2, C/1 the lot takes the first
        // four.
        while (hasta < grupos.size() && (productos.size() < ProductosPorLote || productos.contains(grupos[hasta].Producto)))
            productos.insert(grupos[hasta++].Producto);
        if (!m_enMemoria) LeerLote(grupos, i, hasta);
        else {
            // Each product's pending groups, then its cycles in memory.
            QList<QPair<int, int>> bloques;
            for (int b = i; b < hasta;) {
                int e = b + 1;
                while (e < hasta && grupos[e].Producto == grupos[b].Producto) ++e;
                bloques << QPair<int, int>{b, e};
                b = e;
            }
            const QString alto = EnLote(int(bloques.size()), [&](int b, bool releer) {
                if (Progreso.Cancelado && Progreso.Cancelado()) return kRecalculoCancelado;
                Leer(releer ? QStringList{grupos[bloques[b].first].Producto} : QStringList(), b == 0,
                     [&] { LeerLote(grupos, i, hasta); });
                // The empty first argument tells Converger that this is a pending run: it starts
                // from these groups and makes no full pass over the product.
                return Converger({}, grupos.mid(bloques[b].first, bloques[b].second - bloques[b].first));
            });
            if (!alto.isEmpty()) RaiseStop(alto);
            i = hasta;
            continue;
        }
        const int base = i;
        const QString alto = EnLote(hasta - i, [&](int u, bool releer) {
            if (Progreso.Cancelado && Progreso.Cancelado()) return kRecalculoCancelado;
            const TGrupo& grupo = grupos[base + u];
            TFilas todas;
            // Without a warehouse no rows are read; ProcesarPendiente then returns the text that
            // stops the run.
            if (!grupo.Almacen.isEmpty()) todas = FilasDe(grupo.Producto, grupo.Almacen, releer);
            const QString alto = ProcesarPendiente(grupo, todas);
            if (alto.isEmpty() && Progreso.Paso) Progreso.Paso();
            return alto;
        });
        if (!alto.isEmpty()) RaiseStop(alto);
        i = hasta;
    }
    m_lote.clear();
    m_guardados.clear();
    m_orden.clear();
    if (m_enMemoria) Sintetizar(false);
    SetFase(QStringLiteral("Recalculando Pendientes"));
    return true;
}

// Recalculates one group from its first pending movement on, not from the beginning. With
// recalculated movements on days 1 and 2 and pending ones from day 3, the rows from day 2 are
// taken, the stored stock and average of day 2 are the start, and the work begins on day 3.
QString TqzRecalcularCostes::ProcesarPendiente(const TGrupo& grupo, TFilas& todas)
{
    SetFase(QStringLiteral("Recalculando Producto: ") + grupo.Producto + QStringLiteral(" (") + grupo.Almacen + u')');
    if (grupo.Almacen.isEmpty()) {
        Procesando = grupo.Producto + QStringLiteral(" - ") + grupo.Almacen;
        return QStringLiteral("Debe Indicar el Almacen");
    }
    // The average starts again at the last recalculated movement before
    // the first pending one: from its date on.
    QDateTime desde;
    // Finds the latest date, strictly before the first pending one, that has a recalculated
    // movement. If there is none, or the pending movements have no date, desde stays invalid and
    // all rows are taken.
    if (grupo.Primera.isValid())
        for (const TMovimientoRecalculo& m : todas)
            if (m.Recalcular == 0 && m.Fecha.isValid() && m.Fecha < grupo.Primera && (!desde.isValid() || m.Fecha > desde))
                desde = m.Fecha;
    // Pointers into todas, not copies, so that in memory mode the results land in the rows of the
    // lot.
    TPunteros filas;
    for (TMovimientoRecalculo& m : todas)
        if (!desde.isValid() || (m.Fecha.isValid() && m.Fecha >= desde)) filas << &m;
    Procesando = grupo.Producto + QStringLiteral(" - ") + grupo.Almacen;
    m_acumulados.Reset(grupo.Producto, grupo.Almacen);
    // The stored state of the last recalculated movement before the first
    // pending one is where the average starts again.
    int f = 0;
    // Each row skipped overwrites the start values, so the last one before the pending row counts.
    // If the first row is pending, nothing is skipped and the group starts from zero. From there
    // on all rows are worked, recalculated or not, because their stock and average build on the
    // pending one.
    for (; f < filas.size() && filas[f]->Recalcular != 1; ++f) {
        m_acumulados.Stock = filas[f]->Stock;
        m_acumulados.Coste = filas[f]->CosteMedio;
        ++Procesados;
    }
    ProcesarMovimientos(filas, f, false);
    SaveCosteMedio();
    return QString();
}

// Replaces the lot with the rows of the products named by these groups. Whole products are read,
// with their other warehouses too, since a re-priced transfer reaches into those.
void TqzRecalcularCostes::LeerLote(const QList<TGrupo>& grupos, int desde, int hasta)
{
    m_lote.clear();
    m_guardados.clear();
    m_orden.clear();
    m_releer.clear();
    m_releerBase.clear();
    QStringList productos;
    QSet<QString> vistos;
    for (int g = desde; g < hasta; ++g)
        if (!vistos.contains(grupos[g].Producto)) {
            vistos.insert(grupos[g].Producto);
            productos << grupos[g].Producto;
        }
    LeerFilas(productos);
}

// Used in memory mode at the start of each block; it does nothing for later blocks of a lot, whose
// rows are already there.
void TqzRecalcularCostes::Leer(const QStringList& releer, bool primero, const std::function<void()>& lote)
{
    if (releer.isEmpty() && !primero) return;
    // On SQLite the transaction (BEGIN IMMEDIATE) is taken before the
    // read: no other program writes between what the lot read and what it
    // writes. On PostgreSQL the movements' writes are checked instead.
    if (m_connection->Backend() == TkxBackend::SQLite) Escribir();
    if (!releer.isEmpty()) ReleerProductos(releer);
    else lote();
}

// The old rows, averages and order entries go first: LeerFilas adds to what is there, and the
// movements of these products would otherwise be held twice.
void TqzRecalcularCostes::ReleerProductos(const QStringList& productos)
{
    const QSet<QString> quitar(productos.begin(), productos.end());
    for (auto it = m_lote.begin(); it != m_lote.end();) it = quitar.contains(it.key().first) ? m_lote.erase(it) : std::next(it);
    for (auto it = m_guardados.begin(); it != m_guardados.end();)
        it = quitar.contains(it.key().first) ? m_guardados.erase(it) : std::next(it);
    m_orden.removeIf([&](const TClave& g) { return quitar.contains(g.first); });
    LeerFilas(productos);
}

// Reads the movements and the kept averages of the products and files them by product and
// warehouse exactly as spelled in the database.
void TqzRecalcularCostes::LeerFilas(const QStringList& productos)
{
    const TkxDialect& d = m_connection->Dialect();
    const QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                         {QStringLiteral("PRODUCTOS"), Variant(d.TextListValue(productos))}};
    for (TMovimientoRecalculo& m : Filas(kSqlMovimientos.arg(d.InTextList(QStringLiteral("M.Producto"), QStringLiteral(":PRODUCTOS"))), params)) {
        const TClave clave{m.Producto, m.Almacen};
        auto filas = m_lote.find(clave);
        // The first row of a group also records it in m_orden, because the lot can't be relied on
        // to keep the order in which the query gave the groups.
        if (filas == m_lote.end()) {
            m_orden << clave;
            filas = m_lote.insert(clave, TFilas());
        }
        *filas << std::move(m);
    }
    // A missing key means that ProductosStocks has no row; an empty value means a row without an
    // average. SaveCosteMedio updates in the second case and may insert in the first.
    for (const VariantList& r :
         KxPreparedRows(*m_connection, kSqlGuardados.arg(d.InTextList(QStringLiteral("Producto"), QStringLiteral(":PRODUCTOS"))), params))
        m_guardados.insert({r.value(0).ToString(), r.value(1).ToString()}, r.value(2));
}

// Gives a group's rows when working against the database, either from the lot or freshly read.
// They are returned by value, so what the unit does to them stays out of m_lote.
TqzRecalcularCostes::TFilas TqzRecalcularCostes::FilasDe(const QString& producto, const QString& almacen, bool releer)
{
    const QPair<QString, QString> grupo{producto, almacen};
    if (releer || m_releerBase.contains(grupo)) {
        // The lines re-priced so far are written first: the database then
        // writes their prices into their movements.
        EscribirLineas();
        return LeerMovimientos(producto, almacen);
    }
    // A group that received a re-priced transfer: its rows hold the entry
    // as the database will once the line is written, which it is first.
    if (m_releer.contains(grupo)) EscribirLineas();
    return m_lote.value(grupo);
}

TqzRecalcularCostes::TFilas TqzRecalcularCostes::LeerMovimientos(const QString& producto, const QString& almacen)
{
    return Filas(kSqlMovimientos.arg(QStringLiteral("M.Producto = :PRODUCTO AND M.Almacen = :ALMACEN")),
                 {{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                  {QStringLiteral("PRODUCTO"), Variant(producto)},
                  {QStringLiteral("ALMACEN"), Variant(almacen)}});
}

// Runs a movement query and builds its rows by column position, so the order of the SELECT in
// kSqlMovimientos and the numbers below must change together.
TqzRecalcularCostes::TFilas TqzRecalcularCostes::Filas(const QString& sql, const QHash<QString, Variant>& params)
{
    // Read from the statement row by row: a lot is tens of thousands.
    TkxConnection::Prepared& p = m_connection->Prepare(sql);
    // The statement's parameter names are upper-cased to match the keys of params; a name not
    // found there is bound as an empty value.
    for (int i = 0; i < p.Names.size(); ++i) p.Statement->Bind(i, params.value(p.Names.at(i).toUpper()));
    TFilas filas;
    try {
        TkxDbStatement& st = *p.Statement;
        st.Execute();
        while (st.Next()) {
            TMovimientoRecalculo m;
            m.Numero = st.Value(0).ToInt64();
            m.Producto = st.Value(1).ToString();
            m.Almacen = st.Value(2).ToString();
            m.Tipo = st.Value(3).ToInt();
            // The values as read are kept beside the amounts: on PostgreSQL a movement is written
            // only if the database still holds exactly these.
            m.UnidadesLeidas = st.Value(4);
            m.PrecioNetoLeido = st.Value(5);
            m.Unidades = ComoDinero(m.UnidadesLeidas);
            m.PrecioNeto = ComoDinero(m.PrecioNetoLeido);
            m.CosteMedio = ComoDinero(st.Value(6));
            m.Stock = ComoDinero(st.Value(7));
            const Variant recalcular = st.Value(8);
            m.Recalcular = recalcular.IsEmpty() ? 0 : recalcular.ToInt();
            m.Origen = st.Value(9).ToInt();
            m.Documento = st.Value(10).ToString();
            const Variant lin = st.Value(11);
            m.DocumentoLin = lin.IsEmpty() ? 0 : lin.ToInt();
            const Variant fecha = st.Value(12);
            m.Fecha = fecha.IsEmpty() ? QDateTime() : fecha.ToDateTime();
            m.NumeroSerie = st.Value(13).ToString();
            const Variant caducidad = st.Value(14);
            if (!caducidad.IsEmpty()) m.FechaCaducidad = caducidad.ToDateTime();
            // Column 15 tells whether one of the two joins found a line. Without this flag, a line
            // whose price is null could not be told from no line.
            m.TieneLinea = st.Value(15).ToInt() != 0;
            if (m.TieneLinea) {
                m.PrecioNetoLinea = ComoDinero(st.Value(16));
                // Columns 17 to 23 become Linea 0 to 6: unit of measure, factor, units, quantity,
                // net price, origin warehouse and destination warehouse. The last two come from
                // transfers only. These positions are used by number wherever Linea is read.
                for (int c = 17; c < 24; ++c) m.Linea << st.Value(c);
            }
            filas << std::move(m);
        }
    } catch (...) {
        // The statement is the connection's own and will be used again, so it is reset on an error
        // as well as after the last row.
        p.Statement->Reset();
        throw;
    }
    p.Statement->Reset();
    return filas;
}

// The pointers stay good only while filas is neither enlarged nor replaced.
TqzRecalcularCostes::TPunteros TqzRecalcularCostes::Punteros(TFilas& filas)
{
    TPunteros out;
    out.reserve(filas.size());
    for (TMovimientoRecalculo& m : filas) out << &m;
    return out;
}

void TqzRecalcularCostes::ProcesarMovimientos(const TPunteros& filas, int desde, bool conPasos)
{
    for (int i = desde; i < filas.size(); ++i) {
        if (conPasos && Progreso.Paso) Progreso.Paso();
        ProcesarFila(*filas[i]);
    }
}

// Works out one movement: carries the running state forward, then either re-prices its line or
// stores its new average and stock. m_acumulados must already hold the state after the group's
// previous movement.
void TqzRecalcularCostes::ProcesarFila(TMovimientoRecalculo& fila)
{
    ++Procesados;
    Procesando = fila.Producto + QStringLiteral(" - ") + fila.Almacen + QStringLiteral(" (") + QString::number(fila.Numero) + u')';
    // Done before any return below: a protected or unchanged movement still counts towards the
    // stock and average of the ones after it.
    m_acumulados.Add(fila.Origen, fila.Tipo, fila.PrecioNeto, fila.Unidades);
    const Money coste = m_acumulados.Coste;
    // Inside the protected period recalculated movements are left as they are, whatever the new
    // average says.
    if (m_fechaProtegida.isValid() && fila.Fecha.isValid() && fila.Fecha < m_fechaProtegida) {
        if (fila.Recalcular == 0) return;
        // A pending movement inside the period lifts the protection for the rest of the run.
        // m_levantada makes Execute go over everything once more after a full pass in memory,
        // since earlier movements were skipped under the protection.
        m_fechaProtegida = QDateTime();
        m_levantada = true;
    }
    // A re-priced line gives its movement a new price and marks it pending again, so the average
    // just worked out is out of date and is not stored; a later cycle does it.
    if (Reprecio(fila, coste)) {
        MarcarCambio();
        return;
    }
    // The average has the tolerance of SameCoste, the stock must match exactly, and a pending mark
    // is reason enough to write because it has to be cleared.
    if (!SameCoste(coste, fila.CosteMedio) || fila.Stock != m_acumulados.Stock || fila.Recalcular != 0) {
        UpdateMovimiento(fila);
        MarcarCambio();
    }
}

// Notes a change at two levels: m_cambios for the loop in Execute and m_cambiosBloque for the loop
// in Converger, which resets its own at each turn. The names gathered here appear in the message
// of ComprobarBucles.
void TqzRecalcularCostes::MarcarCambio()
{
    m_cambios = true;
    m_cambiosBloque = true;
    ++Modificados;
    m_cambiados.insert(m_acumulados.Producto + QStringLiteral(" (") + m_acumulados.Almacen + u')');
}

// Brings the line behind a movement to the movement's cost and returns whether its price changed.
// Journal lines (origins 0 and 1) and the exits of transfers are handled here, and other origins
// by registered rules. A transfer's entry is not re-priced itself: it takes the price of its
// exit's line.
bool TqzRecalcularCostes::Reprecio(TMovimientoRecalculo& fila, Money coste)
{
    const int lin = fila.DocumentoLin;
    const bool traspaso = fila.Origen == 2 && fila.Tipo == 1;
    if (traspaso || fila.Origen == 0 || fila.Origen == 1) {
        // The line as read with the movement: none, or at its price
        // already, changes nothing.
        if (!fila.TieneLinea) return false;
        // Goods of a batch are valued at the average of that batch's entries, everything else at
        // the running average.
        const Money objetivo = TieneLote(fila) ? GetCosteLote(fila, coste) : coste;
        if (SameCoste(fila.PrecioNetoLinea, objetivo)) return false;
        // Through the line's component where it audits the change or checks
        // the block of its batch; else with the product's other writes.
        const bool componente = (Session().AuditDataChanges && (traspaso ? static_cast<TkxDataComponent*>(m_traspasos) : m_diarios)->Audited) ||
                                (fila.Origen == 0 && !fila.NumeroSerie.trimmed().isEmpty());
        const QString etiqueta = traspaso            ? QStringLiteral("Traspaso")
                                 : fila.Origen == 1 ? QString::fromUtf8("Regularización")
                                 : fila.Tipo == 1   ? QStringLiteral("Salida")
                                                    : QStringLiteral("Entrada");
        // The movement of a transfer's entry takes the line's new price in
        // the database: its warehouse's group is worked out after the line
        // is written, from its rows given the same price.
        const QPair<QString, QString> destino{fila.Producto, fila.Linea.value(6).ToString()};
        if (m_enMemoria) {
            // Through the component the line is written at once; else its
            // change is gathered with the lot's writes. Either way its
            // movements take its price in the lot's rows.
            bool hecho = false;
            if (!componente) hecho = ReglaAEnLote(fila, objetivo, traspaso, etiqueta);
            else {
                Escribir();
                if (traspaso) {
                    if (m_traspasos->SelectByPKForCompany(m_empresa, VarArrayOf({Variant(fila.Documento), Variant(lin)})))
                        hecho = ReglaA(m_traspasos, fila, objetivo, etiqueta,
                                       m_traspasos->FieldByName(QStringLiteral("AlmacenOrigen"))->AsString());
                } else if (m_diarios->SelectByPKForCompany(m_empresa,
                                                           VarArrayOf({Variant(fila.Origen), Variant(fila.Documento), Variant(lin)}))) {
                    hecho = ReglaA(m_diarios, fila, objetivo, etiqueta, fila.Almacen);
                }
                if (hecho) fila.PrecioNetoLinea = m_precioEscrito;
            }
            // Done for both ways of writing, because the rows in memory don't see what the
            // database's trigger does to the movements.
            if (hecho) ReflejarLinea(fila, m_precioEscrito, traspaso);
            return hecho;
        }
        // Marked before it is known whether the price changes. If it does not, the only effect is
        // that FilasDe sends the gathered lines somewhat earlier.
        if (traspaso) m_releer.insert(destino);
        // When the entry is not among the lot's rows there is nothing to correct in memory, so its
        // group is marked to be read from the database.
        const auto anotar = [&](bool hecho) {
            if (hecho && traspaso && !AnotarEntrada(destino, fila, m_precioEscrito)) m_releerBase.insert(destino);
            return hecho;
        };
        if (!componente) return anotar(ReglaAEnLote(fila, objetivo, traspaso, etiqueta));
        Escribir();
        // As EscribirLineas: what was worked out goes before the line.
        m_movimientos->Flush();
        if (traspaso) {
            if (!m_traspasos->SelectByPKForCompany(m_empresa, VarArrayOf({Variant(fila.Documento), Variant(lin)}))) return false;
            return anotar(ReglaA(m_traspasos, fila, objetivo, etiqueta,
                                 m_traspasos->FieldByName(QStringLiteral("AlmacenOrigen"))->AsString()));
        }
        if (!m_diarios->SelectByPKForCompany(m_empresa, VarArrayOf({Variant(fila.Origen), Variant(fila.Documento), Variant(lin)})))
            return false;
        return ReglaA(m_diarios, fila, objetivo, etiqueta, fila.Almacen);
    }
    // The entry of a transfer: its price is the exit's affair, and no rule is asked for.
    if (fila.Origen == 2) return false;
    const auto regla = Registro().Reglas.constFind({fila.Origen, fila.Tipo});
    if (regla == Registro().Reglas.constEnd()) return false;
    // The rule writes for itself, so the transaction has to be open first for its changes to be
    // rolled back with the unit's.
    Escribir();
    return (*regla)(*m_connection, m_empresa, fila, TieneLote(fila) ? GetCosteLote(fila, coste) : coste);
}

// Re-prices a line through its data component, which must already be on that line. It compares
// with the price in the component's record, not with the one read with the movement, and returns
// true only if the line was written.
bool TqzRecalcularCostes::ReglaA(TkxDataComponent* linea, const TMovimientoRecalculo& fila, Money objetivo,
                                 const QString& etiqueta, const QString& almacenLog)
{
    const Money anterior = linea->FieldByName(QStringLiteral("PrecioNeto"))->AsCurrency();
    if (SameCoste(anterior, objetivo)) return false;
    Money nuevo;
    linea->Edit();
    try {
        linea->FieldByName(QStringLiteral("Precio"))
            ->SetAsCurrency(CalcPrecioLinea(linea->FieldByName(QStringLiteral("UnidadMedida"))->AsString(),
                                            linea->FieldByName(QStringLiteral("CantPorUnidadMedida"))->AsCurrency(), objetivo,
                                            linea->FieldByName(QStringLiteral("Unidades"))->AsCurrency()));
        // The cast in the else branch relies on the callers passing one of just two components:
        // the transfer's lines or the journal's.
        if (auto* t = dynamic_cast<TdcTraspasosProductosLin*>(linea)) t->CalcImporte();
        else static_cast<TdcDiarioMovProductosLin*>(linea)->CalcImporte();
        nuevo = linea->FieldByName(QStringLiteral("PrecioNeto"))->AsCurrency();
        // The new net price comes out of CalcImporte and may round back to the old one. Then
        // nothing is written and no change is reported, or the loops would go on for a line that
        // can't get closer.
        if (nuevo == anterior) {
            linea->Cancel();
            return false;
        }
        // A line whose write fails leaves no edit behind (the product's
        // transaction may be tried again).
        linea->Post();
    } catch (...) {
        linea->Cancel();
        throw;
    }
    LogCambioLinea(etiqueta, fila, almacenLog, nuevo, anterior);
    // Holds the net price as written, which may differ from the target by rounding. Callers use it
    // only after a true result.
    m_precioEscrito = nuevo;
    return true;
}

// Gives a transfer's entry, in the lot's rows, the price of its re-priced line and the pending
// mark, as the database will have them. Returns false if the destination's rows or the entry
// itself are not in the lot.
bool TqzRecalcularCostes::AnotarEntrada(const QPair<QString, QString>& destino, const TMovimientoRecalculo& fila, Money precio)
{
    const auto filas = m_lote.find(destino);
    if (filas == m_lote.end()) return false;
    for (TMovimientoRecalculo& m : *filas)
        if (m.Origen == 2 && m.Tipo == 0 && m.Documento == fila.Documento && m.DocumentoLin == fila.DocumentoLin) {
            m.PrecioNeto = precio;
            m.Recalcular = 1;
            return true;
        }
    return false;
}

// Re-prices a line without its component, from the columns read with the movement. In memory mode
// the result stays in the row, where later loops may replace it; otherwise the write is queued at
// once.
bool TqzRecalcularCostes::ReglaAEnLote(TMovimientoRecalculo& fila, Money objetivo, bool traspaso,
                                       const QString& etiqueta)
{
    const VariantList& l = fila.Linea;
    const QString unidadMedida = l.value(0).ToString();
    const Money factor = ComoDinero(l.value(1)), unidades = ComoDinero(l.value(2)), cantidad = ComoDinero(l.value(3));
    const Money anterior = fila.PrecioNetoLinea;
    const Money precio = CalcPrecioLinea(unidadMedida, factor, objetivo, unidades);
    const TImporteLinea nuevo = CalcImporteLinea(cantidad, unidades, precio, unidadMedida, factor, anterior);
    // As in ReglaA, a price that rounds back to the old one is no change.
    if (nuevo.PrecioNeto == anterior) return false;
    if (m_enMemoria) {
        // Written once, as the product's loops leave it, checked against
        // the line as read.
        fila.PrecioNetoLinea = nuevo.PrecioNeto;
        fila.PrecioLinea = precio;
        fila.ImporteLinea = nuevo.Importe;
        fila.LineaCambiada = true;
        LogCambioLinea(etiqueta, fila, traspaso ? l.value(5).ToString() : fila.Almacen, nuevo.PrecioNeto, anterior);
        m_precioEscrito = nuevo.PrecioNeto;
        return true;
    }
    // The values follow the updater's columns: the key, which for a journal line includes its
    // origin, then quantity, units, net price, unit and factor as read, then the three new prices.
    VariantList cambio{Variant(m_empresa)};
    if (!traspaso) cambio << Variant(fila.Origen);
    cambio << Variant(fila.Documento) << Variant(fila.DocumentoLin) << l.value(3) << l.value(2) << l.value(4) << l.value(0)
           << l.value(1) << Variant(precio) << Variant(nuevo.Importe) << Variant(nuevo.PrecioNeto);
    Escribir();
    (traspaso ? m_lineasTraspaso : m_lineasDiario)->Add(cambio);
    // EscribirLineas compares this count with the rows really written, so it must grow by one for
    // each line added.
    ++m_lineasEnLote;
    LogCambioLinea(etiqueta, fila, traspaso ? l.value(5).ToString() : fila.Almacen, nuevo.PrecioNeto, anterior);
    m_precioEscrito = nuevo.PrecioNeto;
    return true;
}

// The average price of a batch's entries in the current product and warehouse, weighted by units:
// 10 at 2.00 and 30 at 3.00 give 110.00 / 40 = 2.75. The sum is kept whole in 128 bits and rounded
// once, halves upwards.
Money TqzRecalcularCostes::GetCosteLote(const TMovimientoRecalculo& fila, Money porDefecto)
{
    Money unidades;
    __int128 importe = 0;
    // In memory mode the lot's rows are used because prices changed by earlier loops are not in
    // the database yet. Otherwise the end iterator sends the work to the query below.
    const auto lote = m_enMemoria ? m_lote.constFind({m_acumulados.Producto, m_acumulados.Almacen}) : m_lote.constEnd();
    if (lote != m_lote.constEnd()) {
        // The batch's entries among the lot's rows, at their prices there.
        for (const TMovimientoRecalculo& m : *lote)
            if (m.Tipo == 0 && m.NumeroSerie == fila.NumeroSerie && m.FechaCaducidad.isValid() &&
                m.FechaCaducidad == fila.FechaCaducidad) {
                unidades += m.Unidades;
                importe += static_cast<__int128>(m.Unidades.Units()) * m.PrecioNeto.Units();
            }
    } else
    for (const VariantList& r : KxPreparedRows(*m_connection, kSqlLote,
                                               {{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                                {QStringLiteral("PRODUCTO"), Variant(m_acumulados.Producto)},
                                                {QStringLiteral("ALMACEN"), Variant(m_acumulados.Almacen)},
                                                {QStringLiteral("NUMERO_SERIE"), Variant(fila.NumeroSerie)},
                                                {QStringLiteral("FECHA_CADUCIDAD"), Variant(fila.FechaCaducidad)}})) {
        const Money u = ComoDinero(r.value(0));
        unidades += u;
        importe += static_cast<__int128>(u.Units()) * ComoDinero(r.value(1)).Units();
    }
    // Without positive units there is no average and nothing to divide by, so the caller's cost is
    // used.
    if (!(unidades > Money())) return porDefecto;
    const __int128 absoluto = importe < 0 ? -importe : importe;
    return Money::FromUnits(static_cast<int64_t>((absoluto * 2 / unidades.Units() + 1) / 2));
}

// Stores the running average and stock in a movement and clears its pending mark. In memory mode
// only the row changes: Recalcular 0 keeps Converger from picking it up again, and Escribir tells
// Recoger to write it.
void TqzRecalcularCostes::UpdateMovimiento(TMovimientoRecalculo& fila)
{
    if (m_enMemoria) {
        fila.CosteMedio = m_acumulados.Coste;
        fila.Stock = m_acumulados.Stock;
        fila.Recalcular = 0;
        fila.Escribir = true;
        return;
    }
    // TqzUpdateMovimiento: CosteMedio, Stock and Recalcular 0 by company
    // and number, sent with the lot's others, before any re-priced line
    // (EscribirLineas): a movement whose line is re-priced after it was
    // worked out is marked pending again by the database.
    Escribir();
    m_movimientos->Add({Variant(m_empresa), Variant(static_cast<long long>(fila.Numero)), Variant(m_acumulados.Coste.ToDouble()),
                        Variant(m_acumulados.Stock), Variant(0)});
}

// Keeps the group's final average in ProductosStocks. It has to be called after the group's last
// movement, while m_acumulados still holds its state.
void TqzRecalcularCostes::SaveCosteMedio()
{
    if (m_acumulados.Key.isEmpty()) return;
    // A group that ends with no stock keeps an average of 0, although its movements keep the costs
    // worked out for them.
    const Money coste = m_acumulados.Stock.IsZero() ? Money() : m_acumulados.Coste;
    if (m_enMemoria) {
        // Each loop over the product replaces the value of the one before, so only the settled
        // average is written.
        m_costesFinales.insert({m_acumulados.Producto, m_acumulados.Almacen}, coste);
        return;
    }
    // An average kept as it is now is not written again.
    const auto guardado = m_guardados.constFind({m_acumulados.Producto, m_acumulados.Almacen});
    if (guardado != m_guardados.constEnd() && !guardado->IsEmpty() && guardado->ToDouble() == coste.ToDouble()) return;
    Escribir();
    // A row read with the lot is written with the lot's others.
    if (guardado != m_guardados.constEnd()) {
        m_costesMedios->Add({Variant(m_empresa), Variant(m_acumulados.Producto), Variant(m_acumulados.Almacen), Variant(coste.ToDouble())});
        return;
    }
    const QHash<QString, Variant> params{{QStringLiteral("COSTE_MEDIO"), Variant(coste.ToDouble())},
                                         {QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                         {QStringLiteral("PRODUCTO"), Variant(m_acumulados.Producto)},
                                         {QStringLiteral("ALMACEN"), Variant(m_acumulados.Almacen)}};
    // The lot held no row for this group, yet another program may have added one since, so the
    // update is tried before the insert.
    if (KxPreparedExecute(*m_connection, kSqlUpdateCosteMedio, params) == 0)
        KxPreparedExecute(*m_connection, kSqlInsertCosteMedio, params);
}

// Repeats a block's work on the rows in memory until it settles. A full run gives claves and makes
// a pass over them in each loop; a pending run gives primeros and makes only cycles. Returns a
// stop text, or an empty one once the results are handed to Recoger.
QString TqzRecalcularCostes::Converger(const QList<QList<TGrupo>>& claves, const QList<TGrupo>& primeros)
{
    QSet<QString> productos;
    for (const QList<TGrupo>& clave : claves)
        for (const TGrupo& g : clave) productos.insert(g.Producto);
    for (const TGrupo& g : primeros) productos.insert(g.Producto);
    // The products' groups in the order the database gives them.
    QList<TClave> grupos;
    // All groups of the products are followed, not just those passed in, since a re-priced
    // transfer can leave a movement pending in another warehouse.
    for (const TClave& g : m_orden)
        if (productos.contains(g.first)) grupos << g;
    const bool completo = !claves.isEmpty();
    TFilas vacias;
    // Returns the lot's own rows by reference, so each loop starts from what the one before left.
    // A group without rows gets the shared empty list.
    const auto filasDe = [&](const TGrupo& g) -> TFilas& {
        const auto it = m_lote.find({g.Producto, g.Almacen});
        return it == m_lote.end() ? vacias : *it;
    };
    QList<QList<int>> ciclos;
    // The loops and cycles beyond those the run counts itself: the first
    // loop of a full run, the first cycle of a pending one.
    int extra = 0;
    for (int bucle = 0;; ++bucle) {
        m_cambiosBloque = false;
        ciclos << QList<int>();
        if (completo) {
            if (bucle > 0) ComprobarBucles(++extra);
            for (const QList<TGrupo>& clave : claves) {
                m_acumulados.Reset(clave.first().Producto, clave.first().Almacen);
                SetFase(QStringLiteral("Recalculando Producto: ") + clave.first().Producto + QStringLiteral(" (") +
                        clave.first().Almacen + u')');
                // Progress steps for the movements as read, once.
                for (const TGrupo& g : clave) ProcesarMovimientos(Punteros(filasDe(g)), 0, bucle == 0);
                SaveCosteMedio();
            }
        }
        for (int ciclo = 0;; ++ciclo) {
            // The first cycle of a pending run takes the groups CicloPendientes read, which the
            // run has already counted. Later cycles look for pending movements in the rows and
            // count as extra loops.
            const bool leidos = !completo && bucle == 0 && ciclo == 0;
            QList<TGrupo> pendientes;
            if (leidos) pendientes = primeros;
            else
                for (const TClave& g : grupos) {
                    bool pendiente = false;
                    QDateTime primera;
                    for (const TMovimientoRecalculo& m : m_lote.value(g))
                        if (m.Recalcular == 1) {
                            pendiente = true;
                            if (m.Fecha.isValid() && (!primera.isValid() || m.Fecha < primera)) primera = m.Fecha;
                        }
                    if (pendiente) pendientes << TGrupo{g.first, g.second, 0, primera};
                }
            if (pendientes.isEmpty()) break;
            if (!leidos) {
                ComprobarBucles(++extra);
                m_cambiados.clear();
            }
            ciclos.last() << int(pendientes.size());
            for (const TGrupo& g : pendientes) {
                const QString alto = ProcesarPendiente(g, filasDe(g));
                if (!alto.isEmpty()) return alto;
                if (leidos && Progreso.Paso) Progreso.Paso();
            }
        }
        // A pending run's next loop has only pending cycles: none are left.
        if (!m_cambiosBloque || !completo) break;
    }
    // Blocks settle one after another, but the counts are joined as if they had run side by side.
    // Blocks with {{2}, {}} and {{3, 1}} give {{5, 1}, {}}: loop by loop and cycle by cycle, the
    // groups are added up.
    for (int b = 0; b < ciclos.size(); ++b) {
        if (m_ciclos.size() <= b) m_ciclos << QList<int>();
        for (int c = 0; c < ciclos[b].size(); ++c) {
            if (m_ciclos[b].size() <= c) m_ciclos[b] << 0;
            m_ciclos[b][c] += ciclos[b][c];
        }
    }
    // Reached only once the block is settled, so prices of the loops in between are not written.
    Recoger(grupos);
    return QString();
}

// Keeps the rows in step with the database after a line is re-priced: the movement itself and, for
// a transfer, its entry in the destination warehouse.
void TqzRecalcularCostes::ReflejarLinea(TMovimientoRecalculo& fila, Money precioNeto, bool traspaso)
{
    // As the line's trigger does: the movements of the line take its net
    // price and wait for the recalculation.
    const auto tomar = [&](TMovimientoRecalculo& m) {
        m.PrecioNeto = precioNeto;
        m.Recalcular = 1;
        // The movement's price is now the one the line's write will put there, no longer the one
        // read. Recoger therefore leaves out the check against the read price, which would fail.
        m.PrecioDeLinea = true;
    };
    tomar(fila);
    if (!traspaso) return;
    const auto destino = m_lote.find({fila.Producto, fila.Linea.value(6).ToString()});
    if (destino == m_lote.end()) return;
    for (TMovimientoRecalculo& m : *destino)
        if (m.Origen == 2 && m.Tipo == 0 && m.Documento == fila.Documento && m.DocumentoLin == fila.DocumentoLin) tomar(m);
}

// Turns the marks left on the settled rows into writes. Lines go to their updaters and movements
// to two lists that EscribirMemoria sends; each mark is cleared so that a row is gathered once.
void TqzRecalcularCostes::Recoger(const QList<TClave>& grupos)
{
    for (const TClave& g : grupos) {
        const auto filas = m_lote.find(g);
        if (filas == m_lote.end()) continue;
        for (TMovimientoRecalculo& m : *filas) {
            if (m.LineaCambiada) {
                m.LineaCambiada = false;
                const VariantList& l = m.Linea;
                // A line brought back to the price it had needs no write.
                if (m.PrecioNetoLinea != ComoDinero(l.value(4))) {
                    // Origin 2 is enough to tell a transfer here, because LineaCambiada is set
                    // only on transfer exits and journal movements.
                    const bool traspaso = m.Origen == 2;
                    VariantList cambio{Variant(m_empresa)};
                    if (!traspaso) cambio << Variant(m.Origen);
                    cambio << Variant(m.Documento) << Variant(m.DocumentoLin) << l.value(3) << l.value(2) << l.value(4) << l.value(0)
                           << l.value(1) << Variant(m.PrecioLinea) << Variant(m.ImporteLinea) << Variant(m.PrecioNetoLinea);
                    (traspaso ? m_lineasTraspaso : m_lineasDiario)->Add(cambio);
                    ++m_lineasEnLote;
                }
            }
            if (!m.Escribir) continue;
            m.Escribir = false;
            VariantList fila{Variant(m_empresa), Variant(static_cast<long long>(m.Numero))};
            // Read and written in one transaction on SQLite, checked on
            // PostgreSQL (exact there).
            const bool comprobar = !m.PrecioDeLinea && m_connection->Backend() != TkxBackend::SQLite;
            // Checked rows carry the units and price as read between the key and the new values,
            // where that updater expects them.
            if (comprobar) fila << m.UnidadesLeidas << m.PrecioNetoLeido;
            fila << Variant(m.CosteMedio.ToDouble()) << Variant(m.Stock) << Variant(0);
            (comprobar ? m_movsComprobados : m_movsLibres) << fila;
        }
    }
}

// Sends what Recoger gathered: lines, then movements, then averages. It works inside
// EnTransaccion, which rolls everything back if a count does not match.
void TqzRecalcularCostes::EscribirMemoria()
{
    // The lines first: their triggers write their prices into their
    // movements and mark them pending, which the movements' own writes
    // then clear.
    if (m_lineasEnLote > 0) {
        Escribir();
        const int64_t escritas = m_lineasDiario->Flush() + m_lineasTraspaso->Flush();
        const bool todas = escritas == m_lineasEnLote;
        m_lineasEnLote = 0;
        if (!todas) throw EDBRowNotFound(QStringLiteral("Una línea cambió mientras se recalculaba su producto."));
    }
    if (!m_movsLibres.isEmpty() || !m_movsComprobados.isEmpty()) {
        Escribir();
        // Counted before the lists are emptied; checked and unchecked movements are compared with
        // the rows written as one total.
        const qint64 esperados = m_movsLibres.size() + m_movsComprobados.size();
        for (const VariantList& f : std::as_const(m_movsLibres)) m_movimientos->Add(f);
        for (const VariantList& f : std::as_const(m_movsComprobados)) m_movimientosComprobados->Add(f);
        m_movsLibres.clear();
        m_movsComprobados.clear();
        // A movement another program changed or deleted since it was read:
        // the product is done again.
        if (m_movimientos->Flush() + m_movimientosComprobados->Flush() != esperados)
            throw EDBRowNotFound(QStringLiteral("Un movimiento cambió mientras se recalculaba su producto."));
    }
    // The same choice as in SaveCosteMedio: an unchanged average is skipped, a row read with the
    // lot is queued, and any other is updated or inserted at once.
    for (auto it = m_costesFinales.constBegin(); it != m_costesFinales.constEnd(); ++it) {
        const Money coste = it.value();
        const auto guardado = m_guardados.constFind(it.key());
        if (guardado != m_guardados.constEnd() && !guardado->IsEmpty() && guardado->ToDouble() == coste.ToDouble()) continue;
        Escribir();
        if (guardado != m_guardados.constEnd()) {
            m_costesMedios->Add({Variant(m_empresa), Variant(it.key().first), Variant(it.key().second), Variant(coste.ToDouble())});
            continue;
        }
        const QHash<QString, Variant> params{{QStringLiteral("COSTE_MEDIO"), Variant(coste.ToDouble())},
                                             {QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                             {QStringLiteral("PRODUCTO"), Variant(it.key().first)},
                                             {QStringLiteral("ALMACEN"), Variant(it.key().second)}};
        if (KxPreparedExecute(*m_connection, kSqlUpdateCosteMedio, params) == 0)
            KxPreparedExecute(*m_connection, kSqlInsertCosteMedio, params);
    }
    m_costesFinales.clear();
}

// Adds the loops done in memory to Bucles and to the log, as if the run had made them one by one.
// After a full pass with Bucles at 1, {{5, 1}, {}} adds two cycles and a second loop, which makes
// 4. After a pending round the first cycle is left out, since CicloPendientes counted it.
void TqzRecalcularCostes::Sintetizar(bool completo)
{
    const auto ciclo = [&](int pendientes) {
        ++Bucles;
        Tarea(QStringLiteral("Recalculando Costes - Bucle ") + QString::number(Bucles));
        WriteDebugLog(QStringLiteral("Recalculando Pendientes Bucle %1. Productos Pendientes: %2").arg(Bucles).arg(pendientes));
    };
    if (completo) {
        for (int b = 0; b < m_ciclos.size(); ++b) {
            if (b > 0) {
                WriteDebugLog(QStringLiteral("Recalculando Bucle Todos ") + QString::number(Bucles));
                ++Bucles;
                Tarea(QStringLiteral("Recalculando Costes - Bucle ") + QString::number(Bucles));
                WriteDebugLog(QStringLiteral("Recalculando Pendientes Bucle ") + QString::number(Bucles));
            }
            for (int n : std::as_const(m_ciclos[b])) ciclo(n);
        }
    } else {
        // The first cycle was the run's own.
        for (int c = 1; c < m_ciclos.value(0).size(); ++c) ciclo(m_ciclos[0][c]);
    }
    m_ciclos.clear();
}

// Runs the registered closing steps once the costs have settled, each in its own transaction. A
// step that fails ends the run, while the steps completed before it and the recalculated costs
// remain.
void TqzRecalcularCostes::UpdateCostesVentas()
{
    for (auto it = Registro().Cierres.constBegin(); it != Registro().Cierres.constEnd(); ++it) {
        RunInTransaction(*m_connection, [&] { it.value()(*m_connection, m_empresa, [this](const QString& t) { Tarea(t); }); });
    }
}

// Writes one line of fields separated by semicolons for each price change, with costs to four
// decimals. It is called when the change is made, so a line re-priced in several loops appears
// several times, and an attempt that is later rolled back leaves its entries in the log.
void TqzRecalcularCostes::LogCambioLinea(const QString& etiqueta, const TMovimientoRecalculo& fila, const QString& almacen,
                                         Money nuevo, Money anterior)
{
    QString texto = QStringLiteral("%1;%2;%3;%4;%5;%6;%7; Coste Nuevo=;%8; Coste Anterior=;%9")
                        .arg(etiqueta, fila.Documento, QString::number(fila.DocumentoLin), fila.Producto, almacen,
                             fila.NumeroSerie,
                             fila.FechaCaducidad.isValid() ? fila.FechaCaducidad.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                             Texto(nuevo), Texto(anterior));
    if (nuevo == anterior) texto += QStringLiteral(";Error porque son iguales");
    WriteDebugLog(texto);
}

} // namespace stock
