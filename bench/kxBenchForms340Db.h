// The year the form 340 and form 349 benchmarks read, filled before any
// clock: 100,000 book invoices (half in each book) of 5,000 customers and
// suppliers (a tenth of them French), one to three VAT bases each, 5,000
// of them intra-community (kind 2 received, kind 4 issued) and one in 97
// rectifying; 20,000 posted cash movements collecting issued invoices by
// their document number, in cash.
#pragma once

#include "accounting/accountingSchema.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"

#include "kxBenchDatabase.h"
#include "kxBenchTaxDb.h"
#include "kxBenchPosting.h"
#include "kxBenchSmoke.h"

#include <QDate>
#include <QDateTime>

namespace forms340 {

// Must be even for the books to hold exactly this many between them, since each gets kFacturas /
// 2, numbered from 1.
inline const int kFacturas = BenchSize(100000, 400);
// Split in half between the two books, so a full run has account numbers 1 to 2,500 under 400 and
// again under 430.
inline const int kTerceros = BenchSize(5000, 40);
inline const int kMovimientosCaja = BenchSize(20000, 80);
inline const QString kBase = QStringLiteral("forms340");
// Has to cover the same year as the dates and the Ejercicio value that Rellenar writes; change
// them together.
inline const QString kAno = QStringLiteral("01-01-2026..31-12-2026");

// Book 0 takes the 400 accounts and book 1 the 430 ones, with the number padded to five digits:
// book 1, number 7 gives 43000007.
inline QString Cuenta(int libro, int tercero)
{
    return (libro == 0 ? QStringLiteral("400") : QStringLiteral("430")) + QStringLiteral("%1").arg(tercero, 5, 10, QLatin1Char('0'));
}

inline bool Frances(int tercero) { return tercero % 10 == 0; }

// The book shifts the number by 100,000, so the same tercero number in the two books gives two
// different tax numbers as long as it stays below 100,000. Number 7 is B10000007 in book 0 and
// B10100007 in book 1; number 10, a French one, is FR10000000010 in book 0.
inline QString NIF(int libro, int tercero)
{
    return Frances(tercero) ? QStringLiteral("FR%1").arg(10000000000LL + libro * 100000 + tercero)
                            : QStringLiteral("B%1").arg(10000000 + libro * 100000 + tercero, 8, 10, QLatin1Char('0'));
}

// Every value is worked out from the loop counters, with nothing random, so each filling writes
// the same rows on either backend and their timings can be compared.
inline void Rellenar(TBenchDatabase& db)
{
    PrepararBaseImpuestos(db);
    TkxConnection& c = *db.conn;
    RunInTransaction(c, [&] {
        TkxBulkInserter paises(c, QStringLiteral("Paises"), {QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("CodigoFiscal")});
        paises.Add({Variant(QStringLiteral("ES")), Variant(QStringLiteral("España")), Variant(QStringLiteral("ES"))});
        paises.Add({Variant(QStringLiteral("FR")), Variant(QStringLiteral("Francia")), Variant(QStringLiteral("FR"))});
        paises.Flush();
        TkxBulkInserter cuentas(c, QStringLiteral("ZEVCuentas"),
                                {QStringLiteral("Empresa"), QStringLiteral("Cuenta"), QStringLiteral("Titulo"), QStringLiteral("NIF"),
                                 QStringLiteral("Pais")});
        for (int libro : {0, 1})
            for (int t = 1; t <= kTerceros / 2; ++t)
                cuentas.Add({Variant(1), Variant(Cuenta(libro, t)), Variant(QStringLiteral("Tercero %1 S.L.").arg(t)), Variant(NIF(libro, t)),
                             Variant(Frances(t) ? QStringLiteral("FR") : QStringLiteral("ES"))});
        cuentas.Flush();
        TkxBulkInserter cab(c, QStringLiteral("ZEVFacturasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Fecha"), QStringLiteral("FechaEmision"), QStringLiteral("Documento"), QStringLiteral("Tipo"),
                             QStringLiteral("Naturaleza"), QStringLiteral("Cuenta"), QStringLiteral("Nombre"), QStringLiteral("NIF"),
                             QStringLiteral("Pais"), QStringLiteral("TipoNIF"), QStringLiteral("ImporteFactura")});
        // Open together with the header inserter, because one pass over the invoices feeds both
        // tables.
        TkxBulkInserter iva(c, QStringLiteral("ZEVFacturasIVA"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Lin"), QStringLiteral("Base"), QStringLiteral("PorcIVA"), QStringLiteral("CuotaIVA"),
                             QStringLiteral("PorcRE"), QStringLiteral("CuotaRE")});
        const QDateTime enero(QDate(2026, 1, 1), QTime(0, 0));
        const int tipos[3] = {21, 10, 4};
        const int porLibro = kFacturas / 2;
        for (int libro : {0, 1}) {
            for (int n = 1; n <= porLibro; ++n) {
                // Spreads the numbers evenly over the 365 days, so dates never go back as numbers
                // rise: invoice 1 falls on 1 January and invoice 50,000 on day offset 364, 31
                // December.
                const QDateTime fecha = enero.addDays(int(int64_t(n - 1) * 365 / porLibro));
                const int t = 1 + n % (kTerceros / 2);
                const bool intra = n % 20 == 0;
                const int tipo = intra ? (libro == 0 ? 2 : 4) : 0;
                Money total;
                // Invoice 3 has one base, invoice 1 two and invoice 2 three.
                const int bases = 1 + n % 3;
                for (int l = 1; l <= bases; ++l) {
                    // The rate moves on with the line, so no invoice repeats one: the three lines
                    // of invoice 2 carry 21, 10 and 4. Intra-community lines carry no VAT.
                    const int porc = intra ? 0 : tipos[(n + l) % 3];
                    const int64_t base = (100 + (int64_t(n) * (l == 1 ? 7919 : 104729)) % 100000) * 100;
                    const Money b = Money::FromUnits(base);
                    const Money q = Money::FromUnits(base * porc / 100);
                    iva.Add({Variant(1), Variant(2026), Variant(libro), Variant(n), Variant(l), Variant(b), Variant(Money::FromInt(porc)),
                             Variant(q), Variant(Money()), Variant(Money())});
                    // The header's ImporteFactura is this sum, which is why the header is added
                    // only after its lines. Invoice 1 adds 801,900 + 32,076 and 482,900 + 101,409,
                    // in all 1,418,285 units.
                    total += b + q;
                }
                // The document number restarts with each book, so F-1 exists in both. The account,
                // name, tax number and country come from the same functions and texts as the
                // ZEVCuentas rows, which keeps the invoice and its account in agreement.
                cab.Add({Variant(1), Variant(2026), Variant(libro), Variant(n), Variant(fecha), Variant(fecha),
                         Variant(QStringLiteral("F-%1").arg(n)), Variant(tipo), Variant(n % 97 == 0 ? 1 : 0), Variant(Cuenta(libro, t)),
                         Variant(QStringLiteral("Tercero %1 S.L.").arg(t)), Variant(NIF(libro, t)),
                         Variant(Frances(t) ? QStringLiteral("FR") : QStringLiteral("ES")), Variant(Frances(t) ? 2 : 1), Variant(total)});
            }
        }
        cab.Flush();
        iva.Flush();
        TkxBulkInserter formas(c, QStringLiteral("CajasFormasPago"),
                               {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("Tipo")});
        formas.Add({Variant(1), Variant(QStringLiteral("EFE")), Variant(QStringLiteral("Efectivo")), Variant(0)});
        formas.Flush();
        TkxBulkInserter mov(c, QStringLiteral("CajasMovimientos"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("TipoMovimiento"), QStringLiteral("Estado"),
                             QStringLiteral("Fecha")});
        TkxBulkInserter docs(c, QStringLiteral("CajasMovimientosDocumentos"),
                             {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Documento")});
        TkxBulkInserter pagos(c, QStringLiteral("CajasMovimientosFormasPago"),
                              {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("FormaPago"), QStringLiteral("Importe"),
                               QStringLiteral("TipoOperacion")});
        for (int m = 1; m <= kMovimientosCaja; ++m) {
            // Steps by two through the invoice numbers: movement 1 goes to F-3 and movement 20,000
            // to F-40001. As 2 * m stays below porLibro, no invoice is collected twice, and the
            // odd numbers leave out the intra-community ones, which are multiples of 20.
            const int n = 1 + (int64_t(m) * 2) % porLibro;
            const QString numero = QStringLiteral("M%1").arg(m);
            // The same date formula as the invoices, so each movement falls on the day of the
            // invoice it names.
            mov.Add({Variant(1), Variant(numero), Variant(0), Variant(1), Variant(enero.addDays(int(int64_t(n - 1) * 365 / porLibro)))});
            docs.Add({Variant(1), Variant(numero), Variant(1), Variant(QStringLiteral("F-%1").arg(n))});
            // The amount follows the movement number and not the invoice's total: from 1,000,000
            // to 9,990,000 units, repeating every 900 movements.
            pagos.Add({Variant(1), Variant(numero), Variant(QStringLiteral("EFE")), Variant(Money::FromUnits((100 + m % 900) * 10000)),
                       Variant(0)});
        }
        mov.Flush();
        docs.Flush();
        pagos.Flush();
    });
    // Run after the transaction, once the rows are in, so that PostgreSQL plans the timed queries
    // with statistics of the filled tables.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

} // namespace forms340
