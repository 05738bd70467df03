// Delivery notes invoiced by several programs at once, and a run killed half
// way, once per backend, on the one test database (SQLite: one file the
// programs share; PostgreSQL: one schema they all connect to). The programs
// are facturar_worker, invoicing notes of the invoice fixture's month
// (notes only: "A0000001" .. of series 1) through sales::TpuFacturar, one
// invoice per note, dated 31 March 2026. Two runs over overlapping notes
// give each note one invoice, the second run refusing the notes the first
// invoiced and leaving nothing; four runs of one series number without gap
// or double; a killed run leaves no invoice, bill, mandate use or counter
// step, and the next run takes the next number.
#include "salesDbTest.h"

#include "accounting/accountingSchema.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmFacturasVentas.h"
#include "support/kxSalesInvoicesFixture.h"
#include "support/kxTestRows.h"
#include "support/kxTestConnection.h"
#include "support/kxTestWorkers.h"

#include "framework/data/kxDBErr.h"
#include "framework/data/kxMessages.h"

#include <QElapsedTimer>
#include <QProcess>

#include <csignal>
#include <iostream>
#include <sys/types.h>

namespace {

QString Albaran(int n) { return QStringLiteral("A%1").arg(n, 7, 10, QLatin1Char('0')); }

QStringList Albaranes(int from, int to)
{
    QStringList l;
    for (int n = from; n <= to; ++n) l << Albaran(n);
    return l;
}

class InvoicingPrograms : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, accounting::AccountingTables());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" InvoicingPrograms"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
    }

    // The month's notes: `albaranes` of `clientes` customers, half of them
    // on a mandate, notes paid in one, two or three bills.
    void Build(int albaranes, int clientes)
    {
        TSalesInvoicesOptions o;
        o.Facturas = albaranes;
        o.Clientes = clientes;
        o.NumeroOrden = &sales::OrdenNumeroFactura;
        o.SoloAlbaranes = true;
        o.MandatoCada = 2;
        o.TresEfectosCada = 3;
        o.DosEfectosCada = 2;
        KxBuildSalesInvoices(*conn, o);
        if (db.Backend() == TkxBackend::PostgreSQL) KxAnalyzeOwnTables(*conn);
    }

    std::unique_ptr<QProcess> Start(const QStringList& notas, int signal = -1)
    {
        return KxStartWorkerProgram(db, QStringLiteral(KX_FACTURAR_WORKER),
                                    QStringList{QStringLiteral("2026-03-31"), QString::number(signal)} + notas);
    }

    // Waits for a program that must end well; its lines "<note> <invoice>".
    static QStringList Finish(QProcess& p)
    {
        KxExpectWorkerEndsWell(p);
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    QStringList Invoices()
    {
        return Rows(QStringLiteral("SELECT Numero FROM FacturasVentas WHERE Empresa = 1 ORDER BY NumeroOrden"));
    }
    // Each note invoiced once: the note's number, its invoice and the
    // invoice's one link back to it.
    void ExpectEachNoteOnce(int albaranes)
    {
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT a.NumFactura) FROM AlbaranesVentasCab a "
                                                 "JOIN FacturasVentasAlba l ON l.Empresa = a.Empresa AND l.NumAlbaran = a.Numero "
                                                 "AND l.Numero = a.NumFactura WHERE a.Empresa = 1 AND a.Estado = 2"))),
                  KxRowsText({QStringLiteral("%1|%1").arg(albaranes)}));
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM FacturasVentasAlba WHERE Empresa = 1"))),
                  KxRowsText({QString::number(albaranes)}));
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM FacturasVentas WHERE Empresa = 1"))),
                  KxRowsText({QString::number(albaranes)}));
    }
    static QStringList Expected(int from, int to)
    {
        QStringList l;
        for (int n = from; n <= to; ++n) l << QStringLiteral("A%1").arg(n, 6, 10, QLatin1Char('0'));
        return l;
    }
};

// Two desktops finish the invoicing of overlapping selections at once: each
// note gets one invoice; the run that comes second names the notes already
// invoiced and leaves nothing of its own.
TEST_F(InvoicingPrograms, OverlappingSelectionsInvoiceEachNoteOnce)
{
    Build(60, 20);
    std::unique_ptr<QProcess> a = Start(Albaranes(1, 40));
    std::unique_ptr<QProcess> b = Start(Albaranes(21, 60));
    ASSERT_TRUE(a->waitForFinished(120000));
    ASSERT_TRUE(b->waitForFinished(120000));
    const bool aOk = a->exitStatus() == QProcess::NormalExit && a->exitCode() == 0;
    const bool bOk = b->exitStatus() == QProcess::NormalExit && b->exitCode() == 0;
    // One run is committed and the other refused: they share notes 21 .. 40.
    ASSERT_NE(aOk, bOk) << a->readAllStandardError().constData() << b->readAllStandardError().constData();
    QProcess& perdedor = aOk ? *b : *a;
    const QString errores = QString::fromUtf8(perdedor.readAllStandardError());
    EXPECT_TRUE(errores.contains(QStringLiteral("ya está facturado en la factura: "))) << errores.toStdString();
    EXPECT_TRUE(errores.contains(QStringLiteral("Proceso Abortado!"))) << errores.toStdString();
    const QStringList hechas = QString::fromUtf8((aOk ? *a : *b).readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(hechas.size(), 40);
    ExpectEachNoteOnce(40);
    // The numbers the winner drew, from the first: the loser's were given back.
    EXPECT_EQ(KxFirstDifference(Expected(1, 40), Invoices()), "");

    // The notes left over are invoiced by the next run, numbered on.
    const QStringList resto = aOk ? Albaranes(41, 60) : Albaranes(1, 20);
    std::unique_ptr<QProcess> c = Start(resto);
    EXPECT_EQ(Finish(*c).size(), 20);
    ExpectEachNoteOnce(60);
    EXPECT_EQ(KxFirstDifference(Expected(1, 60), Invoices()), "");
}

// Four desktops invoice notes of the same series at once: the numbers are
// unique, without a gap, and their dates in number order.
TEST_F(InvoicingPrograms, FourProgramsOfOneSeriesNumberWithoutGaps)
{
    if (db.Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "the embedded database takes one writer at a time";
    constexpr int kProgramas = 4;
    constexpr int kCada = 250;
    Build(kProgramas * kCada, 100);
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> programas;
    for (int p = 0; p < kProgramas; ++p) programas.push_back(Start(Albaranes(1 + p * kCada, (p + 1) * kCada)));
    QSet<QString> facturas;
    for (auto& p : programas) {
        const QStringList lineas = Finish(*p);
        EXPECT_EQ(lineas.size(), kCada);
        for (const QString& l : lineas) facturas.insert(l.section(u' ', 1));
    }
    std::cout << "[          ] " << kProgramas << " programs invoiced " << kProgramas * kCada << " notes in " << timer.elapsed()
              << " ms\n";
    EXPECT_EQ(facturas.size(), kProgramas * kCada);
    ExpectEachNoteOnce(kProgramas * kCada);
    EXPECT_EQ(KxFirstDifference(Expected(1, kProgramas * kCada), Invoices()), "");
    const QStringList fechas = Rows(QStringLiteral("SELECT Fecha FROM FacturasVentas WHERE Empresa = 1 ORDER BY NumeroOrden"));
    EXPECT_TRUE(std::is_sorted(fechas.cbegin(), fechas.cend()));
}

// A run of 100 notes killed (SIGKILL) once 50 invoices are made in its
// transaction: nothing of it remains (invoices and their rows, bills,
// mandate uses, notes, the counter), and the next run takes the next
// number. While it holds the database, a note saved on another desktop
// waits on SQLite and is then told what runs; on PostgreSQL another
// customer's note is saved meanwhile.
TEST_F(InvoicingPrograms, RunKilledHalfWayLeavesNothing)
{
    Build(120, 40);
    const QStringList albaranes = Rows(QStringLiteral("SELECT * FROM AlbaranesVentasCab ORDER BY Empresa, Numero"));
    const QStringList cuentas = Rows(QStringLiteral("SELECT * FROM ClientesCtaPago ORDER BY Empresa, Cliente, Codigo"));
    const QStringList contadores = Rows(QStringLiteral("SELECT * FROM Contadores ORDER BY Empresa, Codigo, Serie"));

    std::unique_ptr<QProcess> p = Start(Albaranes(1, 100), 50);
    const QByteArray salida = KxReadWorkerLine(*p);
    ASSERT_EQ(salida.toStdString(), "invoiced 50\n") << p->readAllStandardError().constData();

    // Another desktop saves a note of a customer the run does not invoice.
    {
        TkxConnection* principal = MainConnection();
        SetMainConnection(conn.get());
        const int espera = conn->LockTimeout();
        conn->SetLockTimeout(1500);
        QStringList mensajes;
        TkxMessagePresenter previo = SetMessagePresenter([&](const TkxMessageRequest& r) {
            mensajes << r.message;
            return mrOk;
        });
        QElapsedTimer reloj;
        reloj.start();
        bool conflicto = false;
        try {
            TkxQuery q;
            q.SetConnection(conn.get());
            q.SetSQL({QStringLiteral("UPDATE AlbaranesVentasCab SET VenNombre = :O WHERE Empresa = 1 AND Numero = :N")});
            q.ParamByName(QStringLiteral("O")).SetAsString(QStringLiteral("escrito mientras se factura"));
            q.ParamByName(QStringLiteral("N")).SetAsString(Albaran(110));
            q.ExecSQL();
        } catch (const EDBConflict& e) {
            conflicto = true;
            HandleApplicationException(nullptr, e);
        }
        if (db.Backend() == TkxBackend::SQLite) {
            EXPECT_TRUE(conflicto);
            EXPECT_GE(reloj.elapsed(), 1000);
            ASSERT_EQ(mensajes.size(), 1);
            EXPECT_TRUE(mensajes[0].contains(QStringLiteral("Proceso en curso: Facturación"))) << mensajes[0].toStdString();
        } else {
            EXPECT_FALSE(conflicto);
            EXPECT_TRUE(mensajes.isEmpty());
        }
        SetMessagePresenter(previo);
        conn->SetLockTimeout(espera);
        SetMainConnection(principal);
    }

    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);

    for (const char* tabla : {"FacturasVentas", "FacturasVentasAlba", "FacturasVentasIVA", "FacturasVentasComi", "Efectos"})
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla)))), KxRowsText({"0"})) << tabla;
    EXPECT_EQ(KxFirstDifference(cuentas, Rows(QStringLiteral("SELECT * FROM ClientesCtaPago ORDER BY Empresa, Cliente, Codigo"))), "");
    EXPECT_EQ(KxFirstDifference(contadores, Rows(QStringLiteral("SELECT * FROM Contadores ORDER BY Empresa, Codigo, Serie"))), "");
    if (db.Backend() == TkxBackend::SQLite)
        EXPECT_EQ(KxFirstDifference(albaranes, Rows(QStringLiteral("SELECT * FROM AlbaranesVentasCab ORDER BY Empresa, Numero"))), "");
    else
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab WHERE Empresa = 1 AND Estado <> 1"))),
                  KxRowsText({"0"}));

    // The next run takes the numbers from the start.
    std::unique_ptr<QProcess> q = Start(Albaranes(1, 100));
    const QStringList lineas = Finish(*q);
    ASSERT_EQ(lineas.size(), 100);
    EXPECT_EQ(lineas.first().toStdString(), "A0000001 A000001");
    EXPECT_EQ(lineas.last().toStdString(), "A0000100 A000100");
    ExpectEachNoteOnce(100);
}

} // namespace
