// A collection remittance of 500 cash-basis bills killed (SIGKILL) in the
// middle of its transaction, once per backend, on the one test database
// (SQLite: one file; PostgreSQL: one schema). The program is cartera_worker,
// posting the bills fixture's bills through treasury::TAsientoCobro. Killed
// once half of the bills have their VAT movement, and killed again once the
// whole entry is written, it leaves nothing: no entry, line, movement, bill
// link, account change or counter step. The next run posts the remittance
// whole with the year's next number.
#include "treasuryDatabase.h"

#include "support/kxBillsFixture.h"
#include "support/kxTestRows.h"
#include "support/kxTestWorkers.h"

#include <QProcess>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

class RemesaProgramas : public TreasuryDatabase {
protected:
    std::unique_ptr<QProcess> Start(int count, const QString& stop = QString())
    {
        QStringList args{QStringLiteral("1"), QString::number(count)};
        if (!stop.isEmpty()) args << stop;
        return KxStartWorkerProgram(db, QStringLiteral(KX_CARTERA_WORKER), args);
    }
    // The tables a remittance writes to, each in key order.
    QStringList Snapshot(const char* tabla)
    {
        static const QHash<QString, QString> orden{
            {QStringLiteral("Efectos"), QStringLiteral("Empresa, Numero")},
            {QStringLiteral("ZEVCuentas"), QStringLiteral("Empresa, Cuenta")},
            {QStringLiteral("ZEVEjercicios"), QStringLiteral("Empresa, Ejercicio")},
            {QStringLiteral("ZEVFacturasCab"), QStringLiteral("Empresa, Ejercicio, Libro, Numero")},
        };
        const QString t = QString::fromLatin1(tabla);
        return Rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(t, orden.value(t)));
    }
};

TEST_F(RemesaProgramas, KilledHalfWayLeavesNothingAndTakesNoNumber)
{
    constexpr int kEfectos = 500;
    TBillsOptions o;
    o.Clientes = 50;
    o.Cobros = kEfectos;
    o.Pagos = 0;
    o.CriterioCajaCada = 1;
    const TBillsFixture fx = KxBuildBills(*conn, o);
    ASSERT_EQ(fx.Cobros.size(), kEfectos);
    ASSERT_EQ(fx.Cobros.first().toStdString(), "1");
    ASSERT_EQ(fx.Cobros.last().toStdString(), "500");
    // The fixture's year starts with its counter on 1.
    const char* contadorSql = "SELECT ContadorAsientos FROM ZEVEjercicios WHERE Empresa = 1 AND Ejercicio = 2025";
    ASSERT_EQ(KxRowsText(Rows(QString::fromLatin1(contadorSql))), "1");
    const char* const kTablas[] = {"Efectos", "ZEVCuentas", "ZEVEjercicios", "ZEVFacturasCab"};
    QHash<QString, QStringList> antes;
    for (const char* t : kTablas) antes[QString::fromLatin1(t)] = Snapshot(t);

    // Where the run is killed, and what its transaction holds then
    // ("held <movements> <bills linked> <entry lines> <counter>"): half the
    // bills with their movement and no entry yet; then every movement and
    // the whole entry (one line per bill, two of VAT per bill, the bank's)
    // with the counter drawn.
    struct Corte {
        const char* parada;
        const char* retenido;
    };
    const Corte cortes[] = {
        {"250", "held 250 250 0 1\n"},
        {"asiento", "held 500 500 1501 2\n"},
    };
    for (const Corte& corte : cortes) {
        SCOPED_TRACE(corte.parada);
        std::unique_ptr<QProcess> p = Start(kEfectos, QString::fromLatin1(corte.parada));
        const QByteArray salida = KxReadWorkerLine(*p);
        ASSERT_EQ(salida.toStdString(), corte.retenido) << p->readAllStandardError().constData();
        ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);

        for (const char* tabla : {"ZEVAsientosCab", "ZEVAsientosLin", "ZEVFacturasIVACaja"})
            EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla)))), "0") << tabla;
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM Efectos WHERE FraContableIVACajaLinea IS NOT NULL"))), "0");
        EXPECT_EQ(KxRowsText(Rows(QString::fromLatin1(contadorSql))), "1");
        for (const char* t : kTablas) EXPECT_EQ(KxFirstDifference(antes.value(QString::fromLatin1(t)), Snapshot(t)), "") << t;
    }

    // The next run posts the whole remittance with the year's next number:
    // the killed runs took none.
    std::unique_ptr<QProcess> q = Start(kEfectos);
    ASSERT_TRUE(q->waitForFinished(-1));
    const QByteArray err = q->readAllStandardError();
    EXPECT_EQ(q->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(q->exitCode(), 0) << err.constData();
    EXPECT_EQ(QString::fromUtf8(q->readAllStandardOutput()).toStdString(), "2025 2\n");
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT Ejercicio, Numero, Origen, OrigenDocumento FROM ZEVAsientosCab"))),
              "2025|2|5|R-500");
    EXPECT_EQ(KxRowsText(Rows(QString::fromLatin1(contadorSql))), "2");
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Numero = 2"))), "1501");
    // One movement per bill, the first of its invoice, which the bill points at.
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*), MIN(Lin), MAX(Lin) FROM ZEVFacturasIVACaja"))), "500|1|1");
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM Efectos e JOIN ZEVFacturasIVACaja m ON "
                                        "m.Empresa = e.Empresa AND m.Ejercicio = e.FraContableEjercicio AND m.Libro = e.FraContableLibro "
                                        "AND m.Numero = e.FraContableNumero AND m.Lin = e.FraContableIVACajaLinea "
                                        "AND m.Efecto = e.Numero"))),
              "500");
    QMap<QString, Money> saldos;
    ASSERT_EQ(HledgerRechaza(&saldos), QString());
    EXPECT_EQ(saldos.value(QString::fromLatin1(kx_bills_fixture::kCuentaBanco)), fx.TotalCobros);
    // The VAT of the invoices moved from the pending account (debit) to the
    // collected one (credit).
    EXPECT_EQ(saldos.value(QStringLiteral("47701001")), fx.CuotasCajaCobros);
    EXPECT_EQ(saldos.value(QStringLiteral("47700001")), -fx.CuotasCajaCobros);
}

} // namespace
