// What the posting benchmarks share (bench_posting, bench_billentries):
// rows read whole, the written tables copied before the clock and put back
// between iterations, the columns of a customer's account an entry writes
// with the staging table and update of the baselines, the mean of each case
// and the ratios printed at the end.
#pragma once

#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchSmoke.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxVariant.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Rows of a statement, every column.
struct TFilas {
    QStringList Columnas;
    std::vector<VariantList> Filas;
};

inline TFilas Leer(TkxConnection& c, const QString& sql)
{
    TFilas out;
    TkxConnection::Prepared& p = c.Prepare(sql);
    p.Statement->Execute();
    for (int i = 0; i < p.Statement->ColumnCount(); ++i) out.Columnas << p.Statement->Column(i).Name;
    while (p.Statement->Next()) {
        VariantList fila;
        for (int i = 0; i < out.Columnas.size(); ++i) fila.push_back(p.Statement->Value(i));
        out.Filas.push_back(std::move(fila));
    }
    p.Statement->Reset();
    return out;
}

inline int64_t Contar(TkxConnection& c, const QString& sql)
{
    const TFilas f = Leer(c, sql);
    return f.Filas.empty() || f.Filas.front().front().IsNull() ? 0 : f.Filas.front().front().ToInt64();
}

// Writes the rows into the table through the bulk inserter.
inline void InsertarFilas(TkxConnection& c, const QString& tabla, const TFilas& filas)
{
    TkxBulkInserter ins(c, tabla, filas.Columnas);
    for (const VariantList& f : filas.Filas) ins.Add(f);
    ins.Flush();
}

// The columns of a customer's account an entry writes.
inline const QStringList& ColumnasCuentaAsiento()
{
    static const QStringList columnas = {
        QStringLiteral("GestionFicha"), QStringLiteral("GestionCodigo"), QStringLiteral("Titulo"),
        QStringLiteral("NombreComercial"), QStringLiteral("Responsable"), QStringLiteral("NIF"),
        QStringLiteral("DirFiscal1"), QStringLiteral("DirFiscal2"), QStringLiteral("Poblacion"),
        QStringLiteral("CPostal"), QStringLiteral("Estado"), QStringLiteral("Pais"),
        QStringLiteral("DireccionPostal"), QStringLiteral("Telefono1"), QStringLiteral("Telefono2"),
        QStringLiteral("Telefono3"), QStringLiteral("Fax"), QStringLiteral("EMail1"),
        QStringLiteral("RegimenIVA"), QStringLiteral("FechaCreacion"), QStringLiteral("Actualizada"),
        QStringLiteral("Operador"),
    };
    return columnas;
}

// The staging table of the accounts a baseline rewrites (kxbulk_cu, with the
// types of ZEVCuentas), and the set-based update from it.
inline void CrearIntermediaCuentas(TkxConnection& c)
{
    c.ExecuteDirect(QStringLiteral("CREATE TABLE kxbulk_cu AS SELECT Cuenta, %1 FROM ZEVCuentas WHERE 1 = 0")
                        .arg(ColumnasCuentaAsiento().join(QStringLiteral(", "))));
    c.ExecuteDirect(QStringLiteral("CREATE UNIQUE INDEX kxbulk_cu_pk ON kxbulk_cu (Cuenta)"));
}
inline QString SqlActualizarCuentas()
{
    QStringList asignaciones;
    for (const QString& col : ColumnasCuentaAsiento()) asignaciones << QStringLiteral("%1 = t.%1").arg(col);
    return QStringLiteral("UPDATE ZEVCuentas SET %1 FROM kxbulk_cu t "
                          "WHERE ZEVCuentas.Empresa = 1 AND ZEVCuentas.Cuenta = t.Cuenta")
        .arg(asignaciones.join(QStringLiteral(", ")));
}
// The accounts of company 1 a posting rewrote: the customers' (kept in line
// with them), as the staging table takes them.
inline TFilas CuentasClientesEscritas(TkxConnection& c)
{
    return Leer(c, QStringLiteral("SELECT Cuenta, %1 FROM ZEVCuentas WHERE Empresa = 1 AND GestionFicha = 1")
                       .arg(ColumnasCuentaAsiento().join(QStringLiteral(", "))));
}
// The year's counters, and the statement that sets them again.
inline VariantList ContadoresEjercicio(TkxConnection& c, int ejercicio)
{
    return Leer(c, QStringLiteral("SELECT ContadorAsientos, ContadorFrasCompra, ContadorFrasVenta "
                                  "FROM ZEVEjercicios WHERE Empresa = 1 AND Ejercicio = %1")
                       .arg(ejercicio))
        .Filas.front();
}
inline QString SqlContadoresEjercicio(const VariantList& contadores, int ejercicio)
{
    const auto numero = [](const Variant& v) { return v.IsNull() ? QStringLiteral("NULL") : v.ToString(); };
    return QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = %1, ContadorFrasCompra = %2, "
                          "ContadorFrasVenta = %3 WHERE Empresa = 1 AND Ejercicio = %4")
        .arg(numero(contadores[0]), numero(contadores[1]), numero(contadores[2]))
        .arg(ejercicio);
}

// The columns of a declared table that a program writes (not the generated
// ones), joined.
inline QString ColumnasEscritas(const QList<TkxTableDecl>& declaradas, const QString& tabla)
{
    QStringList out;
    for (const TkxColumnDecl& col : TableOf(declaradas, tabla).Columns)
        if (col.Generated.isEmpty()) out << col.Name;
    return out.join(QStringLiteral(", "));
}

// Copies of the tables under a prefix.
inline void CopiarTablas(TkxConnection& c, const QList<TkxTableDecl>& declaradas, const QStringList& tablas,
                         const QString& prefijo)
{
    for (const QString& t : tablas) {
        c.ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS %1%2").arg(prefijo, t));
        c.ExecuteDirect(QStringLiteral("CREATE TABLE %1%2 AS SELECT %3 FROM %2")
                            .arg(prefijo, t, ColumnasEscritas(declaradas, t)));
    }
}

// The tables put back from their copies under the prefix, in one
// transaction that also empties the staging tables; on SQLite the log is
// then checkpointed. Whether the tables are analysed again on PostgreSQL is
// the caller's. The tables are emptied last first and filled in their
// order (a table's details after it): the entry lines go before their
// headers, whose row triggers then find no lines to take off the kept
// balance sums one entry at a time.
inline void RestaurarTablas(TBenchDatabase& db, const QList<TkxTableDecl>& declaradas, const QStringList& tablas,
                            const QString& prefijo, const QStringList& intermedias)
{
    TkxConnection& c = *db.conn;
    RunInTransaction(c, [&] {
        for (auto t = tablas.crbegin(); t != tablas.crend(); ++t) c.ExecuteDirect(QStringLiteral("DELETE FROM %1").arg(*t));
        for (const QString& t : tablas)
            c.ExecuteDirect(QStringLiteral("INSERT INTO %2 (%3) SELECT %3 FROM %1%2")
                                .arg(prefijo, t, ColumnasEscritas(declaradas, t)));
        for (const QString& t : intermedias) c.ExecuteDirect(QStringLiteral("DELETE FROM %1").arg(t));
    });
    if (db.params.Backend == TkxBackend::SQLite) c.ExecuteDirect(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// The benchmark's database of that backend, filled by `rellenar` on first
// use; null, with the case skipped, when there is no server or the filling
// failed.
inline TBenchDatabase* BaseDeCaso(benchmark::State& state, TkxBackend backend, const QString& nombre,
                                  void (*rellenar)(TBenchDatabase&))
{
    if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) {
        state.SkipWithError("no PostgreSQL server named by libpq's environment");
        return nullptr;
    }
    TBenchDatabase& db = CachedBenchDatabase(backend, nombre, rellenar);
    if (!db.error.empty()) {
        state.SkipWithError(db.error.c_str());
        return nullptr;
    }
    return &db;
}

inline std::string NombreMotor(TkxBackend backend) { return backend == TkxBackend::SQLite ? "sqlite" : "postgresql"; }

// Each case's mean seconds per iteration, for the ratios at the end.
inline std::map<std::string, double>& Medidas()
{
    static std::map<std::string, double> m;
    return m;
}

inline void Anotar(const std::string& caso, const std::vector<double>& tiempos) { Medidas()[caso] = BenchMedian(tiempos); }

// `antes` and `despues` run untimed around the timed `run` of every
// iteration; the median is noted under `caso`.
inline void Medir(benchmark::State& state, const std::string& caso, const std::function<void()>& antes,
                  const std::function<void()>& run, const std::function<void()>& despues)
{
    std::vector<double> tiempos;
    for (auto _ : state) {
        if (antes) antes();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        tiempos.push_back(s);
        if (despues) despues();
    }
    state.counters["median_ms"] = BenchMedian(tiempos) * 1e3;
    Anotar(caso, tiempos);
}

// Lines typed one by one, timed as "Lines/<motor>": `teclear` types them all
// and gives each post's time and an error text; `antes` runs untimed before
// each iteration. The median post goes under "LinePost/<motor>" and lines
// of the last ten against the first ten under "LinePostLast/<motor>".
inline std::string MedirLineasTecleadas(benchmark::State& state, const std::string& motor, const std::function<void()>& antes,
                                        const std::function<std::string(std::vector<double>*)>& teclear, size_t lineas)
{
    std::vector<double> posts, primeras, ultimas;
    std::string error;
    Medir(state, "Lines/" + motor, antes, [&] {
        std::vector<double> estas;
        error = teclear(&estas);
        if (estas.size() != lineas) return;
        posts.insert(posts.end(), estas.begin(), estas.end());
        primeras.insert(primeras.end(), estas.begin(), estas.begin() + 10);
        ultimas.insert(ultimas.end(), estas.end() - 10, estas.end());
    }, {});
    if (!error.empty() || posts.empty()) return error;
    state.counters["post_median_ms"] = BenchMedian(posts) * 1e3;
    state.counters["last10_vs_first10"] = BenchMedian(ultimas) / BenchMedian(primeras);
    Medidas()["LinePost/" + motor] = BenchMedian(posts);
    Medidas()["LinePostLast/" + motor] = BenchMedian(ultimas) / BenchMedian(primeras);
    return error;
}

// The baseline and the measured side of one case in turn (RunInTurn), each
// side's median noted under its name ("Raw<case>/<backend>",
// "<case>/<backend>") for the ratios printed at the end.
inline void MedirEnTurno(benchmark::State& state, const std::vector<TBenchSide>& lados, bool calentar = true)
{
    const std::vector<double> medianas = RunInTurn(state, lados, calentar);
    for (size_t i = 0; i < lados.size(); ++i) Medidas()[lados[i].Name] = medianas[i];
}

// The median of "<caso>/<backend>" against its time target, and against
// the bare statements of "Raw<caso>/<backend>" when they were timed (with
// `limite`, the ratio's target, after them).
inline void Objetivo(const std::string& caso, const std::string& b, double objetivoMs, const char* limite = "")
{
    const auto& m = Medidas();
    const std::string k = caso + "/" + b;
    if (!m.count(k)) return;
    std::printf("%-28s %10.2f ms (<= %.0f ms)", (caso + ", " + b).c_str(), m.at(k) * 1e3, objetivoMs);
    if (m.count("Raw" + k))
        std::printf("   %6.2f x the bare statements (%.2f ms%s)", m.at(k) / m.at("Raw" + k), m.at("Raw" + k) * 1e3, limite);
    std::printf("\n");
}

// Registers a case of one backend, run `iteraciones` times on manual time;
// a case that throws is skipped with the error's text.
inline void RegistrarCaso(const std::string& name, void (*fn)(benchmark::State&, TkxBackend), TkxBackend backend,
                          int iteraciones)
{
    benchmark::RegisterBenchmark(
        name.c_str(),
        [fn](benchmark::State& state, TkxBackend k) {
            try {
                fn(state, k);
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
            }
        },
        backend)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(BenchIterations(iteraciones));
}

inline void Ratio(const char* nombre, const std::string& a, const std::string& b, const char* objetivo)
{
    const auto& m = Medidas();
    if (!m.count(a) || !m.count(b)) return;
    std::printf("%-44s %8.2f   (%s)\n", nombre, m.at(a) / m.at(b), objetivo);
}
