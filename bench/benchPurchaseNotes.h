// The input of the purchase delivery-note benchmarks (bench_purchasenotes),
// built before any clock and kept for the program's run, and what every
// case of the program shares: the database of one backend, the note whose
// lines are typed, the lines to type and their typing through the note
// rules (TpcEdicionAlbaranesCompras) as the window does.
//
// The database: company 1 with two decimals, the VAT type G21, the
// warehouse "ALM", the centre "CEN", the payment method "CON", the business
// group "NAC" and the product group "GC"; 2,000 products "A0001" ... bought
// in boxes of 12 ("CAJ", their purchase unit), half of them traced by
// batches, each with a stock row in "ALM"; 5,000 suppliers "1" ... of
// regime 0, supplier 2 of regime 4 with a discount of 5 %; each supplier
// with his tariff for 20 products (the product table keeps one row a
// product and supplier, its minimum rising with the product); 100,000 notes
// "AC000001" ... over the year with 10 lines each and their 1,000,000 stock
// movements; the empty note "L-BENCH" of supplier 1 that lines are typed
// into; the delivery-note counter (kind 5) of series 1. The notes' stock
// entries are the database's row triggers' from then on.
//
// Other files of the program add their cases with a registrar
// (TCasosAlbaranesCompras) that main runs for each backend.
#pragma once

#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchSmoke.h"

#include "framework/data/kxMoney.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace purchases {
class TpcEdicionAlbaranesCompras;
}

namespace benchnotes {

extern const int kAlbaranes;         // 100,000 (smoke 200)
extern const int kProductos;         // 2,000 (smoke 250)
extern const int kProveedores;       // 5,000 (smoke 20)
inline constexpr int kLineasAlbaran = 10;
inline constexpr int kLineas = 200;  // the lines typed
inline constexpr int kFactorCaja = 12;
extern const QString kAlbaranLineas; // "L-BENCH"

QString Producto(int i);
// The benchmark's database of the backend, filled on first use; null with
// the case skipped when there is none.
TBenchDatabase* Base(benchmark::State& state, TkxBackend backend);
// The database's file (SQLite) or schema (PostgreSQL), for a connection of
// the client library.
QString Donde(const TBenchDatabase& db);

// One typed line: its number, product, boxes and, for a traced product,
// its batch.
struct TLineaTecleada {
    int Linea;
    QString Producto;
    int Cajas;
    QString Lote;
};
std::vector<TLineaTecleada> LineasATeclear();
// The amount of a typed line as its tariff prices it.
Money ImporteLinea(const TLineaTecleada& l);

// The lines typed into `albaran` through the note rules as the window does
// (product code, quantity, the supplier's tariff, a traced product's batch
// and expiry, the stock check, the post, the purchasing data, the totals),
// each post's time added to `posts`. Empty when done, else what failed.
std::string TeclearLineas(TBenchDatabase& db, const QString& albaran, const std::vector<TLineaTecleada>& lineas,
                          std::vector<double>* posts = nullptr);
// The same through rules already open on the note (a window's), with
// `trasCadaLinea` run after each post, inside the line's time.
std::string TeclearConReglas(purchases::TpcEdicionAlbaranesCompras& comp, const std::vector<TLineaTecleada>& lineas, std::vector<double>* posts,
                             const std::function<void()>& trasCadaLinea = {});
// The typed note's lines removed (with their movements), its header back
// to supplier 1.
void BorrarLineas(TkxConnection& c);
// The 200 lines written by statements outside the clock, as typed.
void InsertarLineas(TkxConnection& c);

// A registrar of the cases of a file of the program, run by main for each
// backend (in the order of construction).
class TCasosAlbaranesCompras {
public:
    explicit TCasosAlbaranesCompras(std::function<void(TkxBackend)> registrar);
    static void RegistrarTodos(TkxBackend backend);
};

} // namespace benchnotes
