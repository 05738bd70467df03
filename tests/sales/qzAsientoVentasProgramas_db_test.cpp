// Sales invoices posted by several programs at once, and a run killed half
// way, once per backend, on the one test database (SQLite: one file the
// programs share; PostgreSQL: one schema they all connect to). The programs
// are asiento_ventas_worker, posting the invoice fixture's month through
// sales::TpuAsiento. After four programs of 250 invoices each, the
// entries are numbered 2 .. 1,001 and the issued book's invoices 1 ..
// 1,000, each once, every entry balanced and tied to its one invoice, its
// book invoice and its bills. A run killed with SIGKILL in the middle of
// its transaction leaves nothing (no entry, line, book invoice, base, bill
// link, invoice state, account change or counter step), and the next run
// numbers on from the start.
#include "salesDbTest.h"

#include "accounting/accountingSchema.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmFacturasVentas.h"
#include "support/kxSalesInvoicesFixture.h"
#include "support/kxTestRows.h"
#include "support/kxTestConnection.h"
#include "support/kxTestWorkers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <sys/types.h>

namespace {

Money M(const QString& text)
{
    const std::optional<Money> m = Money::FromSqlText(text);
    EXPECT_TRUE(m.has_value()) << text.toStdString();
    return m.value_or(Money());
}

QStringList Numbers(int from, int to)
{
    QStringList l;
    for (int n = from; n <= to; ++n) l << QString::number(n);
    return l;
}

class PostingPrograms : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, accounting::AccountingTables());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" PostingPrograms"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
    }

    // The invoice fixture's month (2026: invoices "F0000001" ..) of
    // `facturas` invoices and the chart and year that post it.
    void Build(int facturas, int clientes)
    {
        TSalesInvoicesOptions o;
        o.Facturas = facturas;
        o.Clientes = clientes;
        o.NumeroOrden = &sales::OrdenNumeroFactura;
        const TSalesInvoicesFixture fx = KxBuildSalesInvoices(*conn, o);
        KxAddSalesPostingChart(*conn, o, fx);
        // The statistics a database of this size has: the programs' plans
        // are made on them, not on the tables as they were when empty.
        KxAnalyzeOwnTables(*conn);
    }

    std::unique_ptr<QProcess> Start(int first, int count, const char* mode, int signal = -1)
    {
        QStringList args{QString::number(first), QString::number(count), QString::fromLatin1(mode)};
        if (signal >= 0) args << QString::number(signal);
        return KxStartWorkerProgram(db, QStringLiteral(KX_ASIENTO_VENTAS_WORKER), args);
    }

    // Waits for a program that must end well; its lines "<invoice> <year> <entry>".
    static QStringList Finish(QProcess& p)
    {
        KxExpectWorkerEndsWell(p);
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Every entry of the year is whole: balanced (sums in Money), its first
    // line the customer's debit of the invoice's total, tied to exactly one
    // invoice that is "Contabilizada" and points back at it, to one invoice
    // of the issued book, and the bills of that invoice to that book invoice.
    void ExpectWholeEntries(int facturas)
    {
        QHash<QString, Money> saldo;
        QHash<QString, int> lineas;
        for (const QString& r :
             Rows(QStringLiteral("SELECT Numero, Signo, Importe FROM ZEVAsientosLin WHERE Empresa = 1 AND Ejercicio = 2026"))) {
            const QStringList c = r.split(u'|');
            saldo[c[0]] += c[1] == QLatin1String("D") ? M(c[2]) : -M(c[2]);
            ++lineas[c[0]];
        }
        EXPECT_EQ(saldo.size(), facturas);
        int descuadrados = 0;
        for (auto it = saldo.cbegin(); it != saldo.cend(); ++it)
            if (it.value() != Money()) ++descuadrados;
        EXPECT_EQ(descuadrados, 0);
        int cortos = 0; // customer, at least one sales account, at least one VAT account
        for (auto it = lineas.cbegin(); it != lineas.cend(); ++it)
            if (it.value() < 3) ++cortos;
        EXPECT_EQ(cortos, 0);

        // Each invoice posted once, by the entry it points at.
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT OrigenDocumento) FROM ZEVAsientosCab "
                                      "WHERE Empresa = 1 AND Ejercicio = 2026 AND Origen = 1"))),
                  KxRowsText({QStringLiteral("%1|%1").arg(facturas)}));
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT Estado, COUNT(*) FROM FacturasVentas WHERE Empresa = 1 GROUP BY Estado"))),
                  KxRowsText({QStringLiteral("3|%1").arg(facturas)}));
        const QStringList clienteTotal = Rows(QStringLiteral(
            "SELECT l.Signo, l.Cuenta, l.Importe, f.TotalFactura, c.CuentaContable FROM FacturasVentas f "
            "JOIN ZEVAsientosCab a ON a.Empresa = f.Empresa AND a.Ejercicio = f.AsientoEjercicio "
            "AND a.Numero = f.AsientoNumero AND a.OrigenDocumento = f.Numero "
            "JOIN ZEVAsientosLin l ON l.Empresa = a.Empresa AND l.Ejercicio = a.Ejercicio AND l.Numero = a.Numero "
            "AND l.Linea = 10000 JOIN Clientes c ON c.Empresa = f.Empresa AND c.Codigo = f.Cliente WHERE f.Empresa = 1"));
        EXPECT_EQ(clienteTotal.size(), facturas);
        int otros = 0;
        for (const QString& r : clienteTotal) {
            const QStringList c = r.split(u'|');
            if (c[0] != QLatin1String("D") || c[1] != c[4] || M(c[2]) != M(c[3])) ++otros;
        }
        EXPECT_EQ(otros, 0);

        // One book invoice per entry, of that invoice; its bills linked to it.
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasCab b JOIN ZEVAsientosCab a ON "
                                      "a.Empresa = b.Empresa AND a.Ejercicio = b.Ejercicio AND a.Numero = b.Asiento "
                                      "AND a.OrigenDocumento = b.Documento WHERE b.Empresa = 1 AND b.Libro = 1"))),
                  KxRowsText({QString::number(facturas)}));
        // Its bases: one per VAT type of the invoice (three on every one).
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasIVA i JOIN ZEVFacturasCab b ON b.Empresa = i.Empresa "
                                      "AND b.Ejercicio = i.Ejercicio AND b.Libro = i.Libro AND b.Numero = i.Numero "
                                      "WHERE i.Empresa = 1"))),
                  KxRowsText({QString::number(3 * facturas)}));
        // A quarter of the invoices have two bills (every fourth), the others one.
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM Efectos e JOIN ZEVFacturasCab b ON b.Empresa = e.Empresa "
                                      "AND b.Ejercicio = e.FraContableEjercicio AND b.Libro = e.FraContableLibro "
                                      "AND b.Numero = e.FraContableNumero AND b.Documento = e.Factura "
                                      "WHERE e.Empresa = 1 AND e.Cartera = 0"))),
                  KxRowsText({QString::number(facturas + facturas / 4)}));
    }

    QStringList EntryNumbers()
    {
        return Rows(QStringLiteral("SELECT Numero FROM ZEVAsientosCab WHERE Empresa = 1 AND Ejercicio = 2026 ORDER BY Numero"));
    }
    QStringList BookNumbers()
    {
        return Rows(QStringLiteral(
            "SELECT Numero FROM ZEVFacturasCab WHERE Empresa = 1 AND Ejercicio = 2026 AND Libro = 1 ORDER BY Numero"));
    }
    QStringList Counters()
    {
        return Rows(QStringLiteral(
            "SELECT ContadorAsientos, ContadorFrasVenta, ContadorFrasCompra FROM ZEVEjercicios WHERE Empresa = 1"));
    }
};

// Four desktops post a quarter of the month each, at once: two in one run
// each (the posting window), two invoice by invoice (invoicing posting what
// it issues). Whatever the order the database lets them in, the numbers
// have no gap and no double.
TEST_F(PostingPrograms, FourProgramsAtOnceNumberWithoutGaps)
{
    constexpr int kProgramas = 4;
    // Enough for the four runs to overlap for most of their time (each
    // posts in a few seconds); the benchmarks post the large months.
    constexpr int kCada = 250;
    constexpr int kFacturas = kProgramas * kCada;
    QElapsedTimer timer;
    timer.start();
    Build(kFacturas, 100);
    const qint64 built = timer.restart();

    std::vector<std::unique_ptr<QProcess>> programas;
    for (int p = 0; p < kProgramas; ++p)
        programas.push_back(Start(1 + p * kCada, kCada, p % 2 == 0 ? "run" : "invoice"));
    QSet<QString> asientos;
    for (auto& p : programas) {
        const QStringList lineas = Finish(*p);
        EXPECT_EQ(lineas.size(), kCada);
        for (const QString& l : lineas) asientos.insert(l.section(u' ', 2));
    }
    std::cout << "[          ] " << kProgramas << " programs posted " << kFacturas << " invoices in " << timer.elapsed()
              << " ms (fixture " << built << " ms)\n";
    // What the programs were told is what the database holds.
    EXPECT_EQ(asientos.size(), kFacturas);

    EXPECT_EQ(KxFirstDifference(Numbers(2, kFacturas + 1), EntryNumbers()), "");
    EXPECT_EQ(KxFirstDifference(Numbers(1, kFacturas), BookNumbers()), "");
    EXPECT_EQ(KxRowsText(Counters()), KxRowsText({QStringLiteral("%1|%2|<null>").arg(kFacturas + 1).arg(kFacturas)}));
    ExpectWholeEntries(kFacturas);
}

// A run of 1,000 invoices killed (SIGKILL) once 500 of them are posted in
// its transaction: the database gives back everything, and the next run
// numbers from the start.
TEST_F(PostingPrograms, RunKilledHalfWayLeavesNothing)
{
    constexpr int kFacturas = 1000;
    Build(kFacturas, 100);
    const char* cuentasSql = "SELECT * FROM ZEVCuentas ORDER BY Empresa, Cuenta";
    const QStringList cuentas = Rows(QString::fromLatin1(cuentasSql));
    const QStringList efectos = Rows(QStringLiteral("SELECT * FROM Efectos ORDER BY Empresa, Cartera, Numero"));
    const QStringList facturas = Rows(QStringLiteral("SELECT * FROM FacturasVentas ORDER BY Empresa, Numero"));
    const QStringList contadores = Counters();
    ASSERT_EQ(KxRowsText(contadores), KxRowsText({QStringLiteral("1|<null>|<null>")}));

    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QProcess> p = Start(1, kFacturas, "run", kFacturas / 2);
    const QByteArray salida = KxReadWorkerLine(*p);
    ASSERT_EQ(salida.toStdString(), "posted 500\n") << p->readAllStandardError().constData();
    // The run holds the year's counters: another desktop that draws a
    // number now waits (here: for a moment, then gives up).
    {
        std::unique_ptr<TkxConnection> otro = KxConnectTestDatabase(db);
        otro->SetLockTimeout(50);
        bool espera = false;
        try {
            otro->ExecuteDirect(QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = ContadorAsientos + 1 "
                                               "WHERE Empresa = 1 AND Ejercicio = 2026"));
        } catch (const EDBConflict&) {
            espera = true;
        }
        EXPECT_TRUE(espera);
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    std::cout << "[          ] killed after posting " << kFacturas / 2 << " invoices in " << timer.elapsed() << " ms\n";

    for (const char* tabla : {"ZEVAsientosCab", "ZEVAsientosLin", "ZEVFacturasCab", "ZEVFacturasIVA"})
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla)))), KxRowsText({"0"})) << tabla;
    EXPECT_EQ(KxRowsText(Counters()), KxRowsText(contadores));
    EXPECT_EQ(KxFirstDifference(facturas, Rows(QStringLiteral("SELECT * FROM FacturasVentas ORDER BY Empresa, Numero"))), "");
    EXPECT_EQ(KxFirstDifference(efectos, Rows(QStringLiteral("SELECT * FROM Efectos ORDER BY Empresa, Cartera, Numero"))), "");
    EXPECT_EQ(KxFirstDifference(cuentas, Rows(QString::fromLatin1(cuentasSql))), "");

    // The next run takes the numbers from the start.
    std::unique_ptr<QProcess> q = Start(1, kFacturas, "run");
    const QStringList lineas = Finish(*q);
    ASSERT_EQ(lineas.size(), kFacturas);
    EXPECT_EQ(lineas.first().toStdString(), "F0000001 2026 2");
    EXPECT_EQ(lineas.last().toStdString(), "F0001000 2026 1001");
    EXPECT_EQ(KxFirstDifference(Numbers(2, kFacturas + 1), EntryNumbers()), "");
    EXPECT_EQ(KxFirstDifference(Numbers(1, kFacturas), BookNumbers()), "");
    EXPECT_EQ(KxRowsText(Counters()), KxRowsText({QStringLiteral("%1|%2|<null>").arg(kFacturas + 1).arg(kFacturas)}));
    ExpectWholeEntries(kFacturas);
}

} // namespace
