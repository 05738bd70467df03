// The VAT books on SQLite and PostgreSQL, on a year of each book filled
// before any clock: 100,000 invoices per book with two bases each, 3,000
// accounts, 10,000 cash-basis rows (of the received book's first 5,000
// invoices, made of the cash-basis kind) and one bill per issued invoice.
// - BookListing/<backend>/100000: the issued book's listing
//   (qzZEV563::TqrListadoLibroIVA) run to its rows: the book joined with its
//   bases and accounts, the header's values emptied on an invoice's repeated
//   lines, and its rows read to the end with the order counter; in turn with
//   its baseline BookListingRaw, the listing's same statement prepared once
//   straight on sqlite3 or libpq and read to the end.
// - OpenInvoice/<backend>/100000: one issued invoice in the middle of the
//   book selected by its key with its bases, bills and cash-basis rows,
//   through the components the invoice window reads them with.
// - Intrastat/<backend>/100000: the declaration of a year's dispatches
//   (tax::TqzIntrastat::Calcular by delivery-note date, through the reader
//   the sales library registers) over 100,000 lines of 20,000
//   intra-community delivery notes, and its file written; in turn with its
//   baseline IntrastatGroupBy, one prepared GROUP BY by the declaration key
//   over the same join read to the end, and the same 13-field lines built
//   as plain strings and written to a file. Forty consecutive notes (by
//   date) share one key and no two runs of notes do, so the declaration's
//   merging of consecutive lines and the GROUP BY give the same 500 rows;
//   both files are checked to hold the same lines.
// The targets are printed at the end.
#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmEfectos.h"
#include "portfolio/portfolioSchema.h"
#include "masters/qzParametrosEmpresa.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "tax/qzIntrastat.h"
#include "tax/taxLibrary.h"
#include "tax/ui/qzZEV563.h"
#include "tax/ui/taxUiLibrary.h"

#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchTaxDb.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Invoices per book, so the headers come to twice this figure and the VAT rows to four times it.
const int kFacturas = BenchSize(100000, 2000);
// Shared evenly by the two books: 3,000 gives 1,500 accounts beginning with 400 for the received
// book and 1,500 beginning with 430 for the issued one.
const int kCuentas = BenchSize(3000, 100);
// Two cash rows go to each cash-basis invoice, so 10,000 rows cover received invoices 1 to 5,000.
const int kCaja = BenchSize(10000, 200);
const QString kBase = QStringLiteral("vatbooks");

// Where the bare connection finds the same data: the database file on SQLite, the schema on
// PostgreSQL.
QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }
// Builds an eight-digit account from the book's prefix and the index padded to five digits:
// Cuenta(true, 7) gives 43000007. Accounts, headers and bills all take their codes from here,
// which keeps the listing's join complete.
QString Cuenta(bool emitida, int i) { return QStringLiteral("%1%2").arg(emitida ? QStringLiteral("430") : QStringLiteral("400")).arg(i, 5, 10, QChar(u'0')); }

// Every value is computed from the invoice number, with nothing random, so both backends hold the
// same books. The checks made before each clock rest on the counts produced here: two bases per
// invoice and one bill per issued invoice.
void Rellenar(TBenchDatabase& db)
{
    PrepararBaseImpuestos(db);
    TkxConnection& c = *db.conn;
    RunInTransaction(c, [&] {
        TkxBulkInserter cuentas(c, QStringLiteral("ZEVCuentas"),
                                {QStringLiteral("Empresa"), QStringLiteral("Cuenta"), QStringLiteral("Titulo"), QStringLiteral("NIF")});
        for (bool emitida : {false, true})
            for (int i = 0; i < kCuentas / 2; ++i)
                cuentas.Add({Variant(1), Variant(Cuenta(emitida, i)), Variant(QStringLiteral("CUENTA %1").arg(i)),
                             Variant(QStringLiteral("B%1").arg(i, 8, 10, QChar(u'0')))});
        // Sends the accounts out before any header or bill that names them is added.
        cuentas.Flush();
        TkxBulkInserter cab(c, QStringLiteral("ZEVFacturasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Fecha"), QStringLiteral("FechaEmision"), QStringLiteral("Tipo"), QStringLiteral("Cuenta"),
                             QStringLiteral("Nombre"), QStringLiteral("NIF"), QStringLiteral("Documento"),
                             QStringLiteral("ImporteFactura"), QStringLiteral("SII_Estado")});
        TkxBulkInserter iva(c, QStringLiteral("ZEVFacturasIVA"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Lin"), QStringLiteral("Base"), QStringLiteral("PorcIVA"), QStringLiteral("CuotaIVA"),
                             QStringLiteral("PorcRE"), QStringLiteral("CuotaRE"), QStringLiteral("PorcDeducible"),
                             QStringLiteral("CuotaDeducible")});
        TkxBulkInserter efectos(c, QStringLiteral("Efectos"),
                                {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Cartera"), QStringLiteral("Documento"),
                                 QStringLiteral("Cuenta"), QStringLiteral("ImportePdte"), QStringLiteral("ImporteInicial"),
                                 QStringLiteral("FechaVto"), QStringLiteral("FraContableLibro"), QStringLiteral("FraContableEjercicio"),
                                 QStringLiteral("FraContableNumero")});
        TkxBulkInserter caja(c, QStringLiteral("ZEVFacturasIVACaja"),
                             {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                              QStringLiteral("Lin"), QStringLiteral("Fecha"), QStringLiteral("Importe"), QStringLiteral("Base"),
                              QStringLiteral("IVA"), QStringLiteral("Medio")});
        const QDateTime enero(QDate(2026, 1, 1), QTime(0, 0));
        for (bool emitida : {false, true})
            for (int n = 1; n <= kFacturas; ++n) {
                // Spreads the invoices evenly over the year, in number order. With 100,000
                // invoices number 1 falls on 1 January and number 100,000 on day 99,999 * 365 /
                // 100,000 = 364, which is 31 December, so no date leaves 2026.
                const QDateTime fecha = enero.addDays((n - 1) * 365 / kFacturas);
                // Stays within 0 to kCuentas / 2 - 1, the indexes for which accounts were
                // inserted; invoice 1,500 wraps round to account 0.
                const int k = n % (kCuentas / 2);
                // Money counts ten-thousandths, so the final * 100 turns cents into units. Invoice
                // 1 gives 100 + 7,919 = 8,019 cents, or 80.19; the range runs from 1.00 to
                // 1,000.99.
                const Money b1 = Money::FromUnits((100 + (int64_t(n) * 7919) % 100000) * 100);
                // The product needs 64 bits: 100,000 * 104,729 is about 10.5 thousand million,
                // beyond an int. Invoice 1 gives 10 + 4,729 cents, or 47.39.
                const Money b2 = Money::FromUnits((10 + (int64_t(n) * 104729) % 10000) * 100);
                // Both bases are whole cents, thus multiples of 100 units, so neither division
                // loses anything. For invoice 1 the quotas are 16.8399 and 4.7390; they are not
                // rounded to cents, and the header's total of 149.1589 is the exact sum of its
                // lines.
                const Money q1 = Money::FromUnits(b1.Units() * 21 / 100), q2 = Money::FromUnits(b2.Units() / 10);
                const Money total = b1 + q1 + b2 + q2;
                // Chooses the invoices that get both the cash-basis kind in their header and the
                // two cash rows below; the two must go together.
                const bool criterioCaja = !emitida && n <= kCaja / 2;
                cab.Add({Variant(1), Variant(2026), Variant(emitida ? 1 : 0), Variant(n), Variant(fecha), Variant(fecha),
                         Variant(criterioCaja ? 7 : 0), Variant(Cuenta(emitida, k)), Variant(QStringLiteral("CUENTA %1").arg(k)),
                         Variant(QStringLiteral("B%1").arg(k, 8, 10, QChar(u'0'))),
                         Variant(QStringLiteral("%1-%2").arg(emitida ? u'V' : u'C').arg(n)), Variant(total), Variant(4)});
                // Book 1 is the issued one and 0 the received one. The deductible quota is filled
                // only for received invoices, where it is the whole quota; issued invoices carry
                // zero.
                iva.Add({Variant(1), Variant(2026), Variant(emitida ? 1 : 0), Variant(n), Variant(10000), Variant(b1),
                         Variant(Money::FromInt(21)), Variant(q1), Variant(Money()), Variant(Money()), Variant(Money::FromInt(100)),
                         Variant(emitida ? Money() : q1)});
                // The second base, at 10 %. It is what makes the listing hold two lines per
                // invoice, the count BookListing checks.
                iva.Add({Variant(1), Variant(2026), Variant(emitida ? 1 : 0), Variant(n), Variant(20000), Variant(b2),
                         Variant(Money::FromInt(10)), Variant(q2), Variant(Money()), Variant(Money()), Variant(Money::FromInt(100)),
                         Variant(emitida ? Money() : q2)});
                // The bill points back to its invoice through the book, year and number in the
                // FraContable fields. OpenInvoice finds it by portfolio 0 with that year and
                // number, so these values and its filter must change together.
                if (emitida)
                    efectos.Add({Variant(1), Variant(n), Variant(0), Variant(QStringLiteral("V-%1").arg(n)), Variant(Cuenta(true, k)),
                                 Variant(total), Variant(total), Variant(fecha.addDays(30)), Variant(1), Variant(2026), Variant(n)});
                // Two collections of half the invoice each, dated ten and twenty days after it.
                if (criterioCaja)
                    for (int l = 1; l <= 2; ++l)
                        caja.Add({Variant(1), Variant(2026), Variant(0), Variant(n), Variant(l * 10000), Variant(fecha.addDays(l * 10)),
                                  Variant(Money::FromUnits(total.Units() / 2)), Variant(Money::FromUnits((b1 + b2).Units() / 2)),
                                  Variant(Money::FromUnits((q1 + q2).Units() / 2)), Variant(1)});
            }
        // Flushed by hand to fix the order of the rows still pending: headers before the bases,
        // bills and cash rows that carry their number. Left to the end of the scope, the inserters
        // would be destroyed in reverse order of declaration, with caja first.
        cuentas.Flush();
        cab.Flush();
        iva.Flush();
        efectos.Flush();
        caja.Flush();
    });
    // Done after the commit. A freshly loaded PostgreSQL table may have no statistics yet, and the
    // planner could then choose poor plans for the timed queries.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

// ---------------------------------------------------------------- book listing

void BookListing(benchmark::State& state, TkxBackend backend)
{
    // The name and the filler are the same as in OpenInvoice, so both cases work on the same kind
    // of data. A null result ends the case before anything is measured.
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    tax::qzZEV563::TqrListadoLibroIVA report(nullptr, db->conn.get(), true);
    // Nothing is printed: the rows stay in the report's query, and the loop below walks them
    // itself.
    report.Output = TkxLineReportOutput::lroOwner;
    // Its rows read to the end, with the order counter of the first lines.
    int64_t filas = 0, facturas = 0;
    // Serves both as the checking run and as the timed side. It adds to filas on every call, so
    // that total means one listing only after the first call.
    const auto listado = [&] {
        report.Execute();
        TDataSet* ds = report.QueryMaker()->GetQuery();
        const int nCampos = static_cast<int>(ds->Fields().size());
        for (ds->First(); !ds->Eof(); ds->Next()) {
            report.AccumulateTotals();
            // Every field is fetched, as a window or a printout would do; DoNotOptimize keeps the
            // compiler from dropping values that nobody uses.
            for (int i = 0; i < nCampos; ++i) benchmark::DoNotOptimize(ds->Fields()[size_t(i)]->Value());
            ++filas;
        }
        // Asking the dataset for its record count is part of each timed run. The value is in rows,
        // two per invoice.
        facturas = ds->RecordCount();
    };
    // Must run before the bare statement is built: it leaves the report's query with its final
    // text and parameter values, which are copied from it below. It also keeps the first execution
    // out of the measurement.
    listado();
    if (filas != 2 * kFacturas) return state.SkipWithError("the listing does not hold two lines an invoice");
    // The same statement, bare.
    TkxQuery* q = report.QueryMaker()->GetQuery();
    // Taking text and values from the listing's own query keeps the baseline on the same statement
    // if the listing changes. It opens its own access to the database through Donde.
    kxBenchRaw::TRawStatement raw(backend, Donde(*db), q->SQLText(), kxBenchRaw::ValuesOf(*q));
    int64_t crudas = 0;
    // An untimed read that counts the rows, so a bare statement that reads too few or too many
    // cannot pass as a baseline.
    raw.Run([&] { ++crudas; });
    if (crudas != 2 * kFacturas) return state.SkipWithError("the bare statement does not read the listing's rows");
    const int columnas = report.QueryMaker()->Columns.Count();
    const std::string b = NombreMotor(backend);
    // The names given here are the keys under which Resumen looks up the times, so a change must
    // be made in both places.
    MedirEnTurno(state, {TimedSide("BookListingRaw/" + b,
                                   [&] {
                                       raw.Run([&] {
                                           for (int i = 0; i < columnas; ++i) benchmark::DoNotOptimize(raw.Text(i));
                                       });
                                   }),
                         TimedSide("BookListing/" + b, listado)},
                 false);
    benchmark::DoNotOptimize(facturas);
}

// ---------------------------------------------------------------- one invoice

void OpenInvoice(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    TkxConnection* c = db->conn.get();
    // The components are created once, before the clock, and reused by every opening; only their
    // selections are measured.
    std::unique_ptr<accounting::TdcZEVFacturasCab> cab(CreateDataComponent<accounting::TdcZEVFacturasCab>(nullptr, c));
    cab->SetEmitidas(true);
    std::unique_ptr<accounting::TdcZEVFacturasIVA> iva(CreateDataComponent<accounting::TdcZEVFacturasIVA>(nullptr, c));
    std::unique_ptr<accounting::TdcZEVFacturasIVACaja> caja(CreateDataComponent<accounting::TdcZEVFacturasIVACaja>(nullptr, c));
    std::unique_ptr<portfolio::TdcEfectos> efectos(CreateDataComponent<portfolio::TdcEfectos>(nullptr, c));
    efectos->SetTipoCartera(portfolio::TCartera::Cobro);
    const QStringList clave{QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero")};
    // One comparison operator for each of the three filter fields. The bills' filter also has
    // three fields, so it can share this list.
    const Variant iguales3(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
    int numero = kFacturas / 2;
    int64_t leidas = 0;
    // Each call opens the next invoice rather than the same one, so repeated iterations do not
    // keep asking for identical rows.
    const auto abrir = [&] {
        const Variant k(VariantList{Variant(2026), Variant(1), Variant(numero)});
        cab->SelectByPKOrRaise(k);
        iva->SelectWhere(clave, 0, QStringLiteral("Lin"), k, iguales3);
        // Issued invoices were given no cash rows, so this comes back empty; the query is still
        // part of opening the invoice and its time counts.
        caja->SelectWhere(clave, 0, QStringLiteral("Lin"), k, iguales3);
        efectos->SelectWhere({QStringLiteral("Cartera"), QStringLiteral("FraContableEjercicio"), QStringLiteral("FraContableNumero")}, 0,
                             QStringLiteral("FechaVto"), Variant(VariantList{Variant(0), Variant(2026), Variant(numero)}), iguales3);
        leidas += iva->Query()->RecordCount() + efectos->Query()->RecordCount();
        // Moves on and wraps within 1 to kFacturas: 50,000 is followed by 50,001, and 100,000 by
        // 1. The number therefore always exists, however many iterations run.
        numero = numero % kFacturas + 1;
    };
    abrir();
    // Two bases plus one bill. The check is valid only after the first call, since leidas keeps
    // growing.
    if (leidas != 3) return state.SkipWithError("the invoice does not have its two bases and its bill");
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {TimedSide("OpenInvoice/" + b, abrir)});
    benchmark::DoNotOptimize(leidas);
}

// ---------------------------------------------------------------- Intrastat

const int kLineasIntrastat = BenchSize(100000, 2000);
const int kLineasAlbaran = 5;
// With five lines a note, one key covers 200 lines, so 100,000 lines give 500 declaration rows.
const int kAlbaranesClave = 40; // consecutive notes of one declaration key
const QString kBaseIntrastat = QStringLiteral("vatbooks_intrastat");

// The year's intra-community delivery notes of company 1 (postcode 46001),
// all invoiced (state 2), five lines each; the notes of one run of forty
// share their country, delivery terms and their lines' commodity code.
void RellenarIntrastat(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, sales::SalesTables());
    c.ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre, NIF, Decimales) VALUES (1, 'Empresa 1', 'B12345671', 2)"));
    // The declaration takes its province from the first two digits, here 46.
    masters::SetParametroEmpresa(&c, 1, QStringLiteral("CPostal"), QStringLiteral("46001"));
    const QStringList paises{QStringLiteral("FR"), QStringLiteral("DE"), QStringLiteral("IT"), QStringLiteral("PT"),
                             QStringLiteral("NL")};
    const QStringList incoterms{QStringLiteral("EXW"), QStringLiteral("FCA"), QStringLiteral("DAP")};
    // 100,000 lines give 20,000 notes, numbered A000001 to A020000.
    const int albaranes = kLineasIntrastat / kLineasAlbaran;
    RunInTransaction(c, [&] {
        TkxBulkInserter cab(c, QStringLiteral("AlbaranesVentasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("VenCliente"),
                             QStringLiteral("Cotizacion"), QStringLiteral("RegimenIVA"), QStringLiteral("Estado"), QStringLiteral("VenPais"),
                             QStringLiteral("IncotermsCodigo"), QStringLiteral("IntrastatDeclarar"), QStringLiteral("IntrastatNaturaleza"),
                             QStringLiteral("IntrastatModoTransporte")});
        TkxBulkInserter lin(c, QStringLiteral("AlbaranesVentasLin"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Producto"),
                             QStringLiteral("Cantidad"), QStringLiteral("Importe"), QStringLiteral("Descripcion"),
                             QStringLiteral("IntrastatCodigoNC"), QStringLiteral("IntrastatPaisOrigen"),
                             QStringLiteral("IntrastatRegimenEstadistico"), QStringLiteral("IntrastatMasaNeta"),
                             QStringLiteral("IntrastatUnidadSuplementaria"), QStringLiteral("IntrastatImporteFacturado"),
                             QStringLiteral("IntrastatValorEstadistico")});
        const QDateTime enero(QDate(2026, 1, 1), QTime(0, 0));
        for (int a = 0; a < albaranes; ++a) {
            // The index of the run of forty: notes 0 to 39 give 0, notes 40 to 79 give 1. The
            // second loop must derive it in the same way, or headers and lines would disagree.
            const int clave = a / kAlbaranesClave;
            const QString numero = QStringLiteral("A%1").arg(a + 1, 6, 10, QChar(u'0'));
            // Country and delivery terms repeat every 15 runs (5 * 3); the commodity code built
            // from clave in the lines is what keeps the keys distinct. Run 7 gets IT, FCA and
            // 84710007. Tax regime 4 is the one the bare statement filters on.
            cab.Add({Variant(1), Variant(numero), Variant(enero.addDays(int(int64_t(a) * 365 / albaranes))), Variant(1 + clave % 50),
                     Variant(1), Variant(4), Variant(2), Variant(paises[clave % paises.size()]),
                     Variant(incoterms[(clave / paises.size()) % incoterms.size()]), Variant(1), Variant(QStringLiteral("11")),
                     Variant(QStringLiteral("3"))});
        }
        // The lines after every header is written (their key refers to it).
        cab.Flush();
        for (int a = 0; a < albaranes; ++a) {
            const int clave = a / kAlbaranesClave;
            const QString numero = QStringLiteral("A%1").arg(a + 1, 6, 10, QChar(u'0'));
            for (int l = 1; l <= kLineasAlbaran; ++l) {
                // A running line number over the whole year, from 1, which varies the amounts and
                // weights. Amounts are whole, from 100 to 999; weights have four decimals, from
                // 1.0000 to 10.9998, so the totals really depend on the rounding to three
                // decimals.
                const int64_t k = int64_t(a) * kLineasAlbaran + l;
                lin.Add({Variant(1), Variant(numero), Variant(l * 10000), Variant(QStringLiteral("P%1").arg(l)),
                         Variant(Money::FromInt(10)), Variant(Money::FromUnits((100 + k % 900) * 10000)),
                         Variant(QStringLiteral("PRODUCTO %1").arg(l)), Variant(QStringLiteral("8471%1").arg(clave, 4, 10, QChar(u'0'))),
                         Variant(QStringLiteral("ES")), Variant(1), Variant(Money::FromUnits(10000 + (k * 7919) % 99999)),
                         Variant(Money()), Variant(Money::FromUnits((100 + k % 900) * 10000)),
                         Variant(Money::FromUnits((100 + k % 900) * 10000))});
            }
        }
        lin.Flush();
    });
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

// A file's lines, sorted.
QStringList LineasOrdenadas(const QString& fichero)
{
    // A file that cannot be opened gives an empty list, which would equal another empty list; the
    // caller therefore checks the number of lines as well. Sorting is needed because a GROUP BY
    // without ORDER BY promises no row order.
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    std::sort(l.begin(), l.end());
    return l;
}

void Intrastat(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBaseIntrastat, &RellenarIntrastat);
    if (!db) return;
    SetUpBenchSession(*db);
    // Removed with its contents when the case ends, whichever way it returns.
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("intrastat.txt"));
    const QString ficheroRaw = dir.filePath(QStringLiteral("intrastat_raw.txt"));
    tax::TqzIntrastat intrastat(nullptr, db->conn.get());
    int filas = 0;
    // Calculates and writes the file in one go, so both are timed. A false result stops the run
    // with an exception instead of timing an incomplete declaration.
    const auto declaracion = [&] {
        if (!intrastat.Calcular(1, QStringLiteral("01-01-2026..31-12-2026"), true)) throw std::runtime_error("notes left to invoice");
        intrastat.GenerarFichero(fichero);
        filas = intrastat.Tabla()->DataSet()->RecordCount();
    };
    // The same rows (the same join) grouped by the declaration's key in one
    // statement; the province is the company's, as the declaration reads it.
    const TkxDialect& d = db->conn->Dialect();
    // Column 0 tells whether the row is declared, columns 1 to 8 are the key as text and 9 to 12
    // the sums; agrupado reads them by these positions. The sums come from the dialect because the
    // two backends do not add money in the same SQL.
    const QString sql =
        QStringLiteral("SELECT CASE WHEN c.IntrastatDeclarar = 1 AND TRIM(COALESCE(l.IntrastatCodigoNC, '')) <> '' THEN 1 ELSE 0 END, "
                       "c.VenPais, c.IncotermsCodigo, c.IntrastatNaturaleza, c.IntrastatModoTransporte, c.IntrastatPuerto, "
                       "l.IntrastatCodigoNC, l.IntrastatPaisOrigen, l.IntrastatRegimenEstadistico, %1, %2, %3, %4 "
                       "FROM AlbaranesVentasCab c LEFT JOIN AlbaranesVentasLin l ON l.Empresa = c.Empresa AND l.Numero = c.Numero "
                       "LEFT JOIN FacturasVentas f ON f.Empresa = c.Empresa AND f.Numero = c.NumFactura "
                       "WHERE c.Empresa = :PARAM_EMPRESA AND c.RegimenIVA = 4 AND c.Fecha >= :DESDE AND c.Fecha < :HASTA "
                       "GROUP BY c.IntrastatDeclarar, c.VenPais, c.IncotermsCodigo, c.IntrastatNaturaleza, "
                       "c.IntrastatModoTransporte, c.IntrastatPuerto, l.IntrastatCodigoNC, l.IntrastatPaisOrigen, "
                       "l.IntrastatRegimenEstadistico")
            .arg(d.SumMoney(QStringLiteral("l.IntrastatMasaNeta")), d.SumMoney(QStringLiteral("l.IntrastatUnidadSuplementaria")),
                 d.SumMoney(QStringLiteral("l.IntrastatImporteFacturado")), d.SumMoney(QStringLiteral("l.IntrastatValorEstadistico")));
    const bool lite = backend == TkxBackend::SQLite;
    // The dates as each driver stores them.
    const QString desde = lite ? QStringLiteral("2026-01-01 00:00:00.000") : QStringLiteral("2026-01-01 00:00:00");
    // The upper limit is the first moment of the next year and is excluded, so all of 31 December
    // is counted, matching the closed interval given to Calcular.
    const QString hasta = lite ? QStringLiteral("2027-01-01 00:00:00.000") : QStringLiteral("2027-01-01 00:00:00");
    kxBenchRaw::TRawStatement raw(backend, Donde(*db), sql, {Variant(1), Variant(desde), Variant(hasta)});
    const QString provincia = masters::TqzParametrosEmpresa(db->conn.get()).GetCPostal().left(2);
    int filasRaw = 0;
    // Turns a sum into the file's number format: rounded after adding, with a decimal comma. Empty
    // text, as a NULL sum gives, and text that does not parse both become zero.
    const auto numero = [](const QString& texto, int decimales) {
        const std::optional<Money> m = Money::FromSqlText(texto.isEmpty() ? QStringLiteral("0") : texto);
        return (m ? *m : Money()).Rounded(decimales).ToSqlText().replace(u'.', u',');
    };
    const auto agrupado = [&] {
        QByteArray salida;
        filasRaw = 0;
        raw.Run([&] {
            ++filasRaw;
            // Leaves only this row's callback. An undeclared group is counted in filasRaw but not
            // written to the file.
            if (raw.Int(0) != 1) return;
            QString linea;
            for (int i = 1; i <= 8; ++i) {
                linea += raw.Text(i);
                linea += u';';
                // The province follows the country as the second field: eight key texts, the
                // province and four amounts make the 13 fields.
                if (i == 1) linea += provincia + u';';
            }
            // Weight and supplementary units take three decimals and the two values take two; the
            // last field has no semicolon after it. Any difference here makes the comparison of
            // the files fail.
            linea += numero(raw.Text(9), 3) + u';' + numero(raw.Text(10), 3) + u';' + numero(raw.Text(11), 2) + u';' +
                     numero(raw.Text(12), 2);
            salida += linea.toLatin1();
            salida += "\r\n";
        });
        QFile f(ficheroRaw);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write the bare file");
        f.write(salida);
    };
    // Run before each side, so each writes a new file and a leftover from an earlier run cannot be
    // mistaken for its output.
    const auto quitar = [&] {
        QFile::remove(fichero);
        QFile::remove(ficheroRaw);
    };
    quitar();
    declaracion();
    agrupado();
    // 100,000 / (5 * 40) = 500 rows. It assumes the line count is a multiple of 200, as 2,000 is
    // too, giving 10.
    const int esperadas = kLineasIntrastat / (kLineasAlbaran * kAlbaranesClave);
    if (filas != esperadas || filasRaw != esperadas)
        return state.SkipWithError(("the declaration does not hold one row a key: " + std::to_string(filas) + " and " +
                                    std::to_string(filasRaw))
                                       .c_str());
    // The size check also catches the case where both files are missing or empty and so compare
    // equal.
    if (LineasOrdenadas(fichero) != LineasOrdenadas(ficheroRaw) || LineasOrdenadas(fichero).size() != esperadas)
        return state.SkipWithError("the two files do not hold the same lines");
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {SideWithSetUp("IntrastatGroupBy/" + b, quitar, agrupado), SideWithSetUp("Intrastat/" + b, quitar, declaracion)},
                 false);
}

// Prints one backend's results. A case that was filtered out or skipped leaves no time, so each
// ratio is printed only when both of its sides are present; otherwise at() would throw. Times are
// kept in seconds, hence the factor 1e3 for milliseconds.
void Resumen(const std::string& b)
{
    Objetivo("BookListing", b, 2000, ", within 2 x");
    const auto& m = Medidas();
    if (m.count("BookListing/" + b) && m.count("BookListingRaw/" + b))
        std::printf("%-28s %10.2f x\n", ("BookListing / Raw, " + b).c_str(), m.at("BookListing/" + b) / m.at("BookListingRaw/" + b));
    Objetivo("OpenInvoice", b, 20);
    if (m.count("Intrastat/" + b) && m.count("IntrastatGroupBy/" + b))
        std::printf("%-28s %10.2f ms   %6.2f x the GROUP BY and plain file (%.2f ms, within 2 x)\n", ("Intrastat, " + b).c_str(),
                    m.at("Intrastat/" + b) * 1e3, m.at("Intrastat/" + b) / m.at("IntrastatGroupBy/" + b),
                    m.at("IntrastatGroupBy/" + b) * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    // Lets the program run on a machine without a display, while respecting a platform already
    // chosen. Qt reads the variable when the application object is built, so it must be set before
    // that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    // The sales library has to be here: it registers the delivery-note reader that the Intrastat
    // declaration uses.
    RegisterLibraries({&tax::Library(), &tax::UiLibrary(), &sales::Library()});
    // The same two decimals as the company row inserted by RellenarIntrastat.
    masters::RegistroEmpresaActiva().Decimales = 2;
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        // The 100000 in the names is fixed text and does not follow kFacturas or kLineasIntrastat
        // when BenchSize gives the smaller size.
        RegistrarCaso("BookListing/" + b + "/100000", &BookListing, backend, 5);
        RegistrarCaso("OpenInvoice/" + b + "/100000", &OpenInvoice, backend, 200);
        RegistrarCaso("Intrastat/" + b + "/100000", &Intrastat, backend, 5);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    std::printf("\nTargets of this run (median per iteration):\n");
    // These texts must equal what NombreMotor returns, since they complete the keys of the
    // recorded times.
    for (const std::string b : {"sqlite", "postgresql"}) Resumen(b);
    // The main connection is let go before the databases that own the connections are destroyed,
    // so no pointer to a closed one remains; both happen while the application object still
    // exists.
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
