// Invoicing a month of delivery notes, on SQLite and PostgreSQL. The input,
// built before any clock: 10,000 approved notes of 1,000 customers, five
// lines each at 21, 10 and 4 % (the invoice fixture's notes only: a quarter
// of the customers in regime 1 "Con Recargo", a fifth of the notes with a
// withholding type, payment methods of one, two and three bills, half of
// the customers on a recurrent direct-debit mandate). Every iteration
// starts from the same rows: the tables a run writes are put back from
// copies taken before the clock (outside it).
// - Invoice/<backend>/10000: the invoicing wizard's run, one invoice per
//   note, in one transaction (TpuFacturar, one step per note), in turn with
//   its baseline Bulk: the rows Invoice writes (invoice headers, VAT and
//   commission rows, note links, bills), read before the clock from an
//   invoiced copy and written through TkxBulkInserter, with set-based
//   updates of the notes, the mandates' uses and the counter, in one
//   transaction.
// - InvoiceGrouped/<backend>/10000: the same notes, ten per customer, one
//   invoice per customer and payment method (the wizard's key).
// - InvoicePost/<backend>/10000: Invoice with each invoice posted as it is
//   made ("AutoContabilizarFacturasVentas"), in turn with InvoiceThenPost:
//   the invoicing without posting followed by the batch posting of its
//   invoices (TpuAsiento::AsentarFacturas with the diagnosis); after each
//   side the kept balance sums must equal the lines. The time of the first
//   and of the last thousand invoices of the posting run is reported.
// - Undo/<backend>/1000: the last 1,000 invoices of an Invoice run reversed,
//   last first, in one run (TpuRetrocesoFacturacion; the invoicing before
//   the clock), in turn with the invoicing of the 10,000 notes, whose time
//   per invoice the undo's is compared with.
// - OnTheSpot/<backend>/200: one note of 200 lines invoiced as the note's
//   "Facturar" does (TpuFacturar, one step), until the run commits.
// - InvoicePDF/<backend>/200: that invoice written as PDF with its report
//   (TqrFacturasVentas), the invoice made before the clock.
// Each case reports "invoices/s"; the ratios of the targets are printed at
// the end. KX_INVOICING_ITERATIONS sets the iterations of each case (3).
#include "accounting/accountingSchema.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "sales/dmFacturasVentas.h"
#include "sales/puFacturar.h"
#include "sales/qzAsientoVentas.h"
#include "sales/puRetrocesoFacturacion.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/salesSchema.h"
#include "sales/ui/qrFacturasVentas.h"
#include "sales/ui/salesUiLibrary.h"
#include "framework/reports/kxReportsSchema.h"
#include "support/kxSalesInvoicesFixture.h"
#include "support/kxTestTrace.h"

#include "kxBenchSmoke.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace {

const int kAlbaranes = BenchSize(10000, 100);
const int kClientes = BenchSize(1000, 10);
const int kRetroceso = BenchSize(1000, 10);
constexpr int kLineasAlInstante = 200;
const QString kAlbaranAlInstante = QStringLiteral("G0000001");
const QString kNombre = QStringLiteral("invoicing");
const QDate kFechaFacturas(2026, 3, 31);

// The tables an invoicing run writes (and posting), put back before each
// iteration; the notes' lines are put back after their notes, in case
// deleting a note takes its lines with it.
const QStringList kTablasEscritas = {
    QStringLiteral("FacturasVentas"),     QStringLiteral("FacturasVentasAlba"), QStringLiteral("FacturasVentasIVA"),
    QStringLiteral("FacturasVentasComi"), QStringLiteral("Efectos"),            QStringLiteral("ClientesCtaPago"),
    QStringLiteral("AlbaranesVentasCab"), QStringLiteral("AlbaranesVentasLin"), QStringLiteral("Contadores"),         QStringLiteral("ZEVAsientosCab"),
    QStringLiteral("ZEVAsientosLin"),     QStringLiteral("ZEVFacturasCab"),     QStringLiteral("ZEVFacturasIVA"),
    QStringLiteral("ZEVCuentas"),         QStringLiteral("ZEVEjercicios"),
};
// The tables whose rows a run adds: the baseline inserts them.
const QStringList kTablasNuevas = {
    QStringLiteral("FacturasVentas"), QStringLiteral("FacturasVentasAlba"), QStringLiteral("FacturasVentasIVA"),
    QStringLiteral("FacturasVentasComi"), QStringLiteral("Efectos"),
};

void PrepararSesion()
{
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 1;
    Session().CurrentUserGroup = QStringLiteral("ADMIN");
    Session().UserLoggedIn = true;
    Session().UserCanDelete = true;
    // The month's invoices are dated its last day, not today: the
    // restricted-area permission allows it.
    Session().UserRestrictedAreaAccess = true;
    Session().AuditDataChanges = false;
    masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    r.ContableSubcuentasLong = 8;
    r.ContableNivelesPC = 5;
    r.Decimales = 2;
}

TSalesInvoicesOptions Opciones()
{
    TSalesInvoicesOptions o;
    o.Facturas = kAlbaranes;
    o.Clientes = kClientes;
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    o.SoloAlbaranes = true;
    o.RecargoCada = 4;
    o.RetencionCada = 5;
    o.TresEfectosCada = 3;
    o.DosEfectosCada = 2;
    o.MandatoCada = 2;
    return o;
}

const QList<TkxTableDecl>& Declaradas()
{
    static const QList<TkxTableDecl> todas = [] {
        QList<TkxTableDecl> t;
        for (const QList<TkxTableDecl>& l : std::initializer_list<QList<TkxTableDecl>>{
                 masters::MastersTables(), accounting::AccountingTables(), sales::SalesTables(), portfolio::PortfolioTables()})
            t << l;
        return t;
    }();
    return todas;
}

QString Columnas(const QString& tabla) { return ColumnasEscritas(Declaradas(), tabla); }

void Restaurar(TBenchDatabase& db)
{
    RestaurarTablas(db, Declaradas(), kTablasEscritas, QStringLiteral("kxb0_"),
                    {QStringLiteral("kxbulk_alb"), QStringLiteral("kxbulk_cta")});
    if (db.params.Backend != TkxBackend::PostgreSQL) return;
    // The tables the month starts without (no invoice, bill or entry yet)
    // keep the statistics of a month of invoices, taken once by the filling
    // (an established company's server has those of its earlier months):
    // the statistics of an empty table would have the server pick its
    // plans as for a few rows. The others are analysed as they are.
    for (const QString& t : kTablasEscritas)
        if (Contar(*db.conn, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)) > 0)
            db.conn->ExecuteDirect(QStringLiteral("VACUUM ANALYZE %1").arg(t));
}

// What the baseline writes, read from an invoiced copy.
struct TBulk {
    std::map<QString, TFilas> Nuevas;
    TFilas Albaranes, Cuentas;
    VariantList Contador; // UltimoUsado, FechaUltUsado of the invoices' counter
};

struct TEstado {
    TBulk Bulk;
    QStringList Albaranes;       // in date order
    QList<QStringList> Grupos;   // the notes of each customer
    QStringList Facturas;        // of an Invoice run, in number order
};
std::map<int, TEstado>& Estados()
{
    static std::map<int, TEstado> e;
    return e;
}

// One run of TpuFacturar over the groups; the invoices made. `miles`, when
// given, gets the seconds each thousand invoices took, in order.
QStringList Facturar(TkxConnection& c, const QList<QStringList>& grupos, bool contabilizar,
                     std::vector<double>* miles = nullptr)
{
    sales::TpuFacturar pu(nullptr, &c);
    pu.ShowIncidencesAtEnd = false;
    pu.FechaFactura = kFechaFacturas;
    pu.AutoContabilizar = contabilizar;
    for (const QStringList& grupo : grupos) pu.AlbaranesDelProceso << grupo;
    qsizetype siguiente = 0;
    pu.OnNextItem = [&](TkxProcessUnit*, bool& done) {
        done = siguiente >= grupos.size();
        if (!done) pu.Albaranes = grupos.at(siguiente++);
    };
    QStringList facturas;
    auto marca = std::chrono::steady_clock::now();
    pu.OnProgress = [&](TkxProcessUnit*) {
        facturas << pu.NumFactura;
        if (miles && facturas.size() % 1000 == 0) {
            const auto ahora = std::chrono::steady_clock::now();
            miles->push_back(std::chrono::duration<double>(ahora - marca).count());
            marca = ahora;
        }
    };
    if (!pu.Execute(false)) {
        QString texto;
        for (int i = 0; i < pu.Incidences().Count(); ++i) texto += pu.Incidences().GetItem(i).Text + u'\n';
        throw std::runtime_error(("the invoicing run was rolled back:\n" + texto).toStdString());
    }
    return facturas;
}

// The invoices newest first, as a reversal takes them.
QStringList UltimasPrimero(QStringList facturas)
{
    std::sort(facturas.begin(), facturas.end(),
              [](const QString& a, const QString& b) { return sales::OrdenNumeroFactura(a) > sales::OrdenNumeroFactura(b); });
    return facturas;
}

// One run of TpuRetrocesoFacturacion over the invoices, in their order;
// antes runs before each step with the step's index. True when committed.
bool Retroceder(TkxConnection& c, const QStringList& facturas, const std::function<void(qsizetype)>& antes = {})
{
    sales::TpuRetrocesoFacturacion pu(nullptr, &c);
    pu.ShowIncidencesAtEnd = false;
    pu.FacturasDelProceso = facturas;
    qsizetype siguiente = 0;
    pu.OnNextItem = [&](TkxProcessUnit*, bool& done) {
        done = siguiente >= facturas.size();
        if (antes) antes(siguiente);
        if (!done) pu.NumFactura = facturas.at(siguiente++);
    };
    return pu.Execute(false);
}

// The note of OnTheSpot: the first note's header and its five lines
// repeated up to 200 lines.
void AlbaranGrande(TkxConnection& c)
{
    const auto copia = [&](const QString& tabla, int veces) {
        TFilas filas = Leer(c, QStringLiteral("SELECT %2 FROM %1 WHERE Empresa = 1 AND Numero = 'A0000001'%3")
                                   .arg(tabla, Columnas(tabla),
                                        veces > 1 ? QStringLiteral(" ORDER BY Linea") : QString()));
        const auto columna = [&](const char* nombre) {
            for (int i = 0; i < filas.Columnas.size(); ++i)
                if (filas.Columnas.at(i).compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0) return i;
            throw std::runtime_error(std::string("no column ") + nombre);
        };
        const int numero = columna("Numero");
        const int linea = veces > 1 ? columna("Linea") : -1;
        TFilas nuevas;
        nuevas.Columnas = filas.Columnas;
        for (int v = 0; v < veces; ++v) {
            for (VariantList f : filas.Filas) {
                f[numero] = Variant(kAlbaranAlInstante);
                if (linea >= 0) f[linea] = Variant(static_cast<int>(nuevas.Filas.size()) + 1);
                nuevas.Filas.push_back(f);
            }
        }
        InsertarFilas(c, tabla, nuevas);
        return nuevas.Filas.size();
    };
    copia(QStringLiteral("AlbaranesVentasCab"), 1);
    if (copia(QStringLiteral("AlbaranesVentasLin"), kLineasAlInstante / 5) != kLineasAlInstante)
        throw std::runtime_error("the first note has not five lines");
}

void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    PrepararSesion();
    SetMainConnection(&c);
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, accounting::AccountingTables());
    CreateTables(c, sales::SalesTables());
    CreateTables(c, FrameworkReportsTables());
    const TSalesInvoicesOptions o = Opciones();
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(c, o);
    KxAddSalesPostingChart(c, o, fx);
    AlbaranGrande(c);
    c.ExecuteDirect(QStringLiteral("CREATE TABLE kxbulk_alb AS SELECT Numero, NumFactura FROM AlbaranesVentasCab WHERE 1 = 0"));
    c.ExecuteDirect(QStringLiteral("CREATE UNIQUE INDEX kxbulk_alb_pk ON kxbulk_alb (Numero)"));
    c.ExecuteDirect(QStringLiteral("CREATE TABLE kxbulk_cta AS SELECT Cliente, Codigo, ContadorUsada FROM ClientesCtaPago WHERE 1 = 0"));
    c.ExecuteDirect(QStringLiteral("CREATE UNIQUE INDEX kxbulk_cta_pk ON kxbulk_cta (Cliente, Codigo)"));
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
    CopiarTablas(c, Declaradas(), kTablasEscritas, QStringLiteral("kxb0_"));

    TEstado& e = Estados()[int(db.params.Backend)];
    e.Albaranes = fx.Albaranes;
    // The wizard's grouping: the notes of one customer, payment method and
    // account on one invoice (ten per customer, split by payment method).
    {
        const TFilas notas = Leer(c, QStringLiteral("SELECT Numero, FraCliente, FormaPago, CtaPago FROM AlbaranesVentasCab "
                                                   "WHERE Empresa = 1 AND Numero <> '%1' ORDER BY Fecha, Numero")
                                        .arg(kAlbaranAlInstante));
        std::map<QString, int> grupo;
        for (const VariantList& n : notas.Filas) {
            const QString clave = n.at(1).ToString() + u'\x1f' + n.at(2).ToString() + u'\x1f' + n.at(3).ToString();
            auto it = grupo.find(clave);
            if (it == grupo.end()) {
                it = grupo.emplace(clave, static_cast<int>(e.Grupos.size())).first;
                e.Grupos.append(QStringList());
            }
            e.Grupos[it->second] << n.at(0).ToString();
        }
    }

    // One run, for the rows of the baseline and the invoices of Undo.
    QList<QStringList> uno;
    for (const QString& a : e.Albaranes) uno << QStringList{a};
    e.Facturas = Facturar(c, uno, false);
    if (e.Facturas.size() != kAlbaranes) throw std::runtime_error("the run did not make one invoice per note");
    for (const QString& t : kTablasNuevas)
        e.Bulk.Nuevas[t] = Leer(c, QStringLiteral("SELECT %2 FROM %1 WHERE Empresa = 1 AND NOT EXISTS (SELECT 1 FROM kxb0_%1 k "
                                                  "WHERE k.Empresa = %1.Empresa AND k.Numero = %1.Numero)")
                                       .arg(t, Columnas(t)));
    e.Bulk.Albaranes = Leer(c, QStringLiteral("SELECT Numero, NumFactura FROM AlbaranesVentasCab WHERE Empresa = 1 AND Estado = 2"));
    e.Bulk.Cuentas = Leer(c, QStringLiteral("SELECT Cliente, Codigo, ContadorUsada FROM ClientesCtaPago WHERE Empresa = 1 AND ContadorUsada > 0"));
    const TFilas contador = Leer(c, QStringLiteral("SELECT UltimoUsado, FechaUltUsado FROM Contadores WHERE Empresa = 1 AND Codigo = 10"));
    if (contador.Filas.size() != 1) throw std::runtime_error("the run did not use one counter");
    e.Bulk.Contador = contador.Filas.front();
    // The statistics of a month of invoices, posted, kept from here on: the
    // server's own analysis of the tables, emptied again before each
    // iteration, would otherwise come at a random moment between cases.
    if (db.params.Backend == TkxBackend::PostgreSQL) {
        sales::TpuAsiento asiento(nullptr, &c);
        asiento.ConDiagnosis = true;
        asiento.AsentarFacturas(e.Facturas, nullptr);
    }
    if (db.params.Backend == TkxBackend::PostgreSQL)
        for (const QString& t : kTablasEscritas) {
            c.ExecuteDirect(QStringLiteral("ANALYZE %1").arg(t));
            c.ExecuteDirect(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(t));
        }
    Restaurar(db);
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kNombre, &Rellenar);
    if (!db) return nullptr;
    PrepararSesion();
    SetMainConnection(db->conn.get());
    return db;
}

void Informar(benchmark::State& state, const std::string& caso, const std::vector<double>& tiempos, int facturas)
{
    Anotar(caso, tiempos);
    state.counters["invoices/s"] = facturas / Medidas()[caso];
}

bool Facturados(TkxConnection& c, int facturas)
{
    return Contar(c, QStringLiteral("SELECT COUNT(*) FROM FacturasVentas WHERE Empresa = 1")) == facturas &&
           Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab WHERE Empresa = 1 AND Estado = 2")) == kAlbaranes;
}

// The kept balance sums equal to the lines: no summary row without its
// lines' sums, none of those without its row.
bool SumasCuadran(TkxConnection& c)
{
    const TkxDialect& d = c.Dialect();
    const QString lineas = QStringLiteral("SELECT l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes, %1, %2, COUNT(*) "
                                          "FROM ZEVAsientosLin l JOIN ZEVAsientosCab c ON c.Empresa = l.Empresa AND "
                                          "c.Ejercicio = l.Ejercicio AND c.Numero = l.Numero "
                                          "GROUP BY l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes")
                               .arg(d.SumMoney(QStringLiteral("l.Debe")), d.SumMoney(QStringLiteral("l.Haber")));
    const QString saldos = QStringLiteral("SELECT Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes, Debe, Haber, Apuntes "
                                          "FROM ZEVSubcuentasSaldos");
    return Contar(c, QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2) x").arg(lineas, saldos)) == 0 &&
           Contar(c, QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2) x").arg(saldos, lineas)) == 0;
}

// The notes of a run, one group per invoice.
QList<QStringList> Grupos(const TEstado& e, bool agrupar)
{
    if (agrupar) return e.Grupos;
    QList<QStringList> grupos;
    for (const QString& a : e.Albaranes) grupos << QStringList{a};
    return grupos;
}

// A side that puts the tables back (untimed), then runs `run` timed; its
// times go to `tiempos`.
TBenchSide Lado(const std::string& nombre, TBenchDatabase& db, std::vector<double>& tiempos, std::function<void()> run)
{
    return {nombre, [&db, &tiempos, run = std::move(run)](TBenchClock& clock) {
                Restaurar(db);
                clock.Start();
                run();
                clock.Stop();
                tiempos.push_back(clock.Seconds());
            }};
}

// InvoiceGrouped: the grouped run alone.
void Agrupado(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const QList<QStringList> grupos = Grupos(Estados()[int(backend)], true);
    sales::SalesOptions().AutoContabilizarFacturasVentas = false;
    std::vector<double> tiempos;
    for (auto _ : state) {
        Restaurar(*db);
        const auto t0 = std::chrono::steady_clock::now();
        const QStringList facturas = Facturar(c, grupos, false);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        tiempos.push_back(s);
        if (facturas.size() != grupos.size() || !Facturados(c, static_cast<int>(grupos.size())))
            return state.SkipWithError("the run did not invoice every note");
    }
    Informar(state, "InvoiceGrouped/" + NombreMotor(backend), tiempos, static_cast<int>(grupos.size()));
}

// The baseline's rows written in bulk, in one transaction.
void EscribirBulk(TkxConnection& c, const TBulk& b)
{
    RunInTransaction(c, [&] {
        for (const QString& t : kTablasNuevas) InsertarFilas(c, t, b.Nuevas.at(t));
        InsertarFilas(c, QStringLiteral("kxbulk_alb"), b.Albaranes);
        InsertarFilas(c, QStringLiteral("kxbulk_cta"), b.Cuentas);
        c.ExecuteDirect(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 2, NumFactura = t.NumFactura FROM kxbulk_alb t "
                                       "WHERE AlbaranesVentasCab.Empresa = 1 AND AlbaranesVentasCab.Numero = t.Numero"));
        c.ExecuteDirect(QStringLiteral("UPDATE ClientesCtaPago SET ContadorUsada = t.ContadorUsada FROM kxbulk_cta t "
                                       "WHERE ClientesCtaPago.Empresa = 1 AND ClientesCtaPago.Cliente = t.Cliente "
                                       "AND ClientesCtaPago.Codigo = t.Codigo"));
        TkxConnection::Prepared& p =
            c.Prepare(QStringLiteral("UPDATE Contadores SET UltimoUsado = :U, FechaUltUsado = :F WHERE Empresa = 1 AND Codigo = 10"));
        p.Statement->Bind(0, b.Contador.at(0));
        p.Statement->Bind(1, b.Contador.at(1));
        p.Statement->Execute();
        p.Statement->Reset();
    });
}

// Invoice and its baseline in turn: the run over the notes, one invoice
// per note, and the same rows written in bulk.
void Invoice(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const TEstado& e = Estados()[int(backend)];
    const QList<QStringList> grupos = Grupos(e, false);
    sales::SalesOptions().AutoContabilizarFacturasVentas = false;
    std::vector<double> bulk, run;
    bool bien = true;
    RunInTurn(state,
              {Lado("Bulk", *db, bulk,
                    [&] {
                        EscribirBulk(c, e.Bulk);
                        bien = bien && Facturados(c, kAlbaranes);
                    }),
               Lado("Invoice", *db, run,
                    [&] {
                        const QStringList facturas = Facturar(c, grupos, false);
                        bien = bien && facturas.size() == grupos.size() && Facturados(c, static_cast<int>(grupos.size()));
                    })},
              false);
    if (!bien) return state.SkipWithError("a side did not invoice every note");
    Anotar("Bulk/" + NombreMotor(backend), bulk);
    Informar(state, "Invoice/" + NombreMotor(backend), run, kAlbaranes);
}

// InvoicePost and its baseline in turn: the invoicing with each invoice
// posted as it is made, against the same invoicing without posting followed
// by the batch posting of its invoices (TpuAsiento::AsentarFacturas with
// the diagnosis that takes them to the journal, as the invoicing posts
// them). After each side the kept balance sums must equal the lines.
void InvoicePost(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const TEstado& e = Estados()[int(backend)];
    const QList<QStringList> grupos = Grupos(e, false);
    std::vector<double> despues, alPaso, miles;
    std::string fallo;
    const auto comprobar = [&](const QStringList& facturas) {
        if (facturas.size() != grupos.size() || !Facturados(c, static_cast<int>(grupos.size())))
            fallo = "a side did not invoice every note";
        else if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM FacturasVentas WHERE Empresa = 1 AND Estado = 3")) != grupos.size())
            fallo = "a side did not post every invoice";
        else if (!SumasCuadran(c))
            fallo = "the kept balance sums differ from the lines";
    };
    RunInTurn(state,
              {{"InvoiceThenPost",
                [&](TBenchClock& clock) {
                    Restaurar(*db);
                    sales::SalesOptions().AutoContabilizarFacturasVentas = false;
                    clock.Start();
                    const QStringList facturas = Facturar(c, grupos, false);
                    sales::TpuAsiento asiento(nullptr, &c);
                    asiento.ConDiagnosis = true;
                    asiento.AsentarFacturas(facturas, nullptr);
                    clock.Stop();
                    despues.push_back(clock.Seconds());
                    comprobar(facturas);
                }},
               {"InvoicePost",
                [&](TBenchClock& clock) {
                    Restaurar(*db);
                    sales::SalesOptions().AutoContabilizarFacturasVentas = true;
                    std::vector<double> estas;
                    clock.Start();
                    const QStringList facturas = Facturar(c, grupos, true, &estas);
                    clock.Stop();
                    sales::SalesOptions().AutoContabilizarFacturasVentas = false;
                    alPaso.push_back(clock.Seconds());
                    miles = estas;
                    comprobar(facturas);
                }}},
              false);
    if (!fallo.empty()) return state.SkipWithError(fallo.c_str());
    Anotar("InvoiceThenPost/" + NombreMotor(backend), despues);
    if (miles.size() >= 2) {
        // Flat: the first thousand invoices against the last (of the last run).
        state.counters["first_1000_ms"] = miles.front() * 1e3;
        state.counters["last_1000_ms"] = miles.back() * 1e3;
        Medidas()["InvoicePostFirst1000/" + NombreMotor(backend)] = miles.front();
        Medidas()["InvoicePostLast1000/" + NombreMotor(backend)] = miles.back();
    }
    Informar(state, "InvoicePost/" + NombreMotor(backend), alPaso, kAlbaranes);
}

// Undo and its comparison in turn: the last invoices of an invoicing run
// reversed, last first, in one run (the invoicing before the clock), and
// the invoicing run itself, whose time per invoice the undo's must not
// pass.
void Undo(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const QList<QStringList> grupos = Grupos(Estados()[int(backend)], false);
    sales::SalesOptions().AutoContabilizarFacturasVentas = false;
    std::vector<double> facturar, retroceder;
    std::string fallo;
    RunInTurn(state,
              {Lado("Invoice", *db, facturar,
                    [&] {
                        if (Facturar(c, grupos, false).size() != grupos.size()) fallo = "the run did not invoice every note";
                    }),
               {"Undo",
                [&](TBenchClock& clock) {
                    Restaurar(*db);
                    const QStringList facturas = UltimasPrimero(Facturar(c, grupos, false)).mid(0, kRetroceso);
                    clock.Start();
                    const bool ok = Retroceder(c, facturas);
                    clock.Stop();
                    retroceder.push_back(clock.Seconds());
                    if (!ok) fallo = "the undo was rolled back";
                    else if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM FacturasVentas WHERE Empresa = 1")) != kAlbaranes - kRetroceso)
                        fallo = "the undo did not delete the last invoices";
                }}},
              false);
    if (!fallo.empty()) return state.SkipWithError(fallo.c_str());
    Anotar("UndoInvoice/" + NombreMotor(backend), facturar);
    Informar(state, "Undo/" + NombreMotor(backend), retroceder, kRetroceso);
}

// The note of 200 lines invoiced on the spot; its invoice.
QString FacturarAlInstante(TkxConnection& c)
{
    sales::TpuFacturar pu(nullptr, &c);
    pu.ShowIncidencesAtEnd = false;
    pu.Albaranes = QStringList{kAlbaranAlInstante};
    pu.FechaFactura = kFechaFacturas;
    if (!pu.Execute(true)) throw std::runtime_error("the note was not invoiced");
    return pu.NumFactura;
}

void OnTheSpot(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    std::vector<double> tiempos;
    for (auto _ : state) {
        Restaurar(*db);
        const auto t0 = std::chrono::steady_clock::now();
        const QString factura = FacturarAlInstante(c);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        tiempos.push_back(s);
        if (factura.isEmpty() || Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab WHERE Empresa = 1 AND "
                                                         "Estado = 2 AND NumFactura = '%1'").arg(factura)) != 1)
            return state.SkipWithError("the note was not invoiced");
    }
    Informar(state, "OnTheSpot/" + NombreMotor(backend), tiempos, 1);
}

void InvoicePDF(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    Restaurar(*db);
    const QString factura = FacturarAlInstante(c);
    QTemporaryDir dir;
    sales::TqrFacturasVentas informe(nullptr, &c);
    informe.Output = TkxPageReportOutput::proPDF;
    informe.AskFileName = false;
    informe.OpenPDF = false;
    informe.SetEmailMode(0);
    informe.PDFFolder = dir.path();
    informe.Numero = factura;
    const QString fichero = dir.filePath(factura + QStringLiteral(".pdf"));
    std::vector<double> tiempos;
    for (auto _ : state) {
        QFile::remove(fichero);
        // A run leaves the written file's path in DocumentName: the name is
        // given again before each run, as the invoice windows do.
        informe.DocumentName = factura;
        const auto t0 = std::chrono::steady_clock::now();
        informe.RunSeleccion();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        tiempos.push_back(s);
        if (QFileInfo(fichero).size() < 1000) return state.SkipWithError("no PDF written");
    }
    Informar(state, "InvoicePDF/" + NombreMotor(backend), tiempos, 1);
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
    const int iteraciones = qEnvironmentVariableIsEmpty("KX_INVOICING_ITERATIONS")
                                ? 3
                                : std::max(1, qEnvironmentVariableIntValue("KX_INVOICING_ITERATIONS"));
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("Invoice/" + b + "/10000", &Invoice, backend, iteraciones);
        RegistrarCaso("InvoiceGrouped/" + b + "/10000", &Agrupado, backend, iteraciones);
        RegistrarCaso("InvoicePost/" + b + "/10000", &InvoicePost, backend, iteraciones);
        RegistrarCaso("Undo/" + b + "/1000", &Undo, backend, iteraciones);
        RegistrarCaso("OnTheSpot/" + b + "/200", &OnTheSpot, backend, iteraciones);
        RegistrarCaso("InvoicePDF/" + b + "/200", &InvoicePDF, backend, iteraciones);
    }
    if (!qEnvironmentVariableIsEmpty("KX_INVOICING_TRACE")) {
        // The statements of two invoices reversed in a run, with their
        // times (invoicing writes through prepared batches the trace does
        // not show).
        const TkxBackend backend = qEnvironmentVariable("KX_INVOICING_TRACE") == QLatin1String("postgresql")
                                       ? TkxBackend::PostgreSQL
                                       : TkxBackend::SQLite;
        TBenchDatabase& db = CachedBenchDatabase(backend, kNombre, &Rellenar);
        PrepararSesion();
        SetMainConnection(db.conn.get());
        QList<QStringList> uno;
        for (const QString& a : Estados()[int(backend)].Albaranes) uno << QStringList{a};
        std::optional<TkxTraceCapture> cap;
        // Past the first twenty invoices: PostgreSQL plans the first runs
        // of a prepared statement for their values, which a long run does
        // not pay.
        Retroceder(*db.conn, UltimasPrimero(Facturar(*db.conn, uno, false)).mid(0, 24), [&](qsizetype paso) {
            if (paso == 22) cap.emplace();
        });
        if (cap)
            for (const QString& l : cap->Lines) std::printf("%s\n", qPrintable(l));
        cap.reset();
        SetMainConnection(nullptr);
        BenchDatabases().clear();
        return 0;
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nRatios of this run (median time per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        const auto& m = Medidas();
        if (m.count("Invoice/" + b))
            std::printf("%-44s %8.0f   (>= %s)\n", ("Invoice, invoices/s, " + b).c_str(), kAlbaranes / m.at("Invoice/" + b),
                        b == "sqlite" ? "1000" : "500");
        Ratio(("Invoice / Bulk, " + b).c_str(), "Invoice/" + b, "Bulk/" + b, "<= 20");
        if (m.count("InvoicePost/" + b))
            std::printf("%-44s %8.0f   (>= %s)\n", ("InvoicePost, invoices/s, " + b).c_str(), kAlbaranes / m.at("InvoicePost/" + b),
                        b == "sqlite" ? "1000" : "500");
        Ratio(("InvoicePost / (Invoice then post), " + b).c_str(), "InvoicePost/" + b, "InvoiceThenPost/" + b, "<= 1.5");
        Ratio(("InvoicePost, last / first 1000, " + b).c_str(), "InvoicePostLast1000/" + b, "InvoicePostFirst1000/" + b, "flat");
        if (m.count("Undo/" + b) && m.count("UndoInvoice/" + b))
            std::printf("%-44s %8.2f   (<= 1)\n", ("Undo / Invoice, per invoice, " + b).c_str(),
                        (m.at("Undo/" + b) / kRetroceso) / (m.at("UndoInvoice/" + b) / kAlbaranes));
        if (m.count("OnTheSpot/" + b))
            std::printf("%-44s %8.0f   (<= %s)\n", ("OnTheSpot, ms, " + b).c_str(), m.at("OnTheSpot/" + b) * 1000,
                        b == "sqlite" ? "100" : "200");
        if (m.count("InvoicePDF/" + b))
            std::printf("%-44s %8.0f   (<= 1000)\n", ("InvoicePDF, ms, " + b).c_str(), m.at("InvoicePDF/" + b) * 1000);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
