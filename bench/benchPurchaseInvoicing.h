// The input of the purchase-invoicing benchmarks (bench_purchaseinvoicing),
// built before any clock and kept for the program's run, and what every
// case of the program shares.
//
// The database: company 1 with two decimals; the VAT types G21, G10 and G04
// (21, 10 and 4 %); the withholding type R15 (15 %); the payment methods P1,
// P2 and P3 of one to three instalments 30 days apart; the business group
// "NAC" and the product groups "GP1" to "GP3", with the purchase accounts of
// each pair ("60000001" ...); 1,000 suppliers 1 ... (their ledger account
// "40000001" ..., a fifth with withholding R15, the payment method P1, P2
// or P3 by code); 10,000 conforming notes "AC00001" ... of April 2026, the
// note i of supplier (i - 1) mod 1,000 + 1 (ten notes a supplier), five
// lines each at 21, 10 and 4 %; the purchase-invoice counter (kind 6) of
// series 1; the note "AS00001" of supplier 1 with 200 lines. Restaurar puts
// back what an invoicing writes: no invoice or bill, every note editable,
// the counter at its start.
//
// Other files of the program add their cases with a registrar
// (TCasosFacturacionCompras) that main runs for each backend.
#pragma once

#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace benchfc {

extern const int kAlbaranes;   // 10,000 (smoke 50)
extern const int kProveedores; // 1,000 (smoke 5)
inline constexpr int kLineasAlbaran = 5;
inline constexpr int kLineasAlInstante = 200;
extern const QString kAlbaranAlInstante; // "AS00001": the first note's header with 200 lines, to invoice on the spot
inline const QDate kFechaFactura{2026, 4, 30};
inline const QDate kFechaRegistro{2026, 4, 30};

// The note of number i (1 ...), "AC00001" ...
QString Albaran(int i);
// The notes in number order, and grouped by supplier (ten notes each).
const QStringList& Albaranes();
const QList<QStringList>& AlbaranesPorProveedor();

// The benchmark's database of the backend, filled on first use; null with
// the case skipped when there is none.
TBenchDatabase* Base(benchmark::State& state, TkxBackend backend);
// The database's file (SQLite) or schema (PostgreSQL), for a connection of
// the client library.
QString Donde(const TBenchDatabase& db);
// The session of the runs: the database's connection as the program's,
// company 1, user 1 logged in with the delete and restricted-area rights.
void Sesion(TBenchDatabase& db);
// The written tables back as the filling left them (outside the clock).
void Restaurar(TBenchDatabase& db);

// One TpuFacturar run over the groups of notes, one invoice per group, in
// one transaction; the invoices made, in order. Throws with the run's
// incidences when it was rolled back.
QStringList Facturar(TkxConnection& c, const QList<QStringList>& grupos);

// Medir (kxBenchPosting.h) that on PostgreSQL also counts the sequential
// scans of the run and the rows they read (pg_stat_user_tables of the
// schema, the run's connections closed and their statistics flushed),
// given as the counters "seq_scans" and "seq_rows" of the last iteration;
// KX_BENCH_SCANS=1 prints them table by table.
void MedirConLecturas(benchmark::State& state, TBenchDatabase& db, const std::string& caso, const std::function<void()>& antes,
                      const std::function<void()>& run, const std::function<void()>& despues);

// A registrar of the cases of a file of the program, run by main for each
// backend (in the order of construction).
class TCasosFacturacionCompras {
public:
    explicit TCasosFacturacionCompras(std::function<void(TkxBackend)> registrar);
    static void RegistrarTodos(TkxBackend backend);
};

} // namespace benchfc
