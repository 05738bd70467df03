// Bills to collect and to pay, each of its own VAT-book invoice, as input for
// the tests and the benchmark of the collection and payment entries,
// written into an open database whose tables exist (the framework's,
// masters', portfolio's, sales', purchases' and accounting's).
//
// What is written, all of the company given (tables expected empty of it):
// - customers 1 .. Clientes (ledger account 43000001 .., trade and fiscal
//   name) and suppliers 1 .. Proveedores (40000001 ..);
// - the bank "B1" (account 57200001, discounted bills 43110001, debts for
//   discounted bills 52080001);
// - per bill one book invoice (received, book 0, for a bill to pay; issued,
//   book 1, for a bill to collect) of one VAT row at 21 %: base a drawn
//   amount in cents, quota the base × 21 % rounded half away from zero,
//   ImporteFactura their sum; every CriterioCajaCada-th invoice of kind 7
//   "Criterio de Caja", the others of kind 0; issued on Emision;
// - the bills: to collect 1 .. Cobros of customer (i - 1) % Clientes + 1,
//   then to pay of supplier (j - 1) % Proveedores + 1, each for its
//   invoice's total, due 30 days after issue, collected or paid on Cobro
//   (FechaCobroPago) with MedioCobroPago 0 when MedioFijado, else none;
//   linked to their invoice (FraContable...), series 1, bank "B1";
// - the fiscal year of Emision and the chart of every account the entries
//   post to (with their parents).
// The rows come from a seeded generator: the same options give the same rows.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QStringList>

class TkxConnection;

namespace kx_bills_fixture {
inline constexpr const char* kBanco = "B1";
inline constexpr const char* kCuentaBanco = "57200001";
inline constexpr const char* kCuentaDescontados = "43110001";
inline constexpr const char* kCuentaDeudas = "52080001";
inline constexpr const char* kCuentaGastos = "62600001";
} // namespace kx_bills_fixture

struct TBillsOptions {
    int Empresa = 1;
    int Clientes = 1000;
    int Proveedores = 500;
    int Cobros = 5000;
    int Pagos = 5000;
    int CriterioCajaCada = 2;
    QDate Emision = QDate(2025, 3, 1);
    QDate Cobro = QDate(2025, 3, 14);
    bool MedioFijado = true;
    uint32_t Semilla = 20250314;
};

struct TBillsFixture {
    QStringList Cobros; // numbers of the bills to collect, in order
    QStringList Pagos;  // of the bills to pay
    // Sums of the bills, and the VAT quotas of the cash-basis invoices, of
    // each portfolio.
    Money TotalCobros, TotalPagos, CuotasCajaCobros, CuotasCajaPagos;
};

// Writes the rows in one transaction (joining the caller's when one is
// open) through the bulk inserter.
TBillsFixture KxBuildBills(TkxConnection& connection, const TBillsOptions& options = {});
