// What the cases of bench_siiscreens share (one program, one file per
// part: bench_siiscreens.cpp, and the others' bench_siiscreens_*.cpp): the
// input, built before any clock, and the registration of each file's cases.
//
// The input, on SQLite and PostgreSQL: company 1 enrolled in the SII with
// the stand-in's holder and certificate, and a year (2026) of 100,000 book
// invoices, 50,000 in each book, numbers 1 to 50,000, dated through the
// year in number order, each with one base of 100.00 at 21 %:
// - every fifth number (5, 10, ...) pending registration (SII_Estado 0,
//   no agency state): 10,000 in each book, 20,000 in all;
// - the others registered (SII_Estado 3, agency state 1, a CSV);
// - the received invoices of numbers 1, 6, 11, ... of the cash-basis kind
//   (Tipo 7), each with one cash-basis payment not yet sent: 10,000
//   movements.
// The agency's stand-in (TSIIStandIn) is on loopback for the cases that
// send; KX_VELTRIX_LIBRARY points at the built libveltrix.so.
#pragma once

#include "framework/data/kxDriver.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QString>

#include <string>

struct TBenchDatabase;

namespace bench_sii {

const int kFacturasLibro = 50000; // numbers of each book (reduced in smoke runs: FacturasLibro())
int FacturasLibro();
// Every fifth number is pending.
inline bool Pendiente(int numero) { return numero % 5 == 0; }
inline bool CriterioCaja(int libro, int numero) { return libro == 0 && numero % 5 == 1; }
QDate FechaDe(int numero);

// The bench database of the backend, filled on first use; null with the
// case skipped (no server, a failed fill).
TBenchDatabase* Base(benchmark::State& state, TkxBackend backend);

// A file's cases: `registrar` registers them for a backend, `resumen`
// prints their targets after the run. Declared at namespace scope in each
// file: const TCasosSII casos(&Registrar, &Resumen);
struct TCasosSII {
    TCasosSII(void (*registrar)(TkxBackend), void (*resumen)(const std::string& backend));
};
void RegistrarTodos(TkxBackend backend);
void ResumirTodos(const std::string& backend);

} // namespace bench_sii
