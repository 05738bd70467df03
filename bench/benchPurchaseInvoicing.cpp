/*
 * Builds the database that the purchase-invoicing cases run on, makes invoices from its notes and
 * measures the run. Base hands a case its database, filled by Rellenar on first use, and sets the
 * session again at each call. A case can then give MedirConLecturas a run that calls Facturar,
 * with Restaurar beside it to bring the tables back to their first state. Every quantity, date and
 * price is computed from the note and line numbers, with no random source, so two fills hold the
 * same data. The registrars kept in Registradores are run later, once for each backend.
 */
#include "benchPurchaseInvoicing.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchases/puFacturarCompras.h"

#include <QDateTime>

#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <thread>

namespace benchfc {

// The full size comes first and the smoke size second. Both pairs give ten notes a supplier
// (10,000 / 1,000 and 50 / 5); keep the ratio whole, or the groups of AlbaranesPorProveedor become
// uneven.
const int kAlbaranes = BenchSize(10000, 50);
const int kProveedores = BenchSize(1000, 5);
const QString kAlbaranAlInstante = QStringLiteral("AS00001");

namespace {

const QString kNombre = QStringLiteral("purchaseinvoicing");

// The list lives inside the function so that it is made on the first call. A registrar constructed
// as a global of another file may run before the globals of this one, and still finds a list to
// add to.
std::vector<std::function<void(TkxBackend)>>& Registradores()
{
    static std::vector<std::function<void(TkxBackend)>> r;
    return r;
}

QDateTime Dia(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// The supplier of note i, and what a supplier's notes carry.
int ProveedorDe(int i) { return (i - 1) % kProveedores + 1; }
// Suppliers 5, 10, 15 and so on. Rellenar asks this for the supplier and again for each of its
// notes, so both carry the same withholding type, or null.
bool ConRetencion(int proveedor) { return proveedor % 5 == 0; }
// Supplier 1 gets P2, supplier 2 gets P3 and supplier 3 gets P1. The codes must be among those
// Rellenar inserts into FormasPago.
QString FormaPagoDe(int proveedor) { return QStringLiteral("P%1").arg(proveedor % 3 + 1); }

// The note of 200 lines, the first note's header and lines repeated.
void AlbaranAlInstante(TkxConnection& c)
{
    // Header and lines are copied inside the database from the note Albaran(1), which must already
    // be written. TipoIRPF is not among the copied columns; supplier 1 has no withholding, so the
    // source holds null there as well.
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Serie, Fecha, Estado, Conforme, ComProveedor, "
                                       "FrarProveedor, ComNombre, NIF, TipoNIF, FormaPago, GrupoContable, RegimenIVA, MonedaDecimales) "
                                       "SELECT Empresa, '%1', Serie, Fecha, Estado, Conforme, ComProveedor, FrarProveedor, ComNombre, NIF, "
                                       "TipoNIF, FormaPago, GrupoContable, RegimenIVA, MonedaDecimales FROM AlbaranesComprasCab "
                                       "WHERE Empresa = 1 AND Numero = '%2'")
                            .arg(kAlbaranAlInstante, Albaran(1)));
        // 200 / 5 gives 40 passes over the five source lines. Each pass shifts the line numbers by
        // 100,000, more than the highest source number of 50,000, so none repeats: pass 0 writes
        // 10000 to 50000, pass 1 writes 110000 to 150000, and the last ends at 3950000.
        for (int v = 0; v < kLineasAlInstante / kLineasAlbaran; ++v)
            c.ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Descripcion, TipoIVA, IVA, RE, "
                                           "Cantidad, CantAFacturar, PrecioCompra, Importe, GrupoContable) SELECT Empresa, '%1', "
                                           "Linea + %3, Descripcion, TipoIVA, IVA, RE, Cantidad, CantAFacturar, PrecioCompra, Importe, "
                                           "GrupoContable FROM AlbaranesComprasLin WHERE Empresa = 1 AND Numero = '%2'")
                                .arg(kAlbaranAlInstante, Albaran(1))
                                .arg(v * 100000));
    });
}

// Fills an empty database in the order the data depends on: tables, master rows, suppliers, note
// headers, note lines, then the long note copied from the first one, and the statistics last.
// BaseDeCaso receives it as a callback, so it takes everything it needs from db.
void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    const auto inicio = std::chrono::steady_clock::now();
    SetUpBenchSession(db);
    CreateTables(c, DeclaredTables());
    const Variant uno(1);
    // One transaction holds all the master rows and the notes, so a failure leaves none of them
    // half written and the engine commits once instead of once per statement.
    RunInTransaction(c, [&] {
        const auto sql = [&](const QString& s) { c.ExecuteDirect(s); };
        sql(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE, RetencionIRPF) VALUES (1, 'G21', 21, 0, 1), "
                           "(1, 'G10', 10, 0, 1), (1, 'G04', 4, 0, 1)"));
        sql(QStringLiteral("INSERT INTO TiposIRPF (Empresa, Codigo, PorcIRPF, CalculoIRPF, Grupo) VALUES (1, 'R15', 15, 0, 1)"));
        sql(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion, NumeroPlazos, PrimerPlazo, RestoPlazos, TipoEfecto) "
                           "VALUES (1, 'P1', 'Un plazo', 1, 30, 0, 'Recibo'), (1, 'P2', 'Dos plazos', 2, 30, 30, 'Recibo'), "
                           "(1, 'P3', 'Tres plazos', 3, 30, 30, 'Recibo')"));
        sql(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo, Descripcion) VALUES (1, 'NAC', 'Nacional')"));
        // The codes GP1 to GP3 must match the k + 1 used for the lines below. A single arg call
        // fills every %1 of the statement, both in the group code and at the end of the two
        // accounts.
        for (int g = 1; g <= 3; ++g) {
            sql(QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo, Descripcion) VALUES (1, 'GP%1', 'Grupo %1')").arg(g));
            sql(QStringLiteral("INSERT INTO GruposContablesCtas (Empresa, GrupoContableNegocio, GrupoContableProducto, CtaVentas, "
                               "CtaCompras) VALUES (1, 'NAC', 'GP%1', '7000000%1', '6000000%1')")
                    .arg(g));
        }
        // The counter starts at FC000000, the value Restaurar writes back; change both together.
        // Its start date goes through the dialect because the two engines write date literals
        // differently, and it lies before every note and invoice date.
        sql(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 6, 1, %1, 'FC000000')")
                .arg(c.Dialect().DateTimeLiteral(Dia(QDate(2026, 1, 1)))));
        TkxBulkInserter proveedores(c, QStringLiteral("Proveedores"),
                                    {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"),
                                     QStringLiteral("NombreFiscal"), QStringLiteral("NIF"), QStringLiteral("TipoNIF"),
                                     QStringLiteral("CuentaContable"), QStringLiteral("FormaPago"), QStringLiteral("TipoIRPF"),
                                     QStringLiteral("GrupoContable"), QStringLiteral("DirFiscal1"), QStringLiteral("Poblacion")});
        // The tax number and the ledger account are the supplier number padded with zeros:
        // supplier 7 gets B00000007 and 40000007. The notes below build the tax number in the same
        // way, so header and supplier agree.
        for (int p = 1; p <= kProveedores; ++p)
            proveedores.Add({uno, Variant(p), Variant(QStringLiteral("Proveedor %1").arg(p)), Variant(QStringLiteral("Proveedor %1 SL").arg(p)),
                             Variant(QStringLiteral("B%1").arg(p, 8, 10, QLatin1Char('0'))), Variant(1),
                             Variant(QStringLiteral("4%1").arg(p, 7, 10, QLatin1Char('0'))), Variant(FormaPagoDe(p)),
                             ConRetencion(p) ? Variant(QStringLiteral("R15")) : Variant(), Variant(QStringLiteral("NAC")),
                             Variant(QStringLiteral("Calle %1").arg(p)), Variant(QStringLiteral("Soria"))});
        // The suppliers are written out before the inserter of the headers that name them is made.
        proveedores.Flush();
        TkxBulkInserter cab(c, QStringLiteral("AlbaranesComprasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Serie"), QStringLiteral("Fecha"),
                             QStringLiteral("Estado"), QStringLiteral("Conforme"), QStringLiteral("ComProveedor"),
                             QStringLiteral("FrarProveedor"), QStringLiteral("ComNombre"), QStringLiteral("NIF"), QStringLiteral("TipoNIF"),
                             QStringLiteral("FormaPago"), QStringLiteral("TipoIRPF"), QStringLiteral("GrupoContable"),
                             QStringLiteral("RegimenIVA"), QStringLiteral("MonedaDecimales"), QStringLiteral("FechaActualizado"),
                             QStringLiteral("Operador")});
        TkxBulkInserter lin(c, QStringLiteral("AlbaranesComprasLin"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Descripcion"),
                             QStringLiteral("TipoIVA"), QStringLiteral("IVA"), QStringLiteral("RE"), QStringLiteral("Cantidad"),
                             QStringLiteral("CantAFacturar"), QStringLiteral("PrecioCompra"), QStringLiteral("Importe"),
                             QStringLiteral("GrupoContable")});
        // The headers are written before their lines (one inserter at a
        // time on the connection).
        std::vector<VariantList> lineas;
        // The two arrays run in parallel and share the index k, which also picks the product
        // group. Rate, type name and group therefore stay in step: G21 goes with 21 and GP1, G04
        // with 4 and GP3.
        static const char* tipos[] = {"G21", "G10", "G04"};
        static const int porcentajes[] = {21, 10, 4};
        for (int i = 1; i <= kAlbaranes; ++i) {
            const int p = ProveedorDe(i);
            // Spreads the notes evenly over the 30 days of April. The product comes before the
            // integer division: note 1 gives day 1, and note 10,000 gives 1 + 299970 / 10000 = 30,
            // so the date stays valid and no note is later than the invoice date.
            const QDate fecha(2026, 4, 1 + (i - 1) * 30 / kAlbaranes);
            cab.Add({uno, Variant(Albaran(i)), uno, Variant(Dia(fecha)), Variant(0), uno, Variant(p), Variant(p),
                     Variant(QStringLiteral("Proveedor %1").arg(p)), Variant(QStringLiteral("B%1").arg(p, 8, 10, QLatin1Char('0'))), uno,
                     Variant(FormaPagoDe(p)), ConRetencion(p) ? Variant(QStringLiteral("R15")) : Variant(), Variant(QStringLiteral("NAC")),
                     Variant(0), Variant(2), Variant(Dia(fecha)), Variant(3)});
            for (int l = 1; l <= kLineasAlbaran; ++l) {
                const int k = (i + l) % 3;
                const Money cantidad = Money::FromInt(1 + (i + l) % 4);
                const Money precio = Money::FromInt(10 + (i * 7 + l) % 90) + *Money::FromSqlText(QStringLiteral("0.25"));
                // The quantity is stored twice, as received and as still to invoice, so the whole
                // line is open for invoicing. The rows wait in memory, 50,000 at full size, until
                // the headers are out.
                lineas.push_back({uno, Variant(Albaran(i)), Variant(l * 10000), Variant(QStringLiteral("Material %1").arg(l)),
                         Variant(QString::fromLatin1(tipos[k])), Variant(Money::FromInt(porcentajes[k])), Variant(Money()),
                         Variant(cantidad), Variant(cantidad), Variant(precio), Variant(cantidad * precio),
                         Variant(QStringLiteral("GP%1").arg(k + 1))});
            }
        }
        cab.Flush();
        for (const VariantList& l : lineas) lin.Add(l);
        lin.Flush();
    });
    // Runs after the commit above, in a transaction of its own, and before the statistics are
    // taken so that they count its 200 lines too.
    AlbaranAlInstante(c);
    AnalyzeBenchTables(c, true);
    std::fprintf(stderr, "purchase invoicing input (%s): %d notes of %d suppliers in %.1f s\n", NombreMotor(db.params.Backend).c_str(),
                 kAlbaranes, kProveedores, std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
}

} // namespace

// Five digits keep the text order of the codes equal to their number order up to 99,999 notes.
// AlbaranAlInstante and the lists below rely on this function for the same spelling.
QString Albaran(int i) { return QStringLiteral("AC%1").arg(i, 5, 10, QLatin1Char('0')); }

// Built on the first call and kept until the program ends, so the reference stays valid and later
// calls cost nothing inside a measured run.
const QStringList& Albaranes()
{
    static const QStringList a = [] {
        QStringList l;
        for (int i = 1; i <= kAlbaranes; ++i) l << Albaran(i);
        return l;
    }();
    return a;
}

const QList<QStringList>& AlbaranesPorProveedor()
{
    static const QList<QStringList> g = [] {
        QList<QStringList> grupos(kProveedores);
        // Supplier numbers start at 1 and the groups at 0. At full size group 0 holds AC00001,
        // AC01001 and so on up to AC09001, in ascending order. The long note is in neither list.
        for (int i = 1; i <= kAlbaranes; ++i) grupos[ProveedorDe(i) - 1] << Albaran(i);
        return grupos;
    }();
    return g;
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kNombre, &Rellenar);
    // Rellenar runs on first use alone, so the session is set here for the later cases too. A null
    // database means the case is skipped, and the session is then left alone.
    if (db) Sesion(*db);
    return db;
}

QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

void Sesion(TBenchDatabase& db)
{
    SetUpBenchSession(db);
    Session().UserCanDelete = true;
    Session().UserRestrictedAreaAccess = true;
    masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    // These values must agree with the data filled in: two decimals as in the notes'
    // MonedaDecimales, and NAC as the business group that has accounts. The list of days is
    // emptied so that nothing set earlier in this shared record reaches a run.
    r.Decimales = 2;
    r.GrupoContableNego = QStringLiteral("NAC");
    r.RegimenCriterioIVACaja = false;
    r.DiasPago.clear();
}

void Restaurar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    RunInTransaction(c, [&] {
        // The rows that belong to an invoice are deleted before FacturasCompras, the order a
        // foreign key to it would require. The update of the headers has no condition, so it frees
        // the long note as well.
        for (const char* sql : {"DELETE FROM Efectos", "DELETE FROM FacturasComprasAlba", "DELETE FROM FacturasComprasIVA",
                                "DELETE FROM FacturasCompras", "UPDATE AlbaranesComprasCab SET Estado = 0, NumFactura = NULL",
                                "UPDATE Contadores SET UltimoUsado = 'FC000000', FechaUltUsado = NULL WHERE Codigo = 6"})
            c.ExecuteDirect(QString::fromLatin1(sql));
    });
    // Both commands stand outside the transaction: PostgreSQL refuses VACUUM inside one, and
    // SQLite cannot checkpoint while one is writing. They clear the log or the dead rows left by
    // the deletes and the full update, which would otherwise pile up from one iteration to the
    // next.
    if (db.params.Backend == TkxBackend::SQLite) c.ExecuteDirect(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    else c.ExecuteDirect(QStringLiteral("VACUUM ANALYZE AlbaranesComprasCab, FacturasCompras, FacturasComprasIVA, FacturasComprasAlba, Efectos"));
}

QStringList Facturar(TkxConnection& c, const QList<QStringList>& grupos)
{
    purchases::TpuFacturar pu(nullptr, &c);
    // The run must not stop to show its incidences; a failed one puts them in the exception below.
    pu.ShowIncidencesAtEnd = false;
    pu.FechaFactura = kFechaFactura;
    pu.FechaRegistro = kFechaRegistro;
    pu.FraProveedor = QStringLiteral("F-ABRIL");
    // The unit is told all the notes of the run at the start, as one flat list, while OnNextItem
    // hands them over group by group.
    for (const QStringList& grupo : grupos) pu.AlbaranesDelProceso << grupo;
    qsizetype siguiente = 0;
    // Each call loads the next group or reports the end. With no groups the first call already
    // says done. The counter is captured by reference, so it keeps its place between calls.
    pu.OnNextItem = [&](TkxProcessUnit*, bool& done) {
        done = siguiente >= grupos.size();
        if (!done) pu.Albaranes = grupos.at(siguiente++);
    };
    QStringList facturas;
    // Collects one number per progress report, so the result matches the groups only while the
    // unit reports once for each invoice, with NumFactura already set.
    pu.OnProgress = [&](TkxProcessUnit*) { facturas << pu.NumFactura; };
    if (!pu.Execute(false)) {
        QString texto;
        // At most 20 incidences go into the message, enough to see the cause without thousands of
        // lines when every group fails.
        for (int i = 0; i < pu.Incidences().Count() && i < 20; ++i) texto += pu.Incidences().GetItem(i).Text + u'\n';
        throw std::runtime_error(("the invoicing run was rolled back:\n" + texto).toStdString());
    }
    return facturas;
}

namespace {

// Sequential scans and the rows they read, by table, as the statistics
// collector has them (the connection's own counts flushed first), and for
// KX_BENCH_SCANS the index scans and the rows written.
struct TLectura {
    int64_t Scans = 0, Filas = 0, Indices = 0, Escritas = 0;
    // Comparing two maps of readings uses this, and MedirConLecturas needs it to tell when the
    // counts have stopped moving.
    bool operator==(const TLectura&) const = default;
};
std::map<QString, TLectura> Lecturas(TkxConnection& c)
{
    // PostgreSQL holds back a session's counts for a while. This asks for them to be sent when the
    // statement ends and the session is idle, so it must be a statement of its own before the
    // query, outside an open transaction.
    c.ExecuteDirect(QStringLiteral("SELECT pg_stat_force_next_flush()"));
    std::map<QString, TLectura> l;
    // idx_scan is null for a table without indexes, hence the COALESCE. The schema condition
    // leaves out the tables of other schemas in the same database.
    for (const VariantList& f : KxPreparedRows(c, QStringLiteral("SELECT relname, seq_scan, seq_tup_read, COALESCE(idx_scan, 0), "
                                                                 "n_tup_ins + n_tup_upd + n_tup_del FROM pg_stat_user_tables "
                                                                 "WHERE schemaname = current_schema()"),
                                               {}))
        l[f.at(0).ToString()] = {f.at(1).ToInt64(), f.at(2).ToInt64(), f.at(3).ToInt64(), f.at(4).ToInt64()};
    return l;
}

} // namespace

void MedirConLecturas(benchmark::State& state, TBenchDatabase& db, const std::string& caso, const std::function<void()>& antes,
                      const std::function<void()>& run, const std::function<void()>& despues)
{
    if (db.params.Backend != TkxBackend::PostgreSQL) return Medir(state, caso, antes, run, despues);
    // Shared by the two callbacks below: the one before the run fills it and the one after
    // subtracts it. Each iteration overwrites it.
    std::map<QString, TLectura> inicio;
    Medir(state, caso,
          [&] {
              // The preparation comes first, so the scans it makes are already in the starting
              // figures and do not count as the run's.
              if (antes) antes();
              inicio = Lecturas(*db.conn);
          },
          run,
          [&] {
              // The run's own connections are closed: their backends flush
              // their counts on the way out, read once they stay put.
              std::map<QString, TLectura> final = Lecturas(*db.conn);
              // Waits until two readings in a row are equal, with at least two pauses (600 ms)
              // even if the first pair agrees, since a backend may still be closing. After 20
              // pauses, 6 seconds, the last reading is taken as it is.
              for (int i = 0; i < 20; ++i) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(300));
                  std::map<QString, TLectura> otra = Lecturas(*db.conn);
                  const bool quieta = otra == final;
                  final = std::move(otra);
                  if (quieta && i > 0) break;
              }
              int64_t scans = 0, filas = 0;
              // Any value that is not empty turns the detail on, 0 included.
              const bool detalle = !qEnvironmentVariableIsEmpty("KX_BENCH_SCANS");
              for (const auto& [tabla, fin] : final) {
                  // A table missing from the first reading counts from zero.
                  const TLectura desde = inicio.count(tabla) ? inicio.at(tabla) : TLectura{};
                  const int64_t s = fin.Scans - desde.Scans, f = fin.Filas - desde.Filas;
                  const int64_t ix = fin.Indices - desde.Indices, w = fin.Escritas - desde.Escritas;
                  scans += s;
                  filas += f;
                  if (detalle && (s > 0 || ix > 0 || w > 0))
                      std::fprintf(stderr, "%s: %s %lld sequential scans reading %lld rows, %lld index scans, %lld rows written\n",
                                   caso.c_str(), qPrintable(tabla), static_cast<long long>(s), static_cast<long long>(f),
                                   static_cast<long long>(ix), static_cast<long long>(w));
              }
              // Assigned, not added, so a later iteration replaces the figures of the one before.
              state.counters["seq_scans"] = double(scans);
              state.counters["seq_rows"] = double(filas);
              // Comes after the last reading, so that the cleanup's own scans stay out of the
              // counters.
              if (despues) despues();
          });
}

TCasosFacturacionCompras::TCasosFacturacionCompras(std::function<void(TkxBackend)> registrar)
{
    // Only stores the function. No case is registered until RegistrarTodos runs, when the backend
    // is known.
    Registradores().push_back(std::move(registrar));
}

void TCasosFacturacionCompras::RegistrarTodos(TkxBackend backend)
{
    // A registrar must not construct another one while it runs: adding to the vector could move
    // its elements under this loop.
    for (const auto& r : Registradores()) r(backend);
}

} // namespace benchfc
