// The yearly declaration of operations with third parties (form 347) on
// SQLite and PostgreSQL, over one company's year filled before any clock:
// 100,000 VAT-book invoices of 5,000 customers and suppliers (half in each
// book), one to three bases each, 5,000 of them intra-community, some with
// their own cash amount, and 20,000 registered cash collections at the desk
// of the customers' accounts.
// - Calc347/<backend>/100000: tax::TNUR347::Calcular of the year, its four
//   phases. Baseline GroupBy347/<backend>/100000: one plain GROUP BY of the
//   same rows by book, identifier and quarter, and the cash sums by
//   identifier, read to the end with prepared statements on sqlite3 or
//   libpq. Target: within 2 x.
// - File347/<backend>/100000: the declared list (computed before the clock)
//   written as the form-347 file. Baseline File347Raw/<backend>/100000: the
//   parties' totals by quarter read with one prepared statement and the
//   same 500-character records built as plain strings and written. Target:
//   under 2 s and within 2 x.
// The declared parties of Calc347 are checked against the baseline's rows.
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVTemporal.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "tax/qzZEV347.h"
#include "tax/taxLibrary.h"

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
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Halved between the two books, so an odd size would lose one invoice to the integer division in
// Rellenar.
const int kFacturas = BenchSize(100000, 2000);
const int kTerceros = BenchSize(5000, 100); // half customers, half suppliers
const int kCaja = BenchSize(20000, 400);
const QString kBase = QStringLiteral("forms347");
// Handed to TNUR347::Calcular and also used by TAgrupado347::Declarados. Calc347 compares the two
// counts, so both sides have to apply the same threshold.
const Money kMinimo = Money::FromInt(3000);

// Where a raw statement finds the data: the database itself on SQLite, the schema on PostgreSQL.
QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

// Account code of a party: prefix 43 for book 1 and 40 for book 0, then the party's number in six
// digits. Cuenta(1, 7) gives 43000007. Accounts, invoices and cash documents all take their code
// from here, and the joins depend on that.
QString Cuenta(int libro, int tercero) { return QStringLiteral("%1%2").arg(libro == 1 ? 43 : 40).arg(tercero, 6, 10, QLatin1Char('0')); }

// A valid Spanish identifier of each party, or an EU one for the
// intra-community parties (every tenth).
QString NIF(int libro, int tercero)
{
    // The book shifts the number by 100,000, so the two books do not share identifiers while a
    // book has fewer parties than that. Party 7 of book 1 gets 10100007 and its control letter;
    // party 10 of book 0 gets FR00010000010.
    const qint64 n = 10000000 + libro * 100000 + tercero;
    if (tercero % 10 == 0) return QStringLiteral("FR%1").arg(n, 11, 10, QLatin1Char('0'));
    return QString::number(n) + LetraDNI(n);
}

// Fills the year with fixed arithmetic and no random numbers, so each backend receives the same
// rows and its counts can be compared. All inserts run in one transaction, and a failure leaves no
// half-filled year to measure.
void Rellenar(TBenchDatabase& db)
{
    PrepararBaseImpuestos(db);
    TkxConnection& c = *db.conn;
    const int porLibro = kTerceros / 2;
    RunInTransaction(c, [&] {
        // The accounts below store FRA, the code of this table, while the fiscal code it leads to
        // is FR.
        c.ExecuteDirect(QStringLiteral("INSERT INTO Paises (Codigo, CodigoFiscal) VALUES ('ES', 'ES'), ('FRA', 'FR')"));
        // The two methods differ in Tipo: the cash query of TAgrupado347 keeps Tipo 0, so payments
        // by TJ are joined and then left out of the sums.
        c.ExecuteDirect(QStringLiteral("INSERT INTO CajasFormasPago (Empresa, Codigo, Descripcion, Tipo) VALUES (1, 'EF', 'Efectivo', 0), "
                                       "(1, 'TJ', 'Tarjeta', 1)"));
        TkxBulkInserter cuentas(c, QStringLiteral("ZEVCuentas"),
                                {QStringLiteral("Empresa"), QStringLiteral("Cuenta"), QStringLiteral("Titulo"), QStringLiteral("NIF"),
                                 QStringLiteral("Pais"), QStringLiteral("CPostal")});
        // Each book gets its own set of accounts numbered from 1, and every tenth one is French,
        // by the same test that NIF uses. The postal code begins with a two-digit number from 01
        // to 50, which the raw file later cuts out.
        for (int libro : {0, 1})
            for (int t = 1; t <= porLibro; ++t)
                cuentas.Add({Variant(1), Variant(Cuenta(libro, t)), Variant(QStringLiteral("TERCERO %1").arg(Cuenta(libro, t))),
                             Variant(NIF(libro, t)), Variant(t % 10 == 0 ? QStringLiteral("FRA") : QStringLiteral("ES")),
                             Variant(QStringLiteral("%1001").arg(1 + t % 50, 2, 10, QLatin1Char('0')))});
        cuentas.Flush();
        TkxBulkInserter cab(c, QStringLiteral("ZEVFacturasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Fecha"), QStringLiteral("FechaEmision"), QStringLiteral("Tipo"), QStringLiteral("Cuenta"),
                             QStringLiteral("Nombre"), QStringLiteral("TipoNIF"), QStringLiteral("NIF"), QStringLiteral("ImporteMetalico")});
        TkxBulkInserter iva(c, QStringLiteral("ZEVFacturasIVA"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Lin"), QStringLiteral("Base"), QStringLiteral("PorcIVA"), QStringLiteral("CuotaIVA"),
                             QStringLiteral("TipoBase")});
        const QDateTime enero(QDate(2026, 1, 1), QTime(0, 0));
        const int porLibroFacturas = kFacturas / 2;
        // One invoice in twenty is intra-community (5,000 of 100,000).
        for (int libro : {0, 1})
            for (int n = 1; n <= porLibroFacturas; ++n) {
                // Scatters the invoices over the parties without random numbers. 7919 shares no
                // factor with 2500, so each run of 2500 invoices visits every party of the book
                // once, which makes 20 invoices each at full size. Invoice 1 goes to party 1 +
                // 7919 % 2500 = 420.
                const int t = 1 + (n * 7919) % porLibro;
                // Spreads the invoices evenly over the 365 days of 2026, with dates that never go
                // back as n grows. With 50,000 a book, invoices 1 to 137 fall on 1 January, 138 is
                // the first of the 2nd, and the last one gives offset 364, 31 December.
                const QDateTime fecha = enero.addDays(int(int64_t(n - 1) * 365 / porLibroFacturas));
                const bool intra = n % 20 == 0;
                // The intra-community type depends on the book, 2 in book 0 and 4 in book 1. These
                // are the pairs that the grouped query of TAgrupado347 excludes, so a change here
                // has to be made there too.
                const int tipo = intra ? (libro == 0 ? 2 : 4) : 0;
                // Cycles through 2, 3 and 1 lines, two on average, so the lines come to about
                // twice the invoices.
                const int lineas = 1 + n % 3;
                for (int l = 1; l <= lineas; ++l) {
                    const int64_t base = (100 + (int64_t(n) * (l == 1 ? 7919 : 104729)) % 100000) * 100;
                    // The base is a multiple of 100 units, so the 21 % comes out exact: 801900
                    // units give 168399, that is 16.8399. The quota is therefore not rounded to
                    // cents here. Intra-community lines carry a zero rate and quota.
                    iva.Add({Variant(1), Variant(2026), Variant(libro), Variant(n), Variant(l), Variant(Money::FromUnits(base)),
                             Variant(Money::FromInt(intra ? 0 : 21)), Variant(Money::FromUnits(intra ? 0 : base * 21 / 100)),
                             Variant(n % 7 == 0 ? 1 : 0)});
                }
                // Only book 1 has cash amounts of its own, 500 on every thirteenth invoice. The
                // rest stay null rather than zero.
                const Variant metalico = libro == 1 && n % 13 == 0 ? Variant(Money::FromInt(500)) : Variant::Null();
                // One invoice in four carries its identifier; the others leave it empty and the
                // queries must take it from the account. Both ways give the same text, since both
                // come from NIF(libro, t), so a party is not split in two.
                cab.Add({Variant(1), Variant(2026), Variant(libro), Variant(n), Variant(fecha), Variant(fecha), Variant(tipo),
                         Variant(Cuenta(libro, t)), Variant(QStringLiteral("TERCERO %1").arg(Cuenta(libro, t))),
                         Variant(t % 10 == 0 ? 2 : 1), Variant(n % 4 == 0 ? NIF(libro, t) : QString()), metalico});
            }
        cab.Flush();
        iva.Flush();
        TkxBulkInserter movimientos(c, QStringLiteral("CajasMovimientos"),
                                    {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("TipoMovimiento"),
                                     QStringLiteral("Caja"), QStringLiteral("Estado"), QStringLiteral("Fecha")});
        TkxBulkInserter documentos(c, QStringLiteral("CajasMovimientosDocumentos"),
                                   {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Documento"),
                                    QStringLiteral("Cuenta")});
        TkxBulkInserter pagos(c, QStringLiteral("CajasMovimientosFormasPago"),
                              {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("FormaPago"), QStringLiteral("Importe"),
                               QStringLiteral("TipoOperacion")});
        // Each movement gets one document and one or two payments. With a single document per
        // movement, the join of documents and payments in the cash query does not multiply the
        // amounts.
        for (int m = 1; m <= kCaja; ++m) {
            const QString numero = QStringLiteral("M%1").arg(m, 7, 10, QLatin1Char('0'));
            movimientos.Add({Variant(1), Variant(numero), Variant(0), Variant(QStringLiteral("01")), Variant(1),
                             Variant(enero.addDays(int(int64_t(m - 1) * 365 / kCaja)))});
            // The accounts are those of book 1, the customers. 31 shares no factor with 2500
            // either, so at full size each customer gets 8 of the 20,000 movements.
            documentos.Add({Variant(1), Variant(numero), Variant(1), Variant(QString()), Variant(Cuenta(1, 1 + (m * 31) % porLibro))});
            pagos.Add({Variant(1), Variant(numero), Variant(QStringLiteral("EF")), Variant(Money::FromInt(100 + m % 900)), Variant(0)});
            // Every fifth movement also has 50 paid by card, rows that the cash sums have to
            // discard rather than add.
            if (m % 5 == 0)
                pagos.Add({Variant(1), Variant(numero), Variant(QStringLiteral("TJ")), Variant(Money::FromInt(50)), Variant(0)});
        }
        movimientos.Flush();
        documentos.Flush();
        pagos.Flush();
    });
    // A bulk load leaves PostgreSQL's planner without fresh statistics, and the timed joins could
    // then get a poor plan. It runs after the transaction has ended, when the rows are committed.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

// The options record the window gives the calculation.
struct TCalculo347 {
    // Both members use the caller's connection, which has to outlive this object. The members'
    // order matters too: nur is declared last and so is destroyed before the options record it was
    // given.
    explicit TCalculo347(TkxConnection* c) : temporal(CreateDataComponent<accounting::TdcZEVTemporal>(nullptr, c)), nur(nullptr, c)
    {
        // One record is appended here and not in Calcular, so the repeated timed runs share the
        // same options and do not pile up records.
        temporal->AppendRecord();
    }
    void Calcular() { nur.Calcular(temporal->DataSet(), 2026, kMinimo); }
    std::unique_ptr<accounting::TdcZEVTemporal> temporal;
    tax::TNUR347 nur;
};

// The same rows by plain statements: the groups by book, identifier and
// quarter and the cash by identifier.
struct TAgrupado347 {
    // The statements are prepared once here and run again by each Leer, so the preparation stays
    // out of the timed part.
    TAgrupado347(TkxBackend backend, const TBenchDatabase& db)
    {
        const TkxDialect& d = DialectOf(backend);
        const bool lite = backend == TkxBackend::SQLite;
        // The values of :E, :DESDE and :HASTA, in that order. The range is half open, from 1
        // January up to but not including the next one, so no time on 31 December is lost. SQLite
        // has no date type and compares dates held as text character by character, hence its own
        // spelling with milliseconds.
        const QList<Variant> valores{Variant(1), Variant(lite ? QStringLiteral("2026-01-01 00:00:00.000") : QStringLiteral("2026-01-01 00:00:00")),
                                     Variant(lite ? QStringLiteral("2027-01-01 00:00:00.000") : QStringLiteral("2027-01-01 00:00:00"))};
        // An invoice without identifier takes its account's. The header row is repeated for each
        // VAT line, which does no harm because the sum uses columns of the lines alone. GROUP BY
        // 1, 2, 3 refers to the selected columns by position, so inserting a column before them
        // would change the grouping.
        grupos = std::make_unique<kxBenchRaw::TRawStatement>(
            backend, Donde(db),
            QStringLiteral("SELECT C.Libro, CASE WHEN C.NIF IS NULL OR C.NIF = '' THEN A.NIF ELSE C.NIF END AS N, %1 AS Q, %2 AS T "
                           "FROM ZEVFacturasCab C LEFT JOIN ZEVFacturasIVA I ON I.Empresa = C.Empresa AND I.Ejercicio = C.Ejercicio "
                           "AND I.Libro = C.Libro AND I.Numero = C.Numero "
                           "LEFT JOIN ZEVCuentas A ON A.Empresa = C.Empresa AND A.Cuenta = C.Cuenta "
                           "WHERE C.Empresa = :E AND C.FechaEmision >= :DESDE AND C.FechaEmision < :HASTA "
                           "AND NOT (C.Libro = 0 AND C.Tipo = 2) AND NOT (C.Libro = 1 AND C.Tipo = 4) GROUP BY 1, 2, 3")
                .arg(d.QuarterOf(QStringLiteral("C.FechaEmision")), d.SumMoney(QStringLiteral("I.Base + I.CuotaIVA + I.CuotaRE"))),
            valores);
        caja = std::make_unique<kxBenchRaw::TRawStatement>(
            backend, Donde(db),
            QStringLiteral("SELECT A.NIF, %1 AS T FROM CajasMovimientos M "
                           "JOIN CajasMovimientosDocumentos D ON D.Empresa = M.Empresa AND D.Numero = M.Numero "
                           "JOIN CajasMovimientosFormasPago P ON P.Empresa = M.Empresa AND P.Numero = M.Numero "
                           "JOIN CajasFormasPago F ON F.Empresa = M.Empresa AND F.Codigo = P.FormaPago "
                           "LEFT JOIN ZEVCuentas A ON A.Empresa = M.Empresa AND A.Cuenta = D.Cuenta "
                           "WHERE M.Empresa = :E AND M.Fecha >= :DESDE AND M.Fecha < :HASTA AND M.TipoMovimiento = 0 "
                           "AND M.Estado = 1 AND F.Tipo = 0 GROUP BY A.NIF")
                .arg(d.SumMoney(QStringLiteral("P.Importe"))),
            valores);
    }
    // Reads both to the end; the parties' yearly totals by book and
    // identifier.
    void Leer()
    {
        // The amounts are accumulated with +=, so without this clearing a second run would double
        // every total.
        totales.clear();
        filas = 0;
        grupos->Run([&] {
            ++filas;
            // The rows come by quarter and the key has no quarter, so up to four of them add up to
            // the party's year. The identifier is stripped first, and spellings that differ only
            // in punctuation fall on one key.
            totales[std::make_pair(int(grupos->Int(0)), StripToAlphanumeric(grupos->Text(1)))] += grupos->Amount(3);
        });
        caja->Run([&] {
            ++filas;
            // The cash rows are not kept, so the values are marked as used; otherwise the
            // optimizer might drop work that the baseline is meant to pay for.
            benchmark::DoNotOptimize(caja->Text(0));
            benchmark::DoNotOptimize(caja->Amount(1));
        });
    }
    int Declarados() const
    {
        int n = 0;
        // The size of the total counts and not its sign: -3000.00 is declared as 3000.00 is, and
        // 2999.99 is not. The comparison adds 0 or 1.
        for (const auto& [clave, total] : totales) n += (total < Money() ? -total : total) >= kMinimo;
        return n;
    }
    std::unique_ptr<kxBenchRaw::TRawStatement> grupos, caja;
    std::map<std::pair<int, QString>, Money> totales;
    int filas = 0;
};

// The parties' totals by quarter read with one statement and the records
// built as plain strings.
struct TFicheroPlano {
    // Prepares one statement whose row is a whole record: book, identifier, name, postal code and
    // the four quarters side by side in columns 4 to 7.
    TFicheroPlano(TkxBackend backend, const TBenchDatabase& db)
    {
        const TkxDialect& d = DialectOf(backend);
        const bool lite = backend == TkxBackend::SQLite;
        const QString q = d.QuarterOf(QStringLiteral("C.FechaEmision"));
        const QString t = QStringLiteral("I.Base + I.CuotaIVA + I.CuotaRE");
        // Turns a quarter into a column: it sums the line totals of quarter n and counts 0 for the
        // other rows. One pass over the year thus gives four sums per party, with no need to
        // gather four rows.
        const auto trimestre = [&](int n) { return d.SumMoney(QStringLiteral("CASE WHEN %1 = %2 THEN %3 ELSE 0 END").arg(q).arg(n).arg(t)); };
        filas = std::make_unique<kxBenchRaw::TRawStatement>(
            backend, Donde(db),
            QStringLiteral("SELECT C.Libro, CASE WHEN C.NIF IS NULL OR C.NIF = '' THEN A.NIF ELSE C.NIF END AS N, MIN(C.Nombre), "
                           "MIN(A.CPostal), %1, %2, %3, %4 "
                           "FROM ZEVFacturasCab C LEFT JOIN ZEVFacturasIVA I ON I.Empresa = C.Empresa AND I.Ejercicio = C.Ejercicio "
                           "AND I.Libro = C.Libro AND I.Numero = C.Numero "
                           "LEFT JOIN ZEVCuentas A ON A.Empresa = C.Empresa AND A.Cuenta = C.Cuenta "
                           "WHERE C.Empresa = :E AND C.FechaEmision >= :DESDE AND C.FechaEmision < :HASTA GROUP BY 1, 2")
                .arg(trimestre(1), trimestre(2), trimestre(3), trimestre(4)),
            QList<Variant>{Variant(1), Variant(lite ? QStringLiteral("2026-01-01 00:00:00.000") : QStringLiteral("2026-01-01 00:00:00")),
                           Variant(lite ? QStringLiteral("2027-01-01 00:00:00.000") : QStringLiteral("2027-01-01 00:00:00"))});
    }
    static QString Centimos(Money m)
    {
        // The sign is dropped because the caller writes it in a field of its own. Rounding is half
        // up on the absolute value: 168399 units become (168399 + 50) / 100 = 1684 cents, written
        // in 15 digits.
        const int64_t u = m.Units() < 0 ? -m.Units() : m.Units();
        return QString::number((u + 50) / 100).rightJustified(15, u'0');
    }
    void Escribir(const QString& fichero)
    {
        QString texto;
        // 502 characters a party, the 500 of the record and its line break, to avoid repeated
        // growth while the text is built.
        texto.reserve(kTerceros * 502);
        texto += QStringLiteral("13472026B12345674") + QString(483, u' ') + QStringLiteral("\r\n");
        filas->Run([&] {
            Money total;
            QString trimestres;
            // Each quarter adds 32 characters: sign, 15 digits, a blank and 15 zeros. The four
            // make the last 128 characters before the padding, and their sum is the total placed
            // earlier in the record.
            for (int k = 0; k < 4; ++k) {
                const Money m = filas->Amount(4 + k);
                total += m;
                trimestres += (m < Money() ? u'N' : u' ') + Centimos(m) + u' ' + QString(15, u'0');
            }
            // The fields are positional, so text is cut as well as padded to its width; one
            // character too many would shift all that follows. The fields add up to 263 characters
            // and the rest is blanks.
            QString r = QStringLiteral("23472026B12345674") + filas->Text(1).leftJustified(9, u' ', true) + QString(9, u' ') +
                        CleanTextForTaxFile(filas->Text(2)).leftJustified(40, u' ', true) + u'D' + filas->Text(3).left(2) + QStringLiteral("   ") +
                        (filas->Int(0) == 0 ? u'A' : u'B') + (total < Money() ? u'N' : u' ') + Centimos(total) + QStringLiteral("  ") +
                        QString(15, u'0') + u' ' + QString(15, u'0') + QStringLiteral("0000") + trimestres;
            texto += r.leftJustified(500, u' ') + QStringLiteral("\r\n");
        });
        QFile f(fichero);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write the raw 347 file");
        f.write(ToWindows1252(texto));
    }
    std::unique_ptr<kxBenchRaw::TRawStatement> filas;
};

// Both sides run once before the clock. That run feeds the check of the counts and also keeps
// first-time costs out of the measures.
void Calc347(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    TCalculo347 c(db->conn.get());
    TAgrupado347 g(backend, *db);
    c.Calcular();
    g.Leer();
    const int declarados = c.nur.Declarados()->RecordCount();
    // A time is worth comparing only if both sides did the same work, so a different count ends
    // the case with an error instead of figures.
    if (declarados != g.Declarados())
        return state.SkipWithError(("the declared parties differ from the GROUP BY's: " + std::to_string(declarados) + " / " +
                                    std::to_string(g.Declarados()))
                                       .c_str());
    const std::string b = NombreMotor(backend);
    // Resumen looks up these two names, without the size suffix of the registered case; renaming
    // one here would make its line vanish from the summary.
    MedirEnTurno(state, {TimedSide("GroupBy347/" + b, [&] { g.Leer(); }), TimedSide("Calc347/" + b, [&] { c.Calcular(); })}, false);
}

// The calculation runs once, outside the clock, and what is timed is the writing. The baseline is
// charged for its query as well, since reading the totals is part of its Escribir.
void File347(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    TCalculo347 c(db->conn.get());
    c.Calcular();
    TFicheroPlano plano(backend, *db);
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("B12345674.347"));
    const QString crudo = dir.filePath(QStringLiteral("raw.347"));
    tax::TDeclarante347 declarante;
    declarante.Ejercicio = 2026;
    declarante.NIF = QStringLiteral("B12345674");
    declarante.Nombre = QStringLiteral("Empresa Uno, S.L.");
    declarante.Contacto = QStringLiteral("Ana Gomez");
    declarante.Telefono = QStringLiteral("961234567");
    // The previous file is removed first, so each run creates its file anew; the removal falls
    // inside the timed side.
    const auto escribir = [&] {
        QFile::remove(fichero);
        tax::GenerarArchivo347(c.nur, declarante, fichero);
    };
    escribir();
    plano.Escribir(crudo);
    // Windows-1252 takes one byte per character, so the size alone proves the record count: 500
    // bytes and the line break for each declared row, plus one record for the declarant. With 100
    // rows that is 101 * 502 = 50,702 bytes.
    if (QFileInfo(fichero).size() != qint64(c.nur.Declarados()->RecordCount() + 1) * 502)
        return state.SkipWithError("the 347 file does not hold a record of 500 characters per declared row");
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {TimedSide("File347Raw/" + b, [&] { plano.Escribir(crudo); }), TimedSide("File347/" + b, escribir)}, false);
}

void Resumen(const std::string& b)
{
    const auto& m = Medidas();
    for (const auto& [caso, base] : {std::pair{"Calc347", "GroupBy347"}, std::pair{"File347", "File347Raw"}}) {
        const std::string k = std::string(caso) + "/" + b, kb = std::string(base) + "/" + b;
        // A side has no measure when its case was filtered out or ended with an error; the line is
        // then left out, and at() below cannot throw.
        if (!m.count(k) || !m.count(kb)) continue;
        std::printf("%-24s %10.2f ms   %6.2f x %s (%.2f ms, within 2 x)\n", (std::string(caso) + ", " + b).c_str(), m.at(k) * 1e3,
                    m.at(k) / m.at(kb), base, m.at(kb) * 1e3);
    }
}

} // namespace

// Defined in bench_forms340.cpp. They are declared outside the unnamed namespace because inside it
// they would be other functions, local to this file, and the link would fail.
void RegistrarCasosModelos340y349();
void ResumenModelos340y349(const std::string& b);

// The libraries and the number of decimals are set up before any case runs, because the
// calculations use them. Cases of both forms files are registered before BenchRunSpecified, which
// would not see later ones.
int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&tax::Library()});
    masters::RegistroEmpresaActiva().Decimales = 2;
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        const std::string n = "/" + std::to_string(kFacturas);
        RegistrarCaso("Calc347/" + b + n, &Calc347, backend, 5);
        RegistrarCaso("File347/" + b + n, &File347, backend, 5);
    }
    RegistrarCasosModelos340y349();
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    std::printf("\nTargets of this run (median per iteration):\n");
    // These texts have to equal what NombreMotor returns, since they are part of the keys of the
    // measures. A mismatch gives no error, only an empty summary.
    for (const std::string b : {"sqlite", "postgresql"}) {
        Resumen(b);
        ResumenModelos340y349(b);
    }
    // The global connection is unset before the databases are destroyed, so it does not point at a
    // closed one, and both steps happen while the QCoreApplication still exists.
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
