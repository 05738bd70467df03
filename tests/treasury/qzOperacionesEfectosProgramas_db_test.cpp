// Bill operations of separate programs on one database, once per backend
// (SQLite: one file; PostgreSQL: one schema). The program is efecto_worker,
// collecting or returning a bill through the bill window's rules, each in
// its own transaction.
// - Two programs collecting the same cash-basis bill at once: one collects
//   it, the other reads it again inside its transaction, finds it settled,
//   is refused and writes nothing: one entry, one VAT movement.
// - A collection and an unpaid return killed (SIGKILL) between the bill's
//   save and the entry, and again once the entry is written: the bill is
//   as before, no entry, no new bill, no cash-basis VAT movement; the run
//   started again completes.
#include "treasuryDatabase.h"

#include "support/kxPostingChart.h"
#include "support/kxTestRows.h"
#include "support/kxTestWorkers.h"
#include "treasury/qzOperacionesEfectos.h"

#include <QProcess>

#include <csignal>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace {

class EfectosProgramas : public TreasuryDatabase {
protected:
    void SetUp() override
    {
        TreasuryDatabase::SetUp();
        Insert(QStringLiteral("Clientes"),
               {{"Codigo", 1}, {"Nombre", QStringLiteral("Bar Pepe")}, {"CuentaContable", QStringLiteral("43000001")}});
        Insert(QStringLiteral("Bancos"), {{"Codigo", QStringLiteral("1")},
                                          {"Nombre", QStringLiteral("Banco Uno")},
                                          {"CuentaContable", QStringLiteral("57200001")}});
        KxAddPostingChart(*conn, 1, 2025,
                          {QStringLiteral("43000001"), QStringLiteral("57200001"), QStringLiteral("47701001"),
                           QStringLiteral("47700001")});
    }
    // Bill n of 121.00 of the issued cash-basis book invoice n (100 + 21).
    void EfectoCriterioCaja(int n)
    {
        Exec(QStringLiteral(
                 "INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, Tipo, "
                 "Cuenta, ImporteFactura) VALUES (1, 2025, 1, %1, '2025-03-01', '2025-03-01', 'F-%1', 7, '43000001', 121)")
                 .arg(n));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, "
                            "PorcRE, CuotaRE) VALUES (1, 2025, 1, %1, 10000, 100, 21, 21, 0, 0)")
                 .arg(n));
        Insert(QStringLiteral("Efectos"), {{"Numero", n},
                                           {"Cartera", 0},
                                           {"Cuenta", QStringLiteral("43000001")},
                                           {"ClienteProveedor", 1},
                                           {"Nombre", QStringLiteral("Bar Pepe")},
                                           {"Documento", QStringLiteral("F-%1").arg(n)},
                                           {"Serie", 1},
                                           {"ImporteInicial", *Money::FromSqlText(QStringLiteral("121"))},
                                           {"ImportePdte", *Money::FromSqlText(QStringLiteral("121"))},
                                           {"FechaFra", QDateTime(QDate(2025, 3, 1), QTime())},
                                           {"FechaVto", QDateTime(QDate(2025, 3, 31), QTime())},
                                           {"MedioCobroPago", 0},
                                           {"FraContableEjercicio", 2025},
                                           {"FraContableLibro", 1},
                                           {"FraContableNumero", n}});
    }
    std::unique_ptr<QProcess> Start(const char* operacion, int efecto, int parada = 0)
    {
        QStringList args{QString::fromLatin1(operacion), QString::number(efecto)};
        if (parada > 0) args << QString::number(parada);
        std::unique_ptr<QProcess> p = KxStartWorkerProgram(db, QStringLiteral(KX_EFECTO_WORKER), args);
        EXPECT_EQ(KxReadWorkerLine(*p).toStdString(), "ready\n") << p->readAllStandardError().constData();
        return p;
    }
    static void Go(QProcess& p)
    {
        p.write("go\n");
        p.waitForBytesWritten(10000);
    }
    // What the operations write, each table in key order.
    QStringList Snapshot()
    {
        return Rows(QStringLiteral("SELECT * FROM Efectos ORDER BY Empresa, Numero")) +
               Rows(QStringLiteral("SELECT * FROM ZEVAsientosCab ORDER BY Empresa, Ejercicio, Numero")) +
               Rows(QStringLiteral("SELECT * FROM ZEVAsientosLin ORDER BY Empresa, Ejercicio, Numero, Linea")) +
               Rows(QStringLiteral("SELECT * FROM ZEVFacturasIVACaja ORDER BY Empresa, Ejercicio, Libro, Numero, Lin")) +
               Rows(QStringLiteral("SELECT * FROM ZEVEjercicios ORDER BY Empresa, Ejercicio"));
    }
};

TEST_F(EfectosProgramas, TwoProgramsCollectingOneBillCollectItOnce)
{
    constexpr int kEfectos = 4;
    for (int n = 1; n <= kEfectos; ++n) EfectoCriterioCaja(n);
    for (int n = 1; n <= kEfectos; ++n) {
        SCOPED_TRACE(n);
        std::unique_ptr<QProcess> a = Start("cobrar", n);
        std::unique_ptr<QProcess> b = Start("cobrar", n);
        Go(*a);
        Go(*b);
        KxExpectWorkerEndsWell(*a);
        KxExpectWorkerEndsWell(*b);
        QStringList salidas{QString::fromUtf8(a->readAllStandardOutput()), QString::fromUtf8(b->readAllStandardOutput())};
        salidas.sort();
        ASSERT_EQ(salidas.size(), 2);
        ASSERT_TRUE(salidas.at(0).startsWith(QStringLiteral("done "))) << salidas.at(0).toStdString();
        EXPECT_EQ(salidas.at(1).toStdString(), QStringLiteral("refused %1\n").arg(treasury::kEfectoYaCancelado).toStdString());
        const QString asiento = salidas.at(0).mid(5).trimmed();
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT Cancelado, CancelacionAsientoNumero FROM Efectos WHERE Numero = %1").arg(n))),
                  QStringLiteral("1|%1").arg(asiento).toStdString());
        // One entry and one VAT movement per bill collected so far (each
        // column named: PostgreSQL names them all "count").
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM ZEVAsientosCab) AS a, (SELECT COUNT(*) FROM "
                                                 "ZEVFacturasIVACaja) AS m, (SELECT COUNT(*) FROM ZEVFacturasIVACaja WHERE Efecto = %1) AS e")
                                      .arg(n))),
                  QStringLiteral("%1|%1|1").arg(n).toStdString());
    }
    EXPECT_EQ(HledgerRechaza(), QString());
}

TEST_F(EfectosProgramas, KilledBetweenTheBillAndItsEntryLeavesNothing)
{
    EfectoCriterioCaja(1);
    EfectoCriterioCaja(2);
    // Bill 2 collected already (its entry 2 and VAT movement), to be returned.
    {
        std::unique_ptr<QProcess> p = Start("cobrar", 2);
        Go(*p);
        KxExpectWorkerEndsWell(*p);
        ASSERT_EQ(QString::fromUtf8(p->readAllStandardOutput()).toStdString(), "done 2\n");
    }
    // Where each run is killed and what its transaction holds there
    // ("held <entries> <movements> <bills>"): the bill saved, nothing else;
    // then the entry with its VAT movement written (and, for the return,
    // the new bill).
    struct Corte {
        const char* operacion;
        int efecto;
        int parada;
        const char* retenido;
    };
    const Corte cortes[] = {
        {"cobrar", 1, 1, "held 1 1 2\n"},
        {"cobrar", 1, 2, "held 2 2 2\n"},
        {"impagar", 2, 1, "held 1 1 2\n"},
        {"impagar", 2, 2, "held 2 2 2\n"},
        {"impagar", 2, 3, "held 2 2 3\n"},
    };
    const QStringList antes = Snapshot();
    for (const Corte& corte : cortes) {
        SCOPED_TRACE(testing::Message() << corte.operacion << " stopped at save " << corte.parada);
        std::unique_ptr<QProcess> p = Start(corte.operacion, corte.efecto, corte.parada);
        Go(*p);
        ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), corte.retenido) << p->readAllStandardError().constData();
        ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(KxFirstDifference(antes, Snapshot()), "");
    }

    // Started again, each completes: the collection takes the year's next
    // entry; the return its entry and the new bill 3 of 126.00.
    std::unique_ptr<QProcess> cobro = Start("cobrar", 1);
    Go(*cobro);
    KxExpectWorkerEndsWell(*cobro);
    EXPECT_EQ(QString::fromUtf8(cobro->readAllStandardOutput()).toStdString(), "done 3\n");
    std::unique_ptr<QProcess> impago = Start("impagar", 2);
    Go(*impago);
    KxExpectWorkerEndsWell(*impago);
    EXPECT_EQ(QString::fromUtf8(impago->readAllStandardOutput()).toStdString(), "done 3\n");
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT Numero, Cancelado, Situacion, ImportePdte, ImpagoAsientoNumero, "
                                             "ImpagoNuevoEfecto, ImpagoAnteriorEfecto FROM Efectos ORDER BY Numero"))),
              "1|1|0|121|<null>|<null>|<null>; 2|1|1|121|4|3|<null>; 3|0|1|126|<null>|<null>|2");
    EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*), SUM(IVA) FROM ZEVFacturasIVACaja"))), "3|21");
    EXPECT_EQ(HledgerRechaza(), QString());
}

} // namespace
