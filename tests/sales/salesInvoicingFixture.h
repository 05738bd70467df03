// The stage of the invoicing tests on a real database, once per backend:
// the delivery-note stage (albaranesDbTest.h: VAT types G21 21 % + 5.2 %,
// R10 10 % + 1.4 %, S4 4 % + 0.5 %, EX; withholding IR15 15 %; customers 1
// and 2; payment method "CON" of one instalment at 0 days) with company 1
// and its parameters, the invoice counter (kind 10) of series 1 at
// "A000010" last used on 2026-03-10 (its invoice A000010 of that date is
// stored) and of series 2 at "B000000", customer 1's ledger account
// "43000001", and the company options the invoicing reads at their
// defaults.
//
// Rows are written directly (no rule runs): Albaran() a note approved in
// edition, Linea() a line of one unit at a price with its VAT type's
// percentages, FormaPago() a payment method, CuentaPago() a customer's
// debit account with its mandate. Facturar() runs the invoicing over steps
// of notes and keeps its incidences as "kind|text".
#pragma once

#include "albaranesDbTest.h"

#include "sales/dmFacturasVentas.h"
#include "sales/puFacturar.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>

class SalesInvoicingFixture : public AlbaranesDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A note of series 1 dated 2026-03-10 for the customer (invoiced to
    // it), approved, in edition, paid "CON", two decimals, and more (or
    // other) columns.
    void Albaran(const char* numero, int cliente, const TValores& mas = {});
    // A line of one unit at the price (text) of the VAT type ("G21", "R10",
    // "S4", "EX" or any other: 0 %), amount = price; with `recargo` the
    // type's surcharge % too; and more (or other) columns.
    void Linea(const char* numero, int linea, const char* precio, const char* tipoIVA, bool recargo = false,
               const TValores& mas = {});
    // A payment method of one instalment at 0 days, and more columns.
    void FormaPago(const char* codigo, const TValores& mas = {});
    // A debit account of the customer with a mandate reference, signed on
    // 2026-01-01, recurrent, never used, and more columns.
    void CuentaPago(int cliente, const char* codigo, const TValores& mas = {});
    // The company parameter (text value).
    void Parametro(const char* clave, const QString& valor);
    // What the posting of the invoices needs: the accounting tables, the
    // program's connection (the posting engine reads the company on it), the
    // G21 type's output VAT accounts, the accounting groups NAC and MER (the
    // lines' "GrupoContable") with sales account "70000001", and the chart
    // and year 2026 of customer 1's account "43000001". SetMainConnection
    // goes back to none at TearDown.
    void Contabilidad();

    // Invoices the steps (each the notes of one invoice) on the date, in
    // one run; true when committed. `preparar` sets the process up last
    // (it may replace the handlers).
    bool Facturar(const QList<QStringList>& pasos, const QDate& fecha = QDate(2026, 3, 10),
                  const std::function<void(sales::TpuFacturar&)>& preparar = {});
    static QString OrdenNumeroFacturaTexto(const char* numero);

    // Incidences of the last run, "kind|text" (empty texts left out).
    QStringList incidencias;
    // The invoice numbers the last run reported, in order.
    QStringList facturas;
};
