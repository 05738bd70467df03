// Cash movements registered by separate programs on one database, once per
// backend (SQLite: one file; PostgreSQL: one schema). The program is
// caja_worker.
// - Two programs registering two movements that settle the same bill: one
//   registers, the other reads the bill again inside its transaction (its
//   row locked on PostgreSQL), finds it settled, stops with "El efecto ha
//   sido cancelado por otro usuario. ..." and writes nothing.
// - Four cashiers making ten collections each at once: the movements are
//   numbered 1 to 40 of counter 48 without a gap or a repeat, each
//   registered with its entry, and every entry balances.
// - A registration killed (SIGKILL) between the bills and the entry: the
//   movement is unregistered and registers when run again; bills and
//   entries are as before.
#include "treasuryDatabase.h"

#include "portfolio/dmCajas.h"
#include "portfolio/qzCaja.h"
#include "support/kxPostingChart.h"
#include "support/kxTestRows.h"
#include "support/kxTestWorkers.h"

#include <QProcess>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

// Each test seeds rows over the fixture's own connection, starts worker programs on the same
// database, lets them go together and reads the outcome back over that connection. Nothing is
// shared with the workers except the database and their standard input and output.
class CajaProgramas : public TreasuryDatabase {
protected:
    void SetUp() override
    {
        TreasuryDatabase::SetUp();
        portfolio::TdcCajas(nullptr, conn.get()).AddDefaults(1);
        portfolio::TdcCajasFormasPago(nullptr, conn.get()).AddDefaults(1);
        // Estado 1 marks this count as registered; the cash box refuses to register movements of a
        // desk that has no count yet.
        Exec(QStringLiteral("INSERT INTO CajasMovimientosCierre (Empresa, Numero, Caja, Estado) VALUES (1, '000000001', 'CENTRAL', 1)"));
        KxAddPostingChart(*conn, 1, 2025, {QStringLiteral("43000001"), QStringLiteral("57000001")});
    }
    // Bill `n` of account 43000001, wholly pending: the initial and the pending amount are the
    // same. The amount is SQL text with a decimal point and becomes Money without passing through
    // a double, so 12.5 stays exact.
    void Efecto(int n, const char* importe)
    {
        Insert(QStringLiteral("Efectos"), {{"Numero", n},
                                           {"Cartera", 0},
                                           {"Cuenta", QStringLiteral("43000001")},
                                           {"Nombre", QStringLiteral("Bar Pepe")},
                                           {"Documento", QStringLiteral("F-%1").arg(n)},
                                           {"Serie", 1},
                                           {"ImporteInicial", *Money::FromSqlText(QString::fromLatin1(importe))},
                                           {"ImportePdte", *Money::FromSqlText(QString::fromLatin1(importe))},
                                           {"FechaVto", QDateTime(QDate(2025, 3, 31), QTime())}});
    }
    // Movement `numero` of desk CENTRAL settling bill 1 (100,00) in cash.
    void Movimiento(const char* numero)
    {
        // Estado 0 is a movement not registered yet, the state a refused or killed registration
        // has to leave behind.
        Insert(QStringLiteral("CajasMovimientos"), {{"Numero", QString::fromLatin1(numero)},
                                                    {"TipoMovimiento", 0},
                                                    {"Caja", QStringLiteral("CENTRAL")},
                                                    {"Estado", 0},
                                                    {"Fecha", QDateTime(QDate(2025, 3, 20), QTime())},
                                                    {"Hora", QDateTime(QDate(2025, 3, 20), QTime(10, 0))},
                                                    {"CuentaCaja", QStringLiteral("57000001")},
                                                    {"TipoOperacion", 0}});
        // ImportePdte is what the line believes the bill still owes; a registration that finds the
        // bill already settled has to refuse the line.
        Exec(QStringLiteral("INSERT INTO CajasMovimientosDocumentos (Empresa, Numero, Linea, TipoMovimiento, TipoDocumento, Efecto, "
                            "Documento, Cuenta, Nombre, ImportePdte, ImporteALiquidar, Serie) VALUES (1, '%1', 10000, 0, 1, 1, 'F-1', "
                            "'43000001', 'Bar Pepe', 100, 100, 1)")
                 .arg(QString::fromLatin1(numero)));
        // One cash row of 100 covers the 100 to settle exactly, so the amounts give no reason for
        // a refusal.
        Exec(QStringLiteral("INSERT INTO CajasMovimientosFormasPago (Empresa, Numero, FormaPago, Importe, Cuenta, TipoOperacion) "
                            "VALUES (1, '%1', 'EFECTIVO', 100, '57000001', 0)")
                 .arg(QString::fromLatin1(numero)));
    }
    // Starts a worker and returns once it has said "ready", so a program is up before anything is
    // asked of it. The caller owns the process. The check is an EXPECT because gtest's ASSERT
    // macros need a function returning void.
    std::unique_ptr<QProcess> Start(QStringList args)
    {
        std::unique_ptr<QProcess> p = KxStartWorkerProgram(db, QStringLiteral(KX_CAJA_WORKER), args);
        EXPECT_EQ(KxReadWorkerLine(*p).toStdString(), "ready\n") << p->readAllStandardError().constData();
        return p;
    }
    // Lets a waiting worker run. QProcess only buffers the write, and no event loop runs here to
    // flush it, hence the wait.
    static void Go(QProcess& p)
    {
        p.write("go\n");
        p.waitForBytesWritten(10000);
    }
    // The bills, the entries and the state of the movements as text. Each query orders by key, so
    // two snapshots can be compared row by row.
    QStringList Snapshot()
    {
        return Rows(QStringLiteral("SELECT * FROM Efectos ORDER BY Empresa, Numero")) +
               Rows(QStringLiteral("SELECT * FROM ZEVAsientosCab ORDER BY Empresa, Ejercicio, Numero")) +
               Rows(QStringLiteral("SELECT * FROM ZEVAsientosLin ORDER BY Empresa, Ejercicio, Numero, Linea")) +
               Rows(QStringLiteral("SELECT Numero, Estado, Fecha, AsientoNumero FROM CajasMovimientos ORDER BY Numero"));
    }
};

TEST_F(CajaProgramas, TwoProgramsSettlingOneBillRegisterOnce)
{
    Efecto(1, "100");
    Movimiento("M1");
    Movimiento("M2");
    std::unique_ptr<QProcess> a = Start({QStringLiteral("registrar"), QStringLiteral("M1")});
    // The second program is ready before the first is let go; otherwise the start-up time alone
    // could keep the two registrations apart.
    std::unique_ptr<QProcess> b = Start({QStringLiteral("registrar"), QStringLiteral("M2")});
    Go(*a);
    Go(*b);
    KxExpectWorkerEndsWell(*a);
    KxExpectWorkerEndsWell(*b);
    QStringList salidas{QString::fromUtf8(a->readAllStandardOutput()), QString::fromUtf8(b->readAllStandardOutput())};
    // Either program may win, so the outputs are sorted: "done" comes before "refused" whichever
    // movement got through. Start has already consumed the "ready" line.
    salidas.sort();
    EXPECT_EQ(salidas.value(0).toStdString(), "done\n");
    EXPECT_EQ(salidas.value(1).toStdString(), ("refused " + portfolio::kEfectoCanceladoOtroUsuario + "\n").toStdString());
    // A settled bill keeps its ImportePdte of 100; Cancelado and Estado 3 are what mark it as
    // settled.
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT Cancelado, Estado, ImportePdte FROM Efectos"))), "1|3|100");
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab"))), "1");
    // One movement still at Estado 0 and one at 1: the loser stays unregistered.
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT Estado, COUNT(*) FROM CajasMovimientos GROUP BY Estado ORDER BY Estado"))),
              "0|1; 1|1");
    EXPECT_EQ(HledgerRechaza(), QString());
}

TEST_F(CajaProgramas, FourCashiersNumberTheirMovementsWithoutGaps)
{
    constexpr int kCajeros = 4;
    constexpr int kCobros = 10;
    for (int n = 1; n <= kCajeros * kCobros; ++n) Efecto(n, "12.5");
    std::vector<std::unique_ptr<QProcess>> cajeros;
    // Cashier c starts at bill 1 + c * 10, that is 1, 11, 21 and 31, so no two cashiers share a
    // bill and they compete only for the numbers.
    for (int c = 0; c < kCajeros; ++c)
        cajeros.push_back(Start({QStringLiteral("cobrar"), QString::number(kCobros), QString::number(1 + c * kCobros)}));
    for (auto& p : cajeros) Go(*p);
    for (auto& p : cajeros) {
        KxExpectWorkerEndsWell(*p);
        EXPECT_TRUE(QString::fromUtf8(p->readAllStandardOutput()).startsWith(QStringLiteral("done ")));
    }
    QStringList esperados;
    // Numbers are padded with zeros to nine digits: 7 gives "000000007|1", the 1 being the
    // registered state.
    for (int n = 1; n <= kCajeros * kCobros; ++n) esperados << QStringLiteral("%1|1").arg(n, 9, 10, QChar(u'0'));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado FROM CajasMovimientos ORDER BY Numero")), esperados);
    // COUNT(DISTINCT) skips nulls, so 40 here means that each movement has an entry and that no
    // two share one.
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT AsientoNumero) FROM CajasMovimientos"))), "40|40");
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM Efectos WHERE Cancelado = 1"))), "40");
    QMap<QString, Money> saldos;
    EXPECT_EQ(HledgerRechaza(&saldos), QString());
    // 40 collections of 12,50 make 500,00 in the cash account.
    EXPECT_EQ(saldos.value(QStringLiteral("57000001")), *Money::FromSqlText(QStringLiteral("500")));
}

TEST_F(CajaProgramas, KilledBetweenTheBillsAndTheEntryLeavesTheMovementToRegister)
{
    Efecto(1, "100");
    Movimiento("M1");
    const QStringList antes = Snapshot();
    // The third argument makes the worker stop inside its transaction and report what it holds,
    // which gives the test a fixed point to kill it at.
    std::unique_ptr<QProcess> p = Start({QStringLiteral("registrar"), QStringLiteral("M1"), QStringLiteral("1")});
    Go(*p);
    // Its transaction holds the bill settled and no entry.
    ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "held 0 1\n") << p->readAllStandardError().constData();
    // SIGKILL cannot be caught, so the program has no chance to roll back; undoing the open
    // transaction is left to the database.
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    // The snapshot must not be taken while the process may still be alive.
    ASSERT_TRUE(p->waitForFinished(60000));
    // QProcess reports a death by signal as CrashExit, so this also rules out that the worker
    // ended by itself.
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(KxFirstDifference(antes, Snapshot()), "");
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT Estado FROM CajasMovimientos"))), "0");

    // The same movement without the stop argument: nothing left by the killed run may stand in its
    // way.
    std::unique_ptr<QProcess> otra = Start({QStringLiteral("registrar"), QStringLiteral("M1")});
    Go(*otra);
    KxExpectWorkerEndsWell(*otra);
    EXPECT_EQ(QString::fromUtf8(otra->readAllStandardOutput()).toStdString(), "done\n");
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT Estado FROM CajasMovimientos"))), "1");
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT Cancelado FROM Efectos"))), "1");
    EXPECT_EQ(HledgerRechaza(), QString());
}

} // namespace
