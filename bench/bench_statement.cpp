// The account statement of a sub-account with a long history, on SQLite and
// PostgreSQL. The input, built before any clock and kept for the program's
// run: the journal of bench_balances (kxBenchBalancesDb.h: two companies of
// 1,000,000 posted lines in 2026, the open year) and, in company 1, the
// bank account 57200001 with 100,000 posted lines in 2026 and 20,000 in
// 2025 (a closed year), over 40,000 documents (Documento "F26-000001" ...;
// a fifth of the account in smoke mode):
// in 2026 20,000 documents of 3 lines and 10,000 of 4, in 2025 10,000 of 2;
// every second document cancels out (its lines' Debe - Haber sum to exactly
// 0), the others miss by 0.01 to 99.99. A document's lines are a week apart
// within its year; each line is an entry of its own with a counterpart line
// on a sub-account of the journal. Written in bulk before the summary table
// exists, which then fills itself by one grouped statement.
// - Open/<backend>/100000 times two sides in turn (kxBenchAlternate.h),
//   noted as RawOpen/<backend> and Open/<backend>. The baseline, RawOpen: the account's row, its
//   debit and credit sums over the open years from the summary table, the
//   pending amount of its bills, and the first 15,000 lines of the open
//   year (the statement's columns, order and filters, stepping on to see
//   whether a 15,001st line exists) read by bare statements straight on the
//   client libraries into plain structs, each with the balance after it
//   counted back from the account's balance.
//   The measured side, Open: the statement window TqzZEV531, offscreen, shown
//   and empty: the account typed into its "Cuenta" field (Texto1) to the
//   first page of 15,000 lines with their balances and the header's sums,
//   the window drawn whole (grab); the account is cleared outside the clock.
// - LoadAll/<backend>/100000: F9 ("Cargar más líneas") from the first page
//   until the open year is loaded (pages 2 to 7); the first page is loaded
//   outside the clock.
// - Reconcile/<backend>/100000: the automatic reconciliation by document
//   over the open year's loaded lines, "Yes to all" answered to its first
//   question (15,000 groups, 50,000 lines ticked). Before each run, outside
//   the clock, every line of the account is unticked and the year loaded
//   again.
// - Excel/<backend>/100000: "Exportar a Excel" over the loaded year: the
//   print options (TqzZEV531P2, output Excel) with the period the window
//   proposes, "Aceptar" pressed, the file of the save dialog answered by the
//   benchmark, to the workbook written (its opening recorded, not done); the
//   workbook is removed outside the clock.
// Each case's result is compared with the expected figures once before the
// clock: the first page and the header against the bare statements', the
// oldest line's balance (its own amount), the lines ticked, and the
// workbook read back by openpyxl (every line of the year, totals equal to
// the account's sums). The medians and the targets are printed at the end.
#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVTemporal.h"
#include "accounting/pcExtracto.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/ui/qzZEV531.h"
#include "accounting/ui/qzZEV531P2.h"
#include "accounting/zevSubcuentasSaldos.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/ReportEngine.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "sales/salesLibrary.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchBalancesDb.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace kxBenchSaldos;

const QString kExtracto = QStringLiteral("statement");
const QString kCuenta = QStringLiteral("57200001");
constexpr int kEjercicioAnterior = kEjercicio - 1;
// Documents of the open year (a third of 4 lines, the others of 3) and of
// the year before (of 2 lines); in smoke mode a fifth, still more lines than
// a page.
const int kDocumentosAbierto = BenchSize(30000, 6000);
const int kDocumentosAnterior = BenchSize(10000, 2000);
const int kLineasAbierto = kDocumentosAbierto / 3 * 4 + kDocumentosAbierto / 3 * 2 * 3;
const int kLineasAnterior = kDocumentosAnterior * 2;
constexpr int kPagina = 15000;
// Lines of the open year in documents that cancel out (every second one),
// and their documents.
const int kLineasConciliables = kDocumentosAbierto / 3 * 3 + kDocumentosAbierto / 6 * 4;
const int kGruposConciliables = kDocumentosAbierto / 2;

// ---------------------------------------------------------------- the input

struct TApunte {
    QDate Fecha;
    QString Documento;
    bool Debe = true;
    Money Importe;
};

// The account's lines of one year: `documentos` documents, the k-th of
// lineas(k) lines, every second one cancelling out.
std::vector<TApunte> ApuntesEjercicio(int ejercicio, int documentos, const std::function<int(int)>& lineas)
{
    std::mt19937 azar(static_cast<unsigned>(ejercicio));
    std::uniform_int_distribution<int64_t> base(10000, 500000), resto(1, 9999), extra(100, 100000);
    const QDate inicio(ejercicio, 1, 1), fin(ejercicio, 12, 31);
    const auto m = [](int64_t centimos) { return Money::FromUnits(centimos * 100); };
    std::vector<TApunte> out;
    for (int k = 0; k < documentos; ++k) {
        const QString doc = QStringLiteral("F%1-%2").arg(ejercicio % 100, 2, 10, QLatin1Char('0')).arg(k + 1, 6, 10, QLatin1Char('0'));
        const QDate primera = inicio.addDays(int(int64_t(k) * 365 / documentos));
        const bool cancela = k % 2 == 0;
        const int n = lineas(k);
        // Debit a; credit b; (debit c); the last credit closes the document,
        // or misses by a few cents to 99.99.
        const int64_t a = base(azar);
        std::vector<std::pair<bool, int64_t>> l;
        l.push_back({true, a});
        int64_t pendiente = a;
        if (n >= 3) {
            const int64_t b = std::uniform_int_distribution<int64_t>(1, a - 1)(azar);
            l.push_back({false, b});
            pendiente -= b;
        }
        if (n >= 4) {
            const int64_t c = extra(azar);
            l.push_back({true, c});
            pendiente += c;
        }
        const int64_t fallo = resto(azar);
        l.push_back({false, cancela ? pendiente : pendiente + fallo});
        for (size_t j = 0; j < l.size(); ++j)
            out.push_back({std::min(fin, primera.addDays(int(j) * 7)), doc, l[j].first, m(l[j].second)});
    }
    std::stable_sort(out.begin(), out.end(), [](const TApunte& x, const TApunte& y) { return x.Fecha < y.Fecha; });
    return out;
}

// The account, its groups missing from the chart, the closed year before
// and both years' lines, each an entry with its counterpart.
void RellenarCuenta(TkxConnection& c)
{
    c.ExecuteDirect(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (1, %1, 1)").arg(kEjercicioAnterior));
    {
        TkxBulkInserter ins(c, QStringLiteral("ZEVCuentas"), {QStringLiteral("Empresa"), QStringLiteral("Cuenta"), QStringLiteral("Titulo")});
        for (const QString& cuenta : {QStringLiteral("57"), QStringLiteral("572"), QStringLiteral("5720"), kCuenta})
            ins.Add({Variant(1), Variant(cuenta), Variant(QStringLiteral("Bancos ") + cuenta)});
        ins.Flush();
    }
    TkxBulkInserter cab(c, QStringLiteral("ZEVAsientosCab"),
                        {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"), QStringLiteral("Estado"),
                         QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Mes"), QStringLiteral("Comentario")});
    TkxBulkInserter lin(c, QStringLiteral("ZEVAsientosLin"),
                        {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"), QStringLiteral("Linea"),
                         QStringLiteral("Cuenta"), QStringLiteral("Centro"), QStringLiteral("Concepto"), QStringLiteral("Documento"),
                         QStringLiteral("Signo"), QStringLiteral("Importe")});
    const Variant d(QStringLiteral("D")), h(QStringLiteral("H"));
    const auto escribir = [&](int ejercicio, int primerNumero, const std::vector<TApunte>& apuntes) {
        int numero = primerNumero;
        for (const TApunte& a : apuntes) {
            cab.Add({Variant(1), Variant(ejercicio), Variant(numero), Variant(1), Variant(a.Fecha), Variant(1), Variant(a.Fecha.month()),
                     Variant(QStringLiteral("Banco"))});
            lin.Add({Variant(1), Variant(ejercicio), Variant(numero), Variant(10000), Variant(kCuenta), Variant(),
                     Variant(a.Debe ? QStringLiteral("Cobro ") + a.Documento : QStringLiteral("Pago ") + a.Documento),
                     Variant(a.Documento), a.Debe ? d : h, Variant(a.Importe)});
            lin.Add({Variant(1), Variant(ejercicio), Variant(numero), Variant(20000), Variant(Subcuentas()[size_t(numero) % Subcuentas().size()]),
                     Variant(CodigoCentro(1 + numero % kCentros)), Variant(QStringLiteral("Contrapartida")), Variant(a.Documento),
                     a.Debe ? h : d, Variant(a.Importe)});
            ++numero;
        }
    };
    escribir(kEjercicioAnterior, 1, ApuntesEjercicio(kEjercicioAnterior, kDocumentosAnterior, [](int) { return 2; }));
    escribir(kEjercicio, kAsientos + 1, ApuntesEjercicio(kEjercicio, kDocumentosAbierto, [](int k) { return k % 3 == 2 ? 4 : 3; }));
    cab.Flush();
    lin.Flush();
}

void RellenarExtracto(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    PrepararSesion();
    SetMainConnection(&c);
    CreateTables(c, Tablas(false));
    RunInTransaction(c, [&] {
        RellenarEmpresa(c, 1);
        RellenarEmpresa(c, 2);
        RellenarCuenta(c);
    });
    // The lines analysed first on PostgreSQL, as autovacuum would have them
    // by then: the summary table fills itself from them when it is made.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
    CreateTables(c, {accounting::Table(QStringLiteral("ZEVSubcuentasSaldos"))});
    CreateViews(c, accounting::AccountingViews());
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
    const int64_t lineas = 2LL * kAsientos * kLineasAsiento + 2LL * (kLineasAbierto + kLineasAnterior);
    if (Contar(c, QStringLiteral("SELECT SUM(Apuntes) FROM ZEVSubcuentasSaldos")) != lineas)
        throw std::runtime_error("the summary table does not hold every line");
    if (Contar(c, QStringLiteral("SELECT COUNT(DISTINCT Documento) FROM ZEVAsientosLin WHERE Empresa = 1 AND Cuenta = '%1'").arg(kCuenta)) !=
        kDocumentosAbierto + kDocumentosAnterior)
        throw std::runtime_error("the account's documents are not " + std::to_string(kDocumentosAbierto + kDocumentosAnterior));
}

TBenchDatabase* BaseExtracto(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kExtracto, &RellenarExtracto);
    if (!db) return nullptr;
    PrepararSesion();
    SetUpBenchSession(*db);
    Session().UserRestrictedAreaAccess = true;
    return db;
}

QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

// Every line of the account unticked.
void Despuntear(TkxConnection& c)
{
    c.ExecuteDirect(QStringLiteral("UPDATE ZEVAsientosLin SET Punteo = 0, FechaValor = NULL WHERE Empresa = 1 AND Cuenta = '%1' "
                                   "AND Punteo <> 0")
                        .arg(kCuenta));
}

int64_t Punteadas(TkxConnection& c)
{
    return Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1 AND Cuenta = '%1' AND Punteo = 1").arg(kCuenta));
}

// ---------------------------------------------------------------- bare statements

// One line of the statement in plain memory: the statement's columns, the
// balance after the line and its load order.
struct TFilaRaw {
    int Ejercicio = 0, Numero = 0, CreadoPor = 0, Linea = 0, Punteo = 0, FacturaLibro = 0, FacturaNumero = 0, Tipo = 0, Contador = 0;
    QDateTime Fecha, FechaValor;
    QString Comentario, Cuenta, Concepto, Documento, Signo, Centro, Proyecto, LibreClave1;
    Money Importe, Debe, Haber, Saldo;
};

struct TPaginaRaw {
    QString Titulo;
    Money Debe, Haber, Cartera;
    std::vector<TFilaRaw> Filas;
    bool Mas = false;
};

int Cifras(const char* p, int n)
{
    int v = 0;
    for (int k = 0; k < n; ++k) v = v * 10 + (p[k] - '0');
    return v;
}

// "yyyy-mm-dd[ hh:mm:ss[.fff]]" as both backends give it.
QDateTime FechaHora(const char* p, int n)
{
    if (n < 10) return {};
    const QDate fecha(Cifras(p, 4), Cifras(p + 5, 2), Cifras(p + 8, 2));
    if (n < 19) return QDateTime(fecha, QTime(0, 0));
    int ms = 0;
    if (n > 20 && p[19] == '.') {
        const int digitos = std::min(n - 20, 3);
        ms = Cifras(p + 20, digitos);
        for (int k = digitos; k < 3; ++k) ms *= 10;
    }
    return QDateTime(fecha, QTime(Cifras(p + 11, 2), Cifras(p + 14, 2), Cifras(p + 17, 2), ms));
}

// A statement prepared once on its own connection (the client library
// straight, set up as the drivers set up theirs, kxBenchRaw.h) and read
// row by row until `fila` says stop. Values bound as the drivers bind
// them (integers as integers on SQLite, texts otherwise).
class TLectorRaw {
public:
    TLectorRaw(TkxBackend backend, const QString& donde, const QString& sql, const QList<Variant>& valores) : m_valores(valores)
    {
        const bool lite = backend == TkxBackend::SQLite;
        const QByteArray nativo = ParseNamedParams(sql, lite ? SQLiteDialect() : PostgreSQLDialect()).Native.toUtf8();
        for (const Variant& v : valores) m_textos.push_back(v.AsIntPtr() ? std::to_string(*v.AsIntPtr()) : v.ToString().toStdString());
        if (lite) {
            m_lite = kxBenchRaw::OpenSqlite(donde);
            if (sqlite3_prepare_v3(m_lite, nativo.constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_lite));
        } else {
            m_pg = kxBenchRaw::OpenPg(donde.toStdString());
            if (!m_pg) throw std::runtime_error("no PostgreSQL server");
            PGresult* r = PQprepare(m_pg, "raw", nativo.constData(), int(m_textos.size()), nullptr);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (!ok) throw std::runtime_error(PQerrorMessage(m_pg));
        }
    }
    ~TLectorRaw()
    {
        if (m_stmt) sqlite3_finalize(m_stmt);
        if (m_lite) sqlite3_close(m_lite);
        if (m_pg) PQfinish(m_pg);
    }
    TLectorRaw(const TLectorRaw&) = delete;
    TLectorRaw& operator=(const TLectorRaw&) = delete;

    // Calls fila() on each row while it returns true.
    template <class F>
    void Leer(F&& fila)
    {
        if (m_lite) {
            for (size_t k = 0; k < m_textos.size(); ++k) {
                if (const int64_t* i = m_valores[qsizetype(k)].AsIntPtr()) sqlite3_bind_int64(m_stmt, int(k) + 1, *i);
                else sqlite3_bind_text(m_stmt, int(k) + 1, m_textos[k].data(), int(m_textos[k].size()), SQLITE_STATIC);
            }
            while (sqlite3_step(m_stmt) == SQLITE_ROW)
                if (!fila()) break;
            sqlite3_reset(m_stmt);
            return;
        }
        std::vector<const char*> valores;
        for (const std::string& t : m_textos) valores.push_back(t.c_str());
        m_res = PQexecPrepared(m_pg, "raw", int(valores.size()), valores.data(), nullptr, nullptr, 0);
        if (PQresultStatus(m_res) != PGRES_TUPLES_OK) throw std::runtime_error(PQerrorMessage(m_pg));
        const int n = PQntuples(m_res);
        for (m_fila = 0; m_fila < n; ++m_fila)
            if (!fila()) break;
        PQclear(m_res);
        m_res = nullptr;
    }
    bool Nulo(int c) const { return m_lite ? sqlite3_column_type(m_stmt, c) == SQLITE_NULL : PQgetisnull(m_res, m_fila, c); }
    int Entero(int c) const
    {
        if (m_lite) return sqlite3_column_int(m_stmt, c);
        return Nulo(c) ? 0 : Cifras(PQgetvalue(m_res, m_fila, c), PQgetlength(m_res, m_fila, c));
    }
    QString Texto(int c) const
    {
        if (m_lite)
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)), sqlite3_column_bytes(m_stmt, c));
        return QString::fromUtf8(PQgetvalue(m_res, m_fila, c), PQgetlength(m_res, m_fila, c));
    }
    Money Importe(int c) const
    {
        if (Nulo(c)) return Money();
        const double d = m_lite ? sqlite3_column_double(m_stmt, c) : std::strtod(PQgetvalue(m_res, m_fila, c), nullptr);
        return Money::FromUnits(std::llround(d * Money::Scale));
    }
    QDateTime Fecha(int c) const
    {
        if (Nulo(c)) return {};
        if (m_lite) return FechaHora(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)), sqlite3_column_bytes(m_stmt, c));
        return FechaHora(PQgetvalue(m_res, m_fila, c), PQgetlength(m_res, m_fila, c));
    }

private:
    QList<Variant> m_valores;
    std::vector<std::string> m_textos;
    sqlite3* m_lite = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    PGconn* m_pg = nullptr;
    PGresult* m_res = nullptr;
    int m_fila = 0;
};

// The statement's lines: its columns, filters and order. The lines are
// walked by their account's index and each entry read by its key: the year
// is compared on the entry alone ("+ 0" keeps SQLite from carrying the
// range over to the lines, where it walks every line of the company's year
// by the primary key instead).
const QString kSqlLineas = QStringLiteral(
    "SELECT C.Ejercicio, C.Numero, C.Fecha, C.Comentario, C.CreadoPor, L.Linea, L.Cuenta, L.Concepto, L.Documento, L.Signo, "
    "L.Importe, L.Debe, L.Haber, L.Centro, L.Punteo, L.FechaValor, L.FacturaLibro, L.FacturaNumero, L.Proyecto, L.LibreClave1, "
    "C.Tipo "
    "FROM ZEVAsientosLin L CROSS JOIN ZEVAsientosCab C "
    "WHERE L.Empresa = :E AND L.Cuenta = :C AND C.Empresa = L.Empresa AND C.Ejercicio = L.Ejercicio + 0 AND C.Numero = L.Numero "
    "AND C.Ejercicio >= :J AND C.Estado = 1 "
    "ORDER BY C.Ejercicio DESC, C.Tipo DESC, C.Fecha DESC, C.Numero DESC, L.Linea DESC");

// The first page where the client library takes a whole result
// (PostgreSQL), as the statement reads it: the lines' keys sorted and cut
// to 15,001, the other columns read by those keys.
const QString kSqlLineasPagina = QStringLiteral(
    "SELECT C.Ejercicio, C.Numero, C.Fecha, C.Comentario, C.CreadoPor, L.Linea, L.Cuenta, L.Concepto, L.Documento, L.Signo, "
    "L.Importe, L.Debe, L.Haber, L.Centro, L.Punteo, L.FechaValor, L.FacturaLibro, L.FacturaNumero, L.Proyecto, L.LibreClave1, "
    "C.Tipo "
    "FROM (SELECT C.Ejercicio AS E, C.Tipo AS T, C.Fecha AS F, C.Numero AS N, L.Linea AS LI "
    "FROM ZEVAsientosLin L CROSS JOIN ZEVAsientosCab C "
    "WHERE L.Empresa = :E AND L.Cuenta = :C AND C.Empresa = L.Empresa AND C.Ejercicio = L.Ejercicio + 0 AND C.Numero = L.Numero "
    "AND C.Ejercicio >= :J AND C.Estado = 1 "
    "ORDER BY C.Ejercicio DESC, C.Tipo DESC, C.Fecha DESC, C.Numero DESC, L.Linea DESC LIMIT 15001) K "
    "CROSS JOIN ZEVAsientosLin L CROSS JOIN ZEVAsientosCab C "
    "WHERE L.Empresa = :E AND L.Ejercicio = K.E AND L.Numero = K.N AND L.Linea = K.LI "
    "AND C.Empresa = :E AND C.Ejercicio = K.E AND C.Numero = K.N "
    "ORDER BY K.E DESC, K.T DESC, K.F DESC, K.N DESC, K.LI DESC");

// The header's statements: the account, its sums over the open years from
// the summary table, the pending amount of its bills.
const QString kSqlCuenta = QStringLiteral("SELECT Titulo, NombreComercial FROM ZEVCuentas WHERE Empresa = :E AND Cuenta = :C");
QString SqlSaldo()
{
    return QStringLiteral("SELECT Sum(S.Debe), Sum(S.Haber) FROM ZEVSubcuentasSaldos S WHERE S.Empresa = :E AND S.Ejercicio IN "
                          "(SELECT E.Ejercicio FROM ZEVEjercicios E WHERE E.Empresa = :E2 AND E.Estado = 0) AND S.Estado = 1 AND ") +
           accounting::CuentaSaldosIndexada(QStringLiteral("S")) + QStringLiteral(" = :C");
}
const QString kSqlCartera =
    QStringLiteral("SELECT SUM(ImportePdte) FROM Efectos WHERE Empresa = :E AND Cuenta = :C AND Cancelado = 0");

struct TRaw {
    TLectorRaw Cuenta, Saldo, Cartera, Lineas;
    TRaw(TkxBackend b, const QString& donde)
        : Cuenta(b, donde, kSqlCuenta, {Variant(1), Variant(kCuenta)}),
          Saldo(b, donde, SqlSaldo(), {Variant(1), Variant(1), Variant(kCuenta)}),
          Cartera(b, donde, kSqlCartera, {Variant(1), Variant(kCuenta)}),
          // PostgreSQL's client library takes a whole result: the first page
          // reads one row more than it shows, as the statement's own does.
          Lineas(b, donde, b == TkxBackend::PostgreSQL ? kSqlLineasPagina : kSqlLineas,
                 {Variant(1), Variant(kCuenta), Variant(kEjercicio)})
    {
    }
};

void RawOpenRun(TRaw& r, TPaginaRaw& p)
{
    p.Filas.clear();
    p.Filas.reserve(kPagina);
    p.Mas = false;
    r.Cuenta.Leer([&] {
        const QString titulo = r.Cuenta.Texto(0), comercial = r.Cuenta.Texto(1);
        p.Titulo = comercial.isEmpty() || comercial.compare(titulo, Qt::CaseInsensitive) == 0
                       ? titulo
                       : comercial + QStringLiteral(" - [") + titulo + QStringLiteral("]");
        return false;
    });
    r.Saldo.Leer([&] {
        p.Debe = r.Saldo.Importe(0);
        p.Haber = r.Saldo.Importe(1);
        return false;
    });
    r.Cartera.Leer([&] {
        p.Cartera = r.Cartera.Importe(0);
        return false;
    });
    Money saldo = p.Debe - p.Haber;
    TLectorRaw& l = r.Lineas;
    l.Leer([&] {
        if (int(p.Filas.size()) == kPagina) {
            p.Mas = true;
            return false;
        }
        TFilaRaw f;
        f.Ejercicio = l.Entero(0);
        f.Numero = l.Entero(1);
        f.Fecha = l.Fecha(2);
        f.Comentario = l.Texto(3);
        f.CreadoPor = l.Entero(4);
        f.Linea = l.Entero(5);
        f.Cuenta = l.Texto(6);
        f.Concepto = l.Texto(7);
        f.Documento = l.Texto(8);
        f.Signo = l.Texto(9);
        f.Importe = l.Importe(10);
        f.Debe = l.Importe(11);
        f.Haber = l.Importe(12);
        f.Centro = l.Texto(13);
        f.Punteo = l.Entero(14);
        f.FechaValor = l.Fecha(15);
        f.FacturaLibro = l.Entero(16);
        f.FacturaNumero = l.Entero(17);
        f.Proyecto = l.Texto(18);
        f.LibreClave1 = l.Texto(19);
        f.Tipo = l.Entero(20);
        f.Saldo = saldo;
        f.Contador = int(p.Filas.size()) + 1;
        saldo -= f.Debe - f.Haber;
        p.Filas.push_back(std::move(f));
        return true;
    });
}

// ---------------------------------------------------------------- the statement

// The statement window TqzZEV531, offscreen, shown: the account typed in
// its "Cuenta" field (Texto1), F9 through its action, the export through
// its menu's entry; its own hooks answer the component (the status bar
// lets the event loop run).
struct TEstado {
    accounting::TqzZEV531* W = nullptr;
    accounting::TpcExtracto* E = nullptr;
    TEstado()
    {
        W = dynamic_cast<accounting::TqzZEV531*>(CreateModule(QStringLiteral("TqzZEV531")));
        if (!W) throw std::runtime_error("no statement window");
        W->ShowModule();
        E = W->Extracto;
    }
    ~TEstado()
    {
        FreeModule(W);
        QApplication::processEvents();
    }
    TEstado(const TEstado&) = delete;
    TEstado& operator=(const TEstado&) = delete;
    TDataSet* Lineas() const { return E->Lineas(); }
    TField* Texto1() const { return E->Cabecera()->Query()->FieldByName(QStringLiteral("Texto1")); }
    void Teclear(const QString& texto)
    {
        if (texto.isEmpty()) Texto1()->Clear();
        else Texto1()->SetAsString(texto);
    }
    // The account typed, the window drawn whole.
    void Abrir()
    {
        Teclear(kCuenta);
        benchmark::DoNotOptimize(W->grab());
    }
    void CargarTodo()
    {
        while (E->MasLineasPendientes()) W->CargarMas();
    }
};

Money Campo(TDataSet* ds, const char* campo) { return ds->FieldByName(QString::fromLatin1(campo))->AsCurrency(); }

// The first `n` rows of the statement's lines against the plain page: the
// key, the document, the amounts and the balance of each; empty when they
// agree, else the first difference.
std::string Diferencia(TDataSet* ds, const TPaginaRaw& p, int n)
{
    if (!ds) return "the statement has no lines";
    if (ds->RecordCount() < n || int(p.Filas.size()) < n) return "fewer lines than expected";
    ds->First();
    for (int i = 0; i < n; ++i, ds->Next()) {
        const TFilaRaw& f = p.Filas[size_t(i)];
        const auto entero = [&](const char* c) { return ds->FieldByName(QString::fromLatin1(c))->AsInteger(); };
        if (entero("Ejercicio") != f.Ejercicio || entero("Numero") != f.Numero || entero("Linea") != f.Linea ||
            entero("Contador") != f.Contador || ds->FieldByName(QStringLiteral("Documento"))->AsString() != f.Documento ||
            ds->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date() != f.Fecha.date() || Campo(ds, "Debe") != f.Debe ||
            Campo(ds, "Haber") != f.Haber || Campo(ds, "Saldo") != f.Saldo)
            return "line " + std::to_string(i + 1) + " differs";
    }
    return {};
}

std::string DiferenciaCabecera(accounting::TpcExtracto& e, const TPaginaRaw& p)
{
    accounting::TdcZEVTemporal* c = e.Cabecera();
    if (!c) return "the statement has no header";
    const auto m = [&](const char* campo) { return c->FieldByName(QString::fromLatin1(campo))->AsCurrency(); };
    if (m("Money1") != p.Debe || m("Money2") != p.Haber || m("Money3") != p.Debe - p.Haber || m("Money4") != p.Cartera ||
        c->FieldByName(QStringLiteral("Texto2"))->AsString() != p.Titulo)
        return "the header's sums differ";
    return {};
}

// ---------------------------------------------------------------- timing



// The first page by the bare statements (the baseline, "RawOpen") and by
// the window ("Open"), in turn; both checked once before the clock.
void Open(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseExtracto(state, backend);
    if (!db) return;
    TRaw raw(backend, Donde(*db));
    TPaginaRaw p;
    RawOpenRun(raw, p);
    if (int(p.Filas.size()) != kPagina || !p.Mas || p.Debe == Money() || p.Filas.front().Saldo != p.Debe - p.Haber ||
        p.Filas.front().Cuenta != kCuenta)
        return state.SkipWithError("the bare statements did not read the first page");
    TEstado e;
    e.Abrir();
    if (std::string d = Diferencia(e.Lineas(), p, kPagina); !d.empty()) return state.SkipWithError(d.c_str());
    if (std::string d = DiferenciaCabecera(*e.E, p); !d.empty()) return state.SkipWithError(d.c_str());
    if (!e.E->MasLineasPendientes() || e.Lineas()->RecordCount() != kPagina + 1)
        return state.SkipWithError("the first page does not end with the more-lines row");
    int mensajes = 0;
    const TkxMessagePresenter anterior = SetMessagePresenter([&](const TkxMessageRequest&) { return ++mensajes, mrOk; });
    TPaginaRaw leida;
    MedirEnTurno(state, {SideWithSetUp("RawOpen/" + NombreMotor(backend), {}, [&] { RawOpenRun(raw, leida); }),
                         SideWithSetUp("Open/" + NombreMotor(backend), [&] { e.Teclear(QString()); }, [&] { e.Abrir(); })});
    benchmark::DoNotOptimize(leida.Filas.data());
    SetMessagePresenter(anterior);
    if (e.Lineas()->RecordCount() != kPagina + 1 || e.E->Cuenta() != kCuenta || mensajes != 0)
        state.SkipWithError("the last run did not load the first page");
}

void LoadAll(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseExtracto(state, backend);
    if (!db) return;
    TEstado e;
    // Once, before the clock: the open year whole, the year marker after it,
    // and the oldest line's balance is its own amount.
    {
        e.Abrir();
        e.CargarTodo();
        TDataSet* ds = e.Lineas();
        if (!ds || ds->RecordCount() != kLineasAbierto + 1 || !e.E->EjercicioAnteriorDisponible())
            return state.SkipWithError("the open year was not loaded whole");
        ds->SetRecNo(kLineasAbierto);
        if (Campo(ds, "Saldo") != Campo(ds, "Debe") - Campo(ds, "Haber"))
            return state.SkipWithError("the oldest line's balance is not its amount");
    }
    int paginas = 0;
    Medir(state, "LoadAll/" + NombreMotor(backend),
          [&] {
              e.Teclear(QString());
              e.Abrir();
          },
          [&] {
              while (e.E->MasLineasPendientes()) {
                  e.W->CargarMas();
                  ++paginas;
              }
          },
          {});
    state.counters["pages"] = double(paginas) / double(state.iterations()) + 1;
    if (e.Lineas()->RecordCount() != kLineasAbierto + 1) state.SkipWithError("the last run did not load the open year");
}

void Reconcile(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseExtracto(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    int preguntas = 0, avisos = 0;
    const TkxMessagePresenter anterior = SetMessagePresenter([&](const TkxMessageRequest& r) {
        if (r.buttons & TMsgDlgBtn::mbYesToAll) return ++preguntas, mrYesToAll;
        return ++avisos, mrOk;
    });
    TEstado e;
    const auto antes = [&] {
        Despuntear(c);
        if (backend == TkxBackend::PostgreSQL) c.ExecuteDirect(QStringLiteral("VACUUM ANALYZE ZEVAsientosLin"));
        e.Teclear(QString());
        e.Abrir();
        e.CargarTodo();
        preguntas = avisos = 0;
    };
    bool mal = false;
    const auto despues = [&] { mal = mal || Punteadas(c) != kLineasConciliables || preguntas != 1; };
    Medir(state, "Reconcile/" + NombreMotor(backend), antes, [&] { e.E->ConciliarPorDocumento(); }, despues);
    SetMessagePresenter(anterior);
    Despuntear(c);
    if (mal) state.SkipWithError("a run did not tick the lines of every document that cancels out, or asked more than once");
    state.counters["groups"] = kGruposConciliables;
}

// The workbook read back by openpyxl: the lines between "SALDO ANTERIOR"
// and the first empty row, and the debit and credit of the "TOTAL" row;
// "rows|debe|haber".
QString LeerLibro(const QString& archivo)
{
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
        "rows = [list(r) for r in ws.iter_rows(values_only=True)]\n"
        "t = next(i for i, r in enumerate(rows) if r and 'Debe' in r and 'Haber' in r)\n"
        "d, h = rows[t].index('Debe'), rows[t].index('Haber')\n"
        "i = next(i for i, r in enumerate(rows) if 'SALDO ANTERIOR .......' in r) + 1\n"
        "n = 0\n"
        "while i < len(rows) and any(v not in (None, '') for v in rows[i]):\n"
        "    n += 1; i += 1\n"
        "tot = next(r for r in rows if 'TOTAL .......' in r)\n"
        "print('%d|%.2f|%.2f' % (n, tot[d], tot[h]))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, archivo});
    p.waitForFinished(600000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError()).trimmed();
}

void Excel(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseExtracto(state, backend);
    if (!db) return;
    TEstado e;
    e.Abrir();
    e.CargarTodo();
    if (e.E->Vista()->RecordCount() != kLineasAbierto + 1) return state.SkipWithError("the open year was not loaded");
    const QString archivo = BenchFolder().filePath(QStringLiteral("extracto.xlsx"));
    QStringList abiertos;
    accounting::TqzZEV531P2::Dialogos() = {};
    accounting::TqzZEV531P2::Dialogos().GuardarComo = [&](TkxReportFileDialog& dlg) {
        dlg.FileName = archivo;
        return true;
    };
    accounting::TqzZEV531P2::Dialogos().AbrirArchivo = [&](const QString& f) { abiertos << f; };
    // "Aceptar" pressed as soon as the window shows (the timer tries until
    // it is there: the event loop may run before the window exists).
    const auto exportar = [&] {
        QTimer pulsar;
        pulsar.setInterval(1);
        QObject::connect(&pulsar, &QTimer::timeout, [&pulsar] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* p = dynamic_cast<accounting::TqzZEV531P2*>(w); p && p->isVisible()) {
                    pulsar.stop();
                    return p->btnOk->click();
                }
        });
        pulsar.start();
        e.W->ExportarExcel();
    };
    const auto borrar = [&] {
        QFile::remove(archivo);
        QApplication::processEvents();
    };
    // Once, before the clock: the workbook holds every line of the year and
    // totals equal to the account's sums of the year.
    {
        exportar();
        const TFilas sumas = Leer(*db->conn, QStringLiteral("SELECT SUM(L.Debe), SUM(L.Haber) FROM ZEVAsientosLin L WHERE "
                                                            "L.Empresa = 1 AND L.Ejercicio = %1 AND L.Cuenta = '%2'")
                                                 .arg(kEjercicio)
                                                 .arg(kCuenta));
        // Two decimals, as the reader prints them ("%.2f").
        const auto dosDecimales = [](const Variant& v) { return v.ToMoney().Format(2, false).replace(u',', u'.'); };
        const QString esperado = QStringLiteral("%1|%2|%3")
                                     .arg(kLineasAbierto)
                                     .arg(dosDecimales(sumas.Filas.front()[0]), dosDecimales(sumas.Filas.front()[1]));
        const QString libro = LeerLibro(archivo);
        if (abiertos != QStringList{archivo} || libro != esperado)
            return state.SkipWithError(("the workbook differs: " + libro + " instead of " + esperado).toStdString().c_str());
        borrar();
    }
    Medir(state, "Excel/" + NombreMotor(backend), {}, exportar, borrar);
    accounting::TqzZEV531P2::Dialogos() = {};
}


} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&sales::Library(), &accounting::UiLibrary()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("Open/" + b + "/100000", &Open, backend, 20);
        RegistrarCaso("LoadAll/" + b + "/100000", &LoadAll, backend, 5);
        RegistrarCaso("Reconcile/" + b + "/100000", &Reconcile, backend, 3);
        RegistrarCaso("Excel/" + b + "/100000", &Excel, backend, 3);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        const bool pg = b == "postgresql";
        Objetivo("Open", b, pg ? 500 : 300, "; <= 4");
        Objetivo("LoadAll", b, pg ? 2500 : 1500);
        Objetivo("Reconcile", b, pg ? 40000 : 20000);
        Objetivo("Excel", b, 5000);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
