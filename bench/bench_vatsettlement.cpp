// The VAT settlement of a year on SQLite and PostgreSQL, on one company's
// year filled before any clock: 1,000,000 VAT-book bases (two per invoice,
// half in each book) of every kind and nature, at 21, 10 and 4 % and exempt
// bases at 0 %, with surcharge on some issued invoices; 20,000
// cash-criterion collections and payments (one per cash-criterion invoice,
// half of it); and the journal lines of the VAT accounts (one entry for ten
// invoices, a tenth of them drafts) with their counterparts.
// - Settlement/<backend>/1000000: tax::TNURLiquidacionIVA::Calcular of the
//   whole year (both books' totals, the cash-criterion VAT per rate and the
//   boxes) and the totals of the received and issued VAT accounts.
// - File303/<backend>/1000000: the same computation, the form-303 text made
//   from its record and written to a file.
// - GroupBy/<backend>/1000000, the baseline: the same sums read straight
//   with prepared statements on sqlite3 or libpq: one GROUP BY of the book
//   rows by book, kind, nature, base kind and rates, one of the
//   cash-criterion lines by book and one of the VAT accounts' journal lines
//   by account, each read to the end.
// The settlement computes from the rows (no kept per-period totals): its
// target is to stay within 2 x of the GroupBy. The accrued and deductible
// totals of the settlement are checked against the baseline's rows.
#include "accounting/accountingSchema.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxSchema.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "tax/qzZEVTotalesFacturas.h"
#include "tax/taxLibrary.h"
#include "tax/taxModelo303.h"

#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchTaxDb.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// A full run uses 1,000,000 bases and a small one 2,000. The invoices per book (250,000 or 500)
// and the entries (50,000 or 100) derive from it, so a new size should stay a multiple of 20 to
// divide without remainder.
const int kBases = BenchSize(1000000, 2000);
const int kFacturasLibro = kBases / 4; // two bases an invoice, two books
// Caps the collections of each book. Kind 7 falls on one invoice in twenty, 12,500 of 250,000 per
// book (25 of 500 in a small run), so the cap is reached and the last kind-7 invoices get no
// collection.
const int kCajaLibro = BenchSize(10000, 20);
const int kAsientos = kBases / 20;
const QString kBase = QStringLiteral("vatsettlement");
const QString kAno = QStringLiteral("01-01-2026..31-12-2026");

// The raw statements take the place of the tables as one text: the database for SQLite, the schema
// for PostgreSQL.
QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

// The kinds of each book in turn (n % 20 of the invoice's number).
int Tipo(int libro, int n)
{
    // Each table needs exactly 20 entries because it is indexed by n % 20. Both end in 7, so
    // invoices 19, 39, 59 and so on are the cash-criterion ones in either book.
    static const int emitidas[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
    static const int recibidas[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 2, 3, 4, 5, 6, 9, 7};
    return (libro == 1 ? emitidas : recibidas)[n % 20];
}

// Issued kinds that carry no VAT: exempt, exports, intra-community and
// reverse-charge deliveries.
bool SinIVA(int libro, int tipo) { return libro == 1 && (tipo == 1 || tipo == 3 || tipo == 4 || tipo == 5); }

// The order matters: Rellenar takes indexes 0 to 2 as input VAT, posted to the debit side, and 3
// to 5 as output VAT, posted to the credit side. Settlement also expects three accounts of each
// group.
const char* kCuentasIVA[] = {"47200021", "47200010", "47200004", "47700021", "47700010", "47700004"};

// Fills the database for both cases, which pass it to BaseDeCaso under the same base name. The
// values come from arithmetic on the invoice or entry number, without random numbers, so every
// fill holds the same rows and totals.
void Rellenar(TBenchDatabase& db)
{
    PrepararBaseImpuestos(db);
    TkxConnection& c = *db.conn;
    // One transaction holds all the inserts, so a failure midway leaves no half-filled year, and
    // SQLite does not have to sync to disk for each batch.
    RunInTransaction(c, [&] {
        TkxBulkInserter cuentas(c, QStringLiteral("ZEVCuentas"), {QStringLiteral("Empresa"), QStringLiteral("Cuenta"), QStringLiteral("Titulo")});
        for (const char* cuenta : kCuentasIVA)
            cuentas.Add({Variant(1), Variant(QString::fromLatin1(cuenta)), Variant(QStringLiteral("IVA ") + QString::fromLatin1(cuenta))});
        // The counterpart accounts, used by the invoice headers and by the second line of every
        // entry.
        cuentas.Add({Variant(1), Variant(QStringLiteral("40000001")), Variant(QStringLiteral("PROVEEDOR"))});
        cuentas.Add({Variant(1), Variant(QStringLiteral("43000001")), Variant(QStringLiteral("CLIENTE"))});
        cuentas.Flush();
        TkxBulkInserter cab(c, QStringLiteral("ZEVFacturasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Naturaleza"), QStringLiteral("Cuenta"),
                             QStringLiteral("ImporteFactura")});
        TkxBulkInserter iva(c, QStringLiteral("ZEVFacturasIVA"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Lin"), QStringLiteral("Base"), QStringLiteral("PorcIVA"), QStringLiteral("CuotaIVA"),
                             QStringLiteral("PorcRE"), QStringLiteral("CuotaRE"), QStringLiteral("TipoBase"),
                             QStringLiteral("CuotaDeducible")});
        TkxBulkInserter caja(c, QStringLiteral("ZEVFacturasIVACaja"),
                             {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                              QStringLiteral("Lin"), QStringLiteral("Fecha"), QStringLiteral("Importe"), QStringLiteral("Base"),
                              QStringLiteral("IVA"), QStringLiteral("Medio")});
        const QDateTime enero(QDate(2026, 1, 1), QTime(0, 0));
        const int tipos[3] = {21, 10, 4};
        const int recargos[3] = {52, 14, 5}; // tenths
        for (int libro : {0, 1}) {
            int cobros = 0;
            for (int n = 1; n <= kFacturasLibro; ++n) {
                // Spreads the invoices evenly over the year: number 1 gives day 0, January 1, and
                // number 250,000 gives 249,999 * 365 / 250,000 = 364, December 31. Every date is
                // at midnight, which the upper bound in TAgrupado relies on.
                const QDateTime fecha = enero.addDays(int(int64_t(n - 1) * 365 / kFacturasLibro));
                const int tipo = Tipo(libro, n);
                // 37 and 41 share no factor with the cycle of 20 kinds, so over the year
                // corrections by nature and negative invoices meet every kind instead of always
                // the same ones.
                const int naturaleza = n % 37 == 0 ? 1 : 0;
                const bool abono = n % 41 == 0;
                Money bases, cuotas, total;
                for (int l = 1; l <= 2; ++l) {
                    // The first base never gets index 3 and the second does one time in four.
                    // Invoice 10 gives 10 % 3 = 1, the 10 % rate, and (10 / 3) % 4 = 3, exempt.
                    // The arrays have no index 3, so the k == 3 test below must come before
                    // tipos[k] is read.
                    const int k = l == 1 ? n % 3 : (n / 3) % 4; // rates 21, 10, 4 and exempt
                    const int porc = SinIVA(libro, tipo) || k == 3 ? 0 : tipos[k];
                    // Amounts are in units of a ten-thousandth, and the final * 100 makes every
                    // base whole cents, from 1.00 to 1,000.99. Invoice 1, first base: (100 + 7919)
                    // * 100 = 801,900 units, 80.19. The product needs 64 bits: 250,000 * 104,729
                    // is about 26 thousand million.
                    int64_t base = (100 + (int64_t(n) * (l == 1 ? 7919 : 104729)) % 100000) * 100;
                    if (abono) base = -base;
                    const Money b = Money::FromUnits(base);
                    // The division is exact because the base is a multiple of 100 units: 801,900
                    // at 10 % gives 80,190, or 8.019. The VAT is not rounded to cents.
                    const Money q = Money::FromUnits(base * porc / 100);
                    // The porc > 0 condition also protects recargos[k] below, since an exempt base
                    // may have k = 3.
                    const bool recargo = libro == 1 && tipo == 0 && porc > 0 && n % 11 == 0;
                    // Tenths of a percent to units: 52 * 1000 = 52,000, that is 5.2. The surcharge
                    // amount on the next line divides by 1000 for the same tenths and drops any
                    // fraction of a unit.
                    const Money porcRE = recargo ? Money::FromUnits(int64_t(recargos[k]) * 1000) : Money();
                    const Money re = recargo ? Money::FromUnits(base * recargos[k] / 1000) : Money();
                    const Money deducible = libro == 0 && tipo != 1 ? q : Money();
                    iva.Add({Variant(1), Variant(2026), Variant(libro), Variant(n), Variant(l), Variant(b), Variant(Money::FromInt(porc)),
                             Variant(q), Variant(porcRE), Variant(re), Variant(n % 5 == 0 ? 1 : 0), Variant(deducible)});
                    bases += b;
                    cuotas += q;
                    total += b + q + re;
                }
                // The header is added after its bases because its total, surcharge included, is
                // only known once both have been computed.
                cab.Add({Variant(1), Variant(2026), Variant(libro), Variant(n), Variant(fecha), Variant(tipo), Variant(naturaleza),
                         Variant(libro == 1 ? QStringLiteral("43000001") : QStringLiteral("40000001")), Variant(total)});
                // Half of the invoice is settled 15 days later. Invoice 19 of the received book
                // has bases of 505.61 at 10 % and 899.51 at 4 %, so its VAT is 86.5414 and the
                // line carries 43.2707. The cap ends the lines with invoice 199,999, dated in
                // October, so no payment date leaves the year.
                if (tipo == 7 && cobros < kCajaLibro) {
                    ++cobros;
                    caja.Add({Variant(1), Variant(2026), Variant(libro), Variant(n), Variant(1), Variant(fecha.addDays(15)),
                              Variant(Money::FromUnits(total.Units() / 2)), Variant(Money::FromUnits(bases.Units() / 2)),
                              Variant(Money::FromUnits(cuotas.Units() / 2)), Variant(1)});
                }
            }
        }
        // Headers are flushed before the bases and collections that refer to them by company,
        // year, book and number.
        cab.Flush();
        iva.Flush();
        caja.Flush();
        TkxBulkInserter asientos(c, QStringLiteral("ZEVAsientosCab"),
                                 {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"), QStringLiteral("Estado"),
                                  QStringLiteral("Fecha"), QStringLiteral("Mes")});
        TkxBulkInserter lineas(c, QStringLiteral("ZEVAsientosLin"),
                               {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"), QStringLiteral("Linea"),
                                QStringLiteral("Cuenta"), QStringLiteral("Signo"), QStringLiteral("Importe")});
        for (int a = 1; a <= kAsientos; ++a) {
            const QDateTime fecha = enero.addDays(int(int64_t(a - 1) * 365 / kAsientos));
            // Every tenth entry gets state 0, a draft, which the baseline leaves out with Estado =
            // 1. Drafts have even numbers, so they touch only some of the six accounts, and each
            // account keeps posted entries.
            asientos.Add({Variant(1), Variant(2026), Variant(a), Variant(a % 10 == 0 ? 0 : 1), Variant(fecha), Variant(fecha.date().month())});
        }
        asientos.Flush();
        for (int a = 1; a <= kAsientos; ++a) {
            const int k = a % 6;
            const bool soportado = k < 3;
            const Money importe = Money::FromUnits((100 + (int64_t(a) * 7919) % 100000) * 21);
            // Both lines carry the same amount on opposite sides, so each entry balances. Entry 1
            // has k = 1: 47200010 on the debit side and 40000001 on the credit side, for 8,019 *
            // 21 = 168,399 units, or 16.8399.
            lineas.Add({Variant(1), Variant(2026), Variant(a), Variant(1), Variant(QString::fromLatin1(kCuentasIVA[k])),
                        Variant(soportado ? QStringLiteral("D") : QStringLiteral("H")), Variant(importe)});
            lineas.Add({Variant(1), Variant(2026), Variant(a), Variant(2),
                        Variant(soportado ? QStringLiteral("40000001") : QStringLiteral("43000001")),
                        Variant(soportado ? QStringLiteral("H") : QStringLiteral("D")), Variant(importe)});
        }
        lineas.Flush();
    });
    // Runs after the commit, to give PostgreSQL's planner statistics on the loaded rows. Otherwise
    // its plans, and the times, would depend on whether autovacuum had already passed.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

// The settlement of the year as the settlement window computes it: the
// boxes and the totals of both books' VAT accounts.
struct TLiquidacion {
    // The three objects share the caller's connection, which must outlive them, and are reused by
    // every timed run.
    explicit TLiquidacion(TkxConnection* c) : liquidacion(nullptr, c), soportado(nullptr, c), repercutido(nullptr, c) {}
    void Calcular()
    {
        liquidacion.Calcular(kAno, Money());
        soportado.Calcular(kAno, false);
        repercutido.Calcular(kAno, false);
    }
    tax::TNURLiquidacionIVA liquidacion;
    tax::TNURTotalesCuentasIVASoportado soportado;
    tax::TNURTotalesCuentasIVARepercutido repercutido;
};

// The three bare statements of the same sums.
struct TAgrupado {
    // The three statements bind the same list, so each must name its parameters in the order
    // company, from, to. They are prepared once here and run again by each Leer.
    TAgrupado(TkxBackend backend, const TBenchDatabase& db)
    {
        const TkxDialect& d = DialectOf(backend);
        const bool lite = backend == TkxBackend::SQLite;
        // SQLite has no date type and compares these values as text, so the bounds must have the
        // format of the stored dates. A bound without milliseconds sorts before the same instant
        // written with .000, and December 31 would drop out.
        const QString desde = lite ? QStringLiteral("2026-01-01 00:00:00.000") : QStringLiteral("2026-01-01 00:00:00");
        const QString hasta = lite ? QStringLiteral("2026-12-31 00:00:00.000") : QStringLiteral("2026-12-31 00:00:00");
        const QList<Variant> valores{Variant(1), Variant(desde), Variant(hasta)};
        // Leer reads the columns by position, 0 to 10 in the order of the SELECT, so a column
        // added in the middle shifts its indexes and the GROUP BY numbers. In N, nature 1 wins
        // over a negative base; both count as corrections.
        libros = std::make_unique<kxBenchRaw::TRawStatement>(
            backend, Donde(db),
            QStringLiteral("SELECT C.Libro, C.Tipo, CASE WHEN C.Naturaleza = 1 THEN 1 WHEN I.Base < 0 THEN 2 ELSE 0 END AS N, "
                           "I.TipoBase, I.PorcIVA, I.PorcRE, COUNT(*) AS K, %1 AS B, %2 AS Q, %3 AS R, %4 AS D "
                           "FROM ZEVFacturasCab C LEFT JOIN ZEVFacturasIVA I ON I.Empresa = C.Empresa AND I.Ejercicio = C.Ejercicio "
                           "AND I.Libro = C.Libro AND I.Numero = C.Numero "
                           "WHERE C.Empresa = :E AND C.Fecha >= :DESDE AND C.Fecha <= :HASTA GROUP BY 1, 2, 3, 4, 5, 6")
                .arg(d.SumMoney(QStringLiteral("I.Base")), d.SumMoney(QStringLiteral("I.CuotaIVA")),
                     d.SumMoney(QStringLiteral("I.CuotaRE")), d.SumMoney(QStringLiteral("I.CuotaDeducible"))),
            valores);
        // Filtered by the date of payment, not of the invoice, because cash-criterion VAT belongs
        // to the period in which it is paid.
        caja = std::make_unique<kxBenchRaw::TRawStatement>(
            backend, Donde(db),
            QStringLiteral("SELECT Libro, %1 AS B, %2 AS Q FROM ZEVFacturasIVACaja "
                           "WHERE Empresa = :E AND Fecha >= :DESDE AND Fecha <= :HASTA GROUP BY Libro")
                .arg(d.SumMoney(QStringLiteral("Base")), d.SumMoney(QStringLiteral("IVA"))),
            valores);
        // The % signs of the LIKE patterns survive QString::arg because no digit follows them; a
        // pattern such as '%47' would be taken for a placeholder.
        cuentas = std::make_unique<kxBenchRaw::TRawStatement>(
            backend, Donde(db),
            QStringLiteral("SELECT L.Cuenta, %1 AS D, %2 AS H, COUNT(*) AS K FROM ZEVAsientosCab A JOIN ZEVAsientosLin L "
                           "ON L.Empresa = A.Empresa AND L.Ejercicio = A.Ejercicio AND L.Numero = A.Numero "
                           "WHERE A.Empresa = :E AND A.Estado = 1 AND A.Fecha >= :DESDE AND A.Fecha <= :HASTA "
                           "AND (L.Cuenta LIKE '472%' OR L.Cuenta LIKE '477%') GROUP BY L.Cuenta")
                .arg(d.SumMoney(QStringLiteral("L.Debe")), d.SumMoney(QStringLiteral("L.Haber"))),
            valores);
    }
    // An empty or unreadable sum counts as zero without an error, so a misread VAT amount would
    // only show in the comparison made by Settlement.
    static Money Importe(const QString& texto) { return texto.isEmpty() ? Money() : Money::FromSqlText(texto).value_or(Money()); }
    // Reads the three to the end, and the accrued and deductible totals of
    // the settlement from their rows.
    void Leer()
    {
        // The same object is read in every iteration, so the totals must restart or they would add
        // up from run to run.
        devengado = Money();
        deducible = Money();
        filas = 0;
        libros->Run([&] {
            ++filas;
            const int libro = int(libros->Int(0)), tipo = int(libros->Int(1));
            const Money q = Importe(libros->Text(8)), re = Importe(libros->Text(9)), d = Importe(libros->Text(10));
            // The sum of bases is not needed for the check but is still fetched, so that the
            // baseline pays for reading every sum, as a real reader would.
            benchmark::DoNotOptimize(libros->Text(7));
            // Issued kind 7 is left out here: its VAT accrues through the collections read below.
            // The surcharge counts as accrued VAT too.
            if (libro == 1 && (tipo == 0 || tipo == 2 || tipo == 6)) devengado += q + re;
            // Corrections of cash-criterion invoices deduct; the invoices
            // themselves only when paid.
            const bool rectificativa = libros->Int(2) > 0;
            if (libro == 0 && tipo != 1 && tipo != 8 && (tipo != 7 || rectificativa)) deducible += d;
        });
        // One row per book: book 1 adds its collected VAT to the accrued total and the other its
        // paid VAT to the deductible one. Received invoice 19 thus contributes 43.2707 here and
        // nothing in the query above.
        caja->Run([&] {
            ++filas;
            benchmark::DoNotOptimize(caja->Text(1));
            (caja->Int(0) == 1 ? devengado : deducible) += Importe(caja->Text(2));
        });
        cuentas->Run([&] {
            ++filas;
            for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(cuentas->Text(i));
        });
    }
    std::unique_ptr<kxBenchRaw::TRawStatement> libros, caja, cuentas;
    Money devengado, deducible;
    int filas = 0;
};

// Both sides run once before timing, which checks the results and keeps first-run costs such as a
// cold cache out of the measure. A difference skips the case, so no time is reported for a wrong
// settlement.
void Settlement(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    TLiquidacion l(db->conn.get());
    TAgrupado g(backend, *db);
    l.Calcular();
    g.Leer();
    if (l.liquidacion.TotalDevengado() != g.devengado || l.liquidacion.TotalDeducible() != g.deducible)
        return state.SkipWithError(("the settlement's totals differ from the GROUP BY's: " +
                                    l.liquidacion.TotalDevengado().ToSqlText().toStdString() + " / " +
                                    g.devengado.ToSqlText().toStdString() + ", " +
                                    l.liquidacion.TotalDeducible().ToSqlText().toStdString() + " / " +
                                    g.deducible.ToSqlText().toStdString())
                                       .c_str());
    if (l.soportado.DataSet()->RecordCount() != 3 || l.repercutido.DataSet()->RecordCount() != 3)
        return state.SkipWithError("the VAT accounts' totals do not hold three accounts each");
    const std::string b = NombreMotor(backend);
    // The keys, without the row count, are the ones Resumen looks up. GroupBy is timed only in
    // this case, so a run filtered to File303 has no baseline to compare with.
    MedirEnTurno(state, {TimedSide("GroupBy/" + b, [&] { g.Leer(); }), TimedSide("Settlement/" + b, [&] { l.Calcular(); })}, false);
}

void File303(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    // Removes its directory when destroyed, so it has to live until the timing ends.
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("IVA 303_2026__Empresa 1.txt"));
    tax::TNURLiquidacionIVA liquidacion(nullptr, db->conn.get());
    tax::TDatos303 datos;
    datos.Ejercicio = QStringLiteral("2026");
    datos.NIF = QStringLiteral("B12345671");
    datos.Declarante = tax::Declarante303(0, QString(), QString(), QString(), QStringLiteral("Empresa 1"), QString());
    qint64 escritos = 0;
    // Each run settles the year again, builds the text and replaces the file, so the time covers
    // the whole path and not just the writing. The file closes when f leaves scope, inside the
    // timed part.
    const auto escribir = [&] {
        liquidacion.Calcular(kAno, Money());
        const QByteArray texto = tax::GenerarArchivo303(datos, liquidacion).toLatin1();
        QFile f(fichero);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write the 303 file");
        escritos = f.write(texto);
    };
    escribir();
    // Latin-1 takes one byte per character, so the bytes written equal the length of the text. A
    // failed write returns -1 and is caught here as well.
    if (escritos != 2927) return state.SkipWithError("the 303 file does not hold 2,927 characters");
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {TimedSide("File303/" + b, escribir)}, false);
}

// Prints each case against the baseline and skips those without both measures, as after a filtered
// run. The measures are in seconds, hence the 1e3: 0.3 against 0.2 prints 300.00 ms and 1.50 x.
// Going over 2 x is only visible in the text; nothing fails here.
void Resumen(const std::string& b)
{
    const auto& m = Medidas();
    for (const char* caso : {"Settlement", "File303"}) {
        const std::string k = std::string(caso) + "/" + b;
        if (!m.count(k) || !m.count("GroupBy/" + b)) continue;
        std::printf("%-24s %10.2f ms   %6.2f x the GROUP BY (%.2f ms, within 2 x)\n", (std::string(caso) + ", " + b).c_str(),
                    m.at(k) * 1e3, m.at(k) / m.at("GroupBy/" + b), m.at("GroupBy/" + b) * 1e3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&tax::Library()});
    // Set before any case runs, since the settlement and the form work with the active company's
    // settings.
    masters::RegistroEmpresaActiva().Decimales = 2;
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        const std::string n = "/" + std::to_string(kBases);
        RegistrarCaso("Settlement/" + b + n, &Settlement, backend, 5);
        RegistrarCaso("File303/" + b + n, &File303, backend, 5);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    std::printf("\nTargets of this run (median per iteration):\n");
    // These names must equal what NombreMotor returns, or Resumen finds no measures and prints
    // nothing.
    for (const std::string b : {"sqlite", "postgresql"}) Resumen(b);
    // The main connection is cleared before the databases that own the connections are destroyed,
    // so it never points to a closed one. Both steps happen while the application object still
    // exists.
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
