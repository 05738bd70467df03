// A month of issued sales invoices as input for the posting tests and the
// posting benchmark, written into an open database whose tables exist (the
// framework's, masters', products', portfolio's and sales'): by default
// 10,000 invoices of 1,000 customers, each of one delivery note with five
// lines over two accounting-group pairs and three VAT rates, a fifth with
// withholding, a quarter with two bills. Every invoice is "Facturada"
// (Estado 1) and dated within one month; the rows are drawn from a seeded
// generator, so the same options give the same rows on every machine.
//
// What is written, all of the company given (tables expected empty of it):
// - masters: the VAT types "G21" (21 %, surcharge 5.2 %), "R10" (10 %,
//   1.4 %) and "S4" (4 %, 0.5 %) with their output accounts (the input ones:
//   472 in place of 477); the withholding type "IRPF15" (15 %, account
//   47300001); the business group "NAC", the product groups "MER" and "SER"
//   and their two pairs in GruposContablesCtas with sales, stock and cost
//   accounts (kx_sales_fixture below);
// - portfolio: the bill type "RC", the payment methods "R30" (one bill at
//   30 days), "R3060" (two bills at 30 and 60 days) and "R306090" (three
//   bills 30 days apart), all with the Contrapartida 57000001; one bill of Efectos per invoice, two for a
//   quarter of them, numbered on from the company's highest bill (Cartera
//   0, the invoice number in Documento, the customer's account and code,
//   FechaFra the invoice date, FechaVto 30 and 60 days later, ImportePdte
//   the total, or its half and the rest); the columns Factura, Serie,
//   Nombre, ImporteInicial, FormaPago and TipoEfecto are filled too where
//   the database has them;
// - sales: customers 1 .. Clientes (ledger account 43000001 .., a valid DNI,
//   every third with the bank account 21000418450200051332, also put on
//   his bills), one delivery note per invoice (AlbaranesVentasCab, Estado 2
//   "Facturado", NumFactura set; business group "NAC") with five lines
//   (Linea 10000 .. 50000: three of product group "MER" and two of "SER",
//   each of the three VAT types at least once, no product, an integer
//   quantity, a price and a manual cost price), the invoices
//   (FacturasVentas, with NumeroOrden, totals and CosteDL), their link to
//   the note (FacturasVentasAlba) and one VAT row per type
//   (FacturasVentasIVA).
// Nothing of the accounting tables (chart, fiscal years, entries) and no
// company record or parameters: the posting tests set those.
//
// The amounts, all with two decimals and halves rounded away from zero:
// - a line's Importe is Cantidad x PrecioVenta; with VAT-inclusive prices
//   its ImporteConIVA is Cantidad x PrecioVentaConIVA and its Importe that
//   amount without VAT and surcharge;
// - a VAT row's Base sums the lines of its type (with VAT-inclusive prices:
//   the sum of their ImporteConIVA without VAT and surcharge, so the net may
//   differ by cents from the lines); CuotaIVA and CuotaRE are Base x rate;
//   the surcharge only for customers of regime 1 "Con Recargo";
// - ImporteNeto sums the bases, ImporteIVA the VAT and surcharge quotas,
//   ImporteIRPF is 15 % of the net, ImporteFinan PorcFinan % of the net,
//   TotalFactura = ImporteNeto + ImporteIVA - ImporteIRPF - ImporteFinan
//   (no outlays, nothing collected on the spot).
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class TkxConnection;

// The codes and accounts the fixture writes, for the tests that post it.
namespace kx_sales_fixture {
inline constexpr const char* kGrupoNegocio = "NAC";
inline constexpr const char* kGrupoMercaderias = "MER"; // sales 70000001, stock 30000001, cost 60000001
inline constexpr const char* kGrupoServicios = "SER";   // sales 70500001, stock 33000001, cost 60700001
inline constexpr const char* kTipoIRPF = "IRPF15";      // 15 %, CtaVentas 47300001
inline constexpr const char* kFormaPagoUnEfecto = "R30";
inline constexpr const char* kFormaPagoDosEfectos = "R3060";
inline constexpr const char* kFormaPagoTresEfectos = "R306090";
inline constexpr const char* kIBAN = "ES7621000418450200051332";
inline constexpr const char* kContrapartidaFormasPago = "57000001";
inline constexpr const char* kTipoEfecto = "RC";
inline constexpr const char* kCCC = "21000418450200051332";
// VAT types: name, VAT and surcharge percentages, output VAT and surcharge accounts.
struct TTipoIVAFixture {
    const char* Nombre;
    const char* IVA;
    const char* RE;
    const char* CtaRepercutido;
    const char* CtaRepercutidoRE;
};
inline constexpr TTipoIVAFixture kTiposIVA[3] = {
    {"G21", "21", "5.2", "47700021", "47710021"},
    {"R10", "10", "1.4", "47700010", "47710010"},
    {"S4", "4", "0.5", "47700004", "47710004"},
};
} // namespace kx_sales_fixture

struct TSalesInvoicesOptions {
    int Empresa = 1;
    int Facturas = 10000;
    int Clientes = 1000; // invoice i (from 1) is of customer (i - 1) % Clientes + 1
    // The invoices are dated within this date's month, in number order (the
    // first on the 1st, the last on the last day when there are enough).
    QDate Mes = QDate(2026, 3, 1);
    int Serie = 1;
    // Numbers: the prefix and 7 digits ("F0000001"), the delivery notes "A"
    // and 7 digits, so that both fit every export field.
    QString PrefijoFactura = QStringLiteral("F");
    uint32_t Semilla = 20260301;
    // The sort key kept in FacturasVentas.NumeroOrden: pass
    // sales::OrdenNumeroFactura (this library stands below sales). Required.
    QString (*NumeroOrden)(const QString& numero) = nullptr;

    // Switches; "every n-th" counts from 1 (n, 2n, ...), 0 means none.
    int RetencionCada = 5;          // invoices with withholding (15 % of the net)
    bool RetencionSinTipo = false;  // those invoices name no TipoIRPF (the posting then takes its own account)
    int DosEfectosCada = 4;         // invoices paid by "R3060" in two bills, the others by "R30" in one
    int RecargoCada = 10;           // customers of regime 1 "Con Recargo" (VAT rows with surcharge)
    int CriterioCajaCada = 0;       // customers of regime 7 "Criterio de Caja" (before the surcharge rule)
    int FinanciacionCada = 0;       // invoices with financing: the odd ones of them +2 % (prompt-payment
                                    // discount granted), the even ones -1.5 % (financing charged)
    bool PreciosConIVAIncluido = false; // VAT-inclusive prices on every invoice and note

    // Only the delivery notes, as invoicing finds them: printed (Estado 1),
    // approved (Conforme 1), invoiced to their customer (FraCliente), not
    // invoiced yet (no NumFactura), with the withholding type on the notes
    // that would bear it; no invoices, note links, VAT rows or bills.
    bool SoloAlbaranes = false;
    int TresEfectosCada = 0; // notes paid by "R306090" in three bills (before DosEfectosCada)
    // Customers whose bank account (ClientesCtaPago "1", the IBAN of kCCC)
    // carries a recurrent direct-debit mandate "MANDATO<customer>" signed on
    // the month's first day; their notes name the account in CtaPago.
    int MandatoCada = 0;
};

// What was written, in number order.
struct TSalesInvoicesFixture {
    QStringList Facturas;
    QStringList Albaranes;
    QStringList CuentasClientes; // of customers 1 .. Clientes
};

// Writes the rows in one transaction (joining the caller's when one is
// open) through the layer's bulk inserter. Throws what the database
// throws, and std::invalid_argument for options out of range (no invoices
// or customers, more than 9,999,999 invoices, no NumeroOrden, no date).
TSalesInvoicesFixture KxBuildSalesInvoices(TkxConnection& connection, const TSalesInvoicesOptions& options = {});

// What posting the invoices needs beyond them, in the fixture's company:
// its fiscal year of the invoices' month (1 January to 31 December, open,
// the entry counter at 1, the book counters empty) unless it exists, and a
// chart of 5 levels and 8-digit sub-accounts holding every account the
// invoices post to (the masters' accounts, the customers', the payment
// counterpart and `extra`, e.g. the financing accounts of the posting's
// parameters) with every parent of lengths 1 to 4. Existing rows are kept.
void KxAddSalesPostingChart(TkxConnection& connection, const TSalesInvoicesOptions& options,
                            const TSalesInvoicesFixture& fixture, const QStringList& extra = {});
