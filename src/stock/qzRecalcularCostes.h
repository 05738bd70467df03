// The stock cost recalculation of one company (TqzRecalcularCostes): the
// moving-average cost and the running stock of every movement, product by
// product and warehouse by warehouse in date order (Fecha, Tipo, Origen,
// Numero), written into its CosteMedio and Stock with Recalcular 0; the
// last average of each product and warehouse into ProductosStocks
// (CosteMedio, 0 when the final stock is 0); the journal and transfer lines
// whose price follows the average re-priced (their movements come again
// pending from the database, so the work runs in loops until one writes
// nothing); at the end the closing statements of the areas above stock
// (the costs of the sales delivery-note lines and invoices) run.
//
// A run of every movement (Completo) or only from the pending ones on: each
// pending product and warehouse starts at the last recalculated movement
// before its first pending one. The movements are read a lot of products at
// a time and each lot is written in one transaction of its own (a lot that
// has to give way to another program is done again product by product), so
// a run that stops half way leaves whole products done and the rest still
// pending; the loops stop after MaxBucles
// with an error naming what still changes.
//
// A product's movements are read once: its loops run on them in memory,
// as the database would hold them after each write (a re-priced line's
// movements take its price and come back pending; a transfer's entry is
// among the same product's rows), and only what the last loop leaves is
// written, the lines before their movements. A loop's count and the rows
// it reads and writes are counted as if each loop had read the database
// again. A movement another program changed since it was read makes the
// product be done again. Only when an area above stock has registered a
// re-pricing rule (its lines may re-price other products) does each loop
// read the database again. Movements dated before the
// company's protected stock date are counted but not written, unless one
// of them is pending: that lifts the protection for the rest of the run.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TkxBulkUpdater;
class TkxConnection;
class TkxDataComponent;

namespace stock {

class TdcDiarioMovProductosLin;
class TdcTraspasosProductosLin;
class TqzPeriodoProtegidoAlmacen2;

namespace costes {

// "Producto<TAB>Almacen", both upper case and trimmed.
QString MakeAcumuladosKey(const QString& producto, const QString& almacen);

// The weighted average of an entry: with stock before it above 0 and after
// it above 0, (Stock x Coste + Unidades x Precio) / (Stock + Unidades)
// rounded half away from zero to four decimals; otherwise the entry's
// price.
Money CosteMedioPonderado(Money stock, Money coste, Money unidades, Money precio);

// The running average and stock of one product in one warehouse.
struct TAcumulados {
    QString Key;
    QString Producto;
    QString Almacen;
    Money Stock;
    Money Coste;
    qint64 Count = 0;

    void Reset(const QString& producto, const QString& almacen);
    // One movement: an exit lowers the stock; an entry first takes the
    // weighted average (a regularisation entry of negative units, Origen 1,
    // keeps the cost) and then adds its units.
    void Add(int origen, int tipo, Money precio, Money unidades);
};

} // namespace costes

// The price of a journal or transfer line for a unit cost: 0 without
// units; the cost times CantPorUnidadMedida for a line in a unit of
// measure with that factor; else the cost.
Money CalcPrecioLinea(const QString& unidadMedida, Money cantPorUnidadMedida, Money coste, Money unidades);

// What the recalculation shows while it runs; any hook may be empty.
// Cancelado is asked between products: true stops the run with
// kRecalculoCancelado, whatever is done staying done.
struct TProgresoRecalculo {
    std::function<void(const QString&)> Tarea;
    std::function<void(const QString&)> Fase;
    std::function<void(int)> Pasos;
    std::function<void()> Paso;
    std::function<bool()> Cancelado;
};

extern const QString kRecalculoCancelado;

// The name under which stock registers with the administration's
// recalculations the rebuild of the kept stock totals from the movements
// ("Recalcular Stocks"): one transaction, plain statements.
extern const QString kRecalcularStocks;

// One movement as the recalculation reads it.
struct TMovimientoRecalculo {
    qint64 Numero = 0;
    QString Producto;
    QString Almacen;
    int Tipo = 0;
    Money Unidades;
    Money PrecioNeto;
    Money CosteMedio;
    Money Stock;
    int Recalcular = 0;
    int Origen = 0;
    QString Documento;
    int DocumentoLin = 0;
    QDateTime Fecha;
    QString NumeroSerie;
    QDateTime FechaCaducidad;
    // The journal or transfer line the movement re-prices (a journal's, or
    // a transfer exit's), read with it: whether there is one, its
    // PrecioNeto, and its UnidadMedida, CantPorUnidadMedida, Unidades,
    // Cantidad, PrecioNeto, AlmacenOrigen and AlmacenDestino as they stand.
    bool TieneLinea = false;
    Money PrecioNetoLinea;
    VariantList Linea;
    // The run's own: Unidades and PrecioNeto as read (the write's check),
    // whether the row is to be written, whether its price is now that of a
    // line the run re-prices, and of the line it carries whether the run
    // changed it and to what Precio and Importe.
    Variant UnidadesLeidas, PrecioNetoLeido;
    bool Escribir = false;
    bool PrecioDeLinea = false;
    bool LineaCambiada = false;
    Money PrecioLinea, ImporteLinea;
};

// A re-pricing rule of an area above stock for the movements of one origin
// and kind (production consumptions and outputs): given the movement and
// the cost it should carry, it re-prices its document line and answers
// whether it changed it.
using TReprecioMovimiento =
    std::function<bool(TkxConnection& connection, int empresa, const TMovimientoRecalculo& movimiento, Money coste)>;
void RegisterReprecioMovimiento(int origen, int tipo, TReprecioMovimiento regla);

// A closing statement of an area above stock, run after the loops (the
// costs of the sales delivery-note lines and invoices): it shows its task
// and returns the rows it wrote.
using TCierreRecalculoCostes =
    std::function<qint64(TkxConnection& connection, int empresa, const std::function<void(const QString&)>& tarea)>;
// Registers (or replaces) the closing statement of a name; an empty one
// removes it. They run in the order of their names.
void RegisterCierreRecalculoCostes(const QString& nombre, TCierreRecalculoCostes cierre);

class TqzRecalcularCostes : public QObject {
public:
    // Without a connection it opens its own to the program's database.
    explicit TqzRecalcularCostes(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzRecalcularCostes() override;

    // Runs the recalculation of the company: every movement (completo) or
    // from the pending ones on. Raises database and file errors, and the
    // stop of a run that does not settle or is cancelled; Fase and
    // Procesando then tell where it stopped.
    void Execute(int empresa, bool completo);

    // Costs within 0.01 of each other, signs compared.
    static bool SameCoste(Money a, Money b);

    int Bucles = 0;
    qint64 Procesados = 0;
    qint64 Modificados = 0;
    QString Fase;
    QString Procesando;
    // The loops a run may take before it stops.
    int MaxBucles = 50;
    // The products read together and written in one transaction (with at
    // most about 20,000 movements): a run that stops half way leaves whole
    // lots done and the rest still pending.
    int ProductosPorLote = 400;
    TProgresoRecalculo Progreso;

    // The detailed log of the last run, "Debug Recalculo.Log" in the user's
    // data folder unless set.
    QString DebugLogPath;
    static QString DefaultDebugLogPath();

    TkxConnection& Connection() const { return *m_connection; }

private:
    struct TGrupo {
        QString Producto;
        QString Almacen;
        int Filas = 0;
        QDateTime Primera; // of a pending group: its first pending movement
    };
    using TFilas = QList<TMovimientoRecalculo>;
    using TPunteros = QList<TMovimientoRecalculo*>;
    using TClave = QPair<QString, QString>;
    void SetFase(const QString& fase = QString());
    void Tarea(const QString& texto);
    void WriteDebugLog(const QString& texto);
    // `extra`: the loops a product ran in memory beyond those counted.
    void ComprobarBucles(int extra = 0);
    // One product and warehouse in one transaction (begun at its first
    // write: a product that writes nothing takes none; on SQLite, with the
    // loops in memory, before its lot is read), tried again, its
    // movements read anew, when it had to give way to another program's
    // locks.
    void EnTransaccion(const std::function<void(bool releer)>& trabajo);
    // The `unidades` units of a lot (`hacer` does one and answers the text
    // that stops the run there, empty to go on) in one transaction; when it
    // has to give way to another program, each unit again in a transaction
    // of its own, read anew. Answers the stop text: what was done before it
    // is committed.
    QString EnLote(int unidades, const std::function<QString(int unidad, bool releer)>& hacer);
    void Escribir();
    // Sends the re-priced lines gathered; a line another program changed
    // since it was read makes the work be done again.
    void EscribirLineas();
    void PasadaCompleta();
    bool CicloPendientes();
    // The movements of the products of `grupos` (with their ProductosStocks
    // averages) read together, by product and warehouse.
    void LeerLote(const QList<TGrupo>& grupos, int desde, int hasta);
    // A group's movements: as read with its lot, or again when they may
    // have changed since.
    TFilas FilasDe(const QString& producto, const QString& almacen, bool releer);
    TFilas LeerMovimientos(const QString& producto, const QString& almacen);
    TFilas Filas(const QString& sql, const QHash<QString, Variant>& params);
    static TPunteros Punteros(TFilas& filas);
    void ProcesarMovimientos(const TPunteros& filas, int desde, bool conPasos);
    void ProcesarFila(TMovimientoRecalculo& fila);
    // A pending product and warehouse from the last recalculated movement
    // before its first pending one; answers the text that stops the run.
    QString ProcesarPendiente(const TGrupo& grupo, TFilas& todas);
    bool Reprecio(TMovimientoRecalculo& fila, Money coste);
    // The loops of one product (or of the products whose keys run into
    // each other) on the lot's rows: a full pass of each key's groups in
    // `claves` (none: a pending run, whose first cycle does `primeros`),
    // then the pending cycles, again until a loop changes nothing; then
    // what it leaves gathered to be written. Answers the stop text.
    QString Converger(const QList<QList<TGrupo>>& claves, const QList<TGrupo>& primeros);
    // The lot's rows read for a product's work: `lote` for the first
    // product of the lot, else the products `releer` again (none: what
    // was read stands).
    void Leer(const QStringList& releer, bool primero, const std::function<void()>& lote);
    // The movements of `productos` read again into the lot.
    void ReleerProductos(const QStringList& productos);
    void LeerFilas(const QStringList& productos);
    // The price a re-priced line gives its movements, in the lot's rows.
    void ReflejarLinea(TMovimientoRecalculo& fila, Money precioNeto, bool traspaso);
    // The writes a product's loops left, gathered for the lot's transaction.
    void Recoger(const QList<TClave>& grupos);
    // The lot's writes: its lines, then their movements and the averages.
    void EscribirMemoria();
    // The loops and cycles a product took beyond those the run counted.
    void Sintetizar(bool completo);
    bool ReglaA(TkxDataComponent* linea, const TMovimientoRecalculo& fila, Money objetivo, const QString& etiqueta,
                const QString& almacenLog);
    // Rule A on the line as read, its change sent with the product's other
    // writes.
    bool ReglaAEnLote(TMovimientoRecalculo& fila, Money objetivo, bool traspaso, const QString& etiqueta);
    // The entry of the transfer line of the exit `fila`, among the lot's
    // rows of `destino`, given the line's new net price and marked pending
    // as the database now holds it; false when it is not there.
    bool AnotarEntrada(const QPair<QString, QString>& destino, const TMovimientoRecalculo& fila, Money precio);
    Money GetCosteLote(const TMovimientoRecalculo& fila, Money porDefecto);
    void UpdateMovimiento(TMovimientoRecalculo& fila);
    void SaveCosteMedio();
    void MarcarCambio();
    void UpdateCostesVentas();
    void LogCambioLinea(const QString& etiqueta, const TMovimientoRecalculo& fila, const QString& almacen, Money nuevo,
                        Money anterior);

    TkxConnection* m_connection;
    costes::TAcumulados m_acumulados;
    TdcTraspasosProductosLin* m_traspasos;
    TdcDiarioMovProductosLin* m_diarios;
    TqzPeriodoProtegidoAlmacen2* m_periodo;
    int m_empresa = 0;
    bool m_cambios = false;
    QDateTime m_fechaProtegida;
    QFile m_debug;
    // What changed in the current loop, "Producto (Almacen)".
    QSet<QString> m_cambiados;
    // The movement writes of the product in hand, sent together.
    std::unique_ptr<TkxBulkUpdater> m_movimientos;
    // The journal and transfer lines re-priced, and how many they are.
    std::unique_ptr<TkxBulkUpdater> m_lineasDiario, m_lineasTraspaso;
    int m_lineasEnLote = 0;
    // The lot read: movements by product and warehouse, the averages kept
    // in ProductosStocks (absent: no row), and the products and warehouses
    // that received a transfer whose line was re-priced since: the line is
    // written before their movements are worked out (the database writes
    // its price into the entry's movement in place), and the entry of the
    // lot's rows takes the same price and mark; where it is not among them,
    // they are read anew (m_releerBase).
    QHash<QPair<QString, QString>, TFilas> m_lote;
    QHash<QPair<QString, QString>, Variant> m_guardados;
    // The kept averages written, by key (those of rows that exist).
    std::unique_ptr<TkxBulkUpdater> m_costesMedios;
    QSet<QPair<QString, QString>> m_releer, m_releerBase;
    // The net price the last re-priced line was given.
    Money m_precioEscrito;
    // The loops run in memory (no re-pricing rule registered), whether a
    // product's loops changed anything, whether the protected period was
    // lifted by them, the lot's groups in the order read, and the pending
    // groups of each cycle of each loop summed over the products.
    bool m_enMemoria = false;
    bool m_cambiosBloque = false;
    bool m_levantada = false;
    QList<TClave> m_orden;
    QList<QList<int>> m_ciclos;
    // The lot's gathered writes: movements priced by a re-priced line
    // (their line is checked), others checked against what was read; the
    // kept averages by product and warehouse.
    QList<VariantList> m_movsLibres, m_movsComprobados;
    QHash<TClave, Money> m_costesFinales;
    std::unique_ptr<TkxBulkUpdater> m_movimientosComprobados;
};

} // namespace stock
