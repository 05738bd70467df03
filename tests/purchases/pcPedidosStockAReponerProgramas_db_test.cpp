// The purchase orders of a replenishment run made by helper programs, once
// per backend: two programs ordering from the same run at once order each
// line once (the second leaves out what the first ordered since the run
// read it); a program killed half way through its orders leaves no order,
// no line and no number taken.
#include "comprasDbTest.h"

#include "support/kxTestWorkers.h"

#include <QProcess>

#include <csignal>

namespace {

constexpr int kProductos = 20;

class PedidosReposicionProgramas : public ComprasDbTest {
protected:
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        Listas();
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 101, 'Papeles del Norte', 'CONT'), "
             "(1, 102, 'Tintas del Sur', 'CONT')");
        Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'GEN', 21)");
        QStringList productos;
        for (int i = 1; i <= kProductos; ++i)
            productos << QStringLiteral("(1, 'R%1', 'Producto %1', 'GEN', 2, %2)").arg(i, 2, 10, QLatin1Char('0')).arg(i % 2 ? 101 : 102);
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, TCCosteEstandard, PreveedorHabitual) VALUES ") +
             productos.join(QStringLiteral(", ")));
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                              "(1, 4, 1, '2026-01-01 00:00:00', 'PC0009')"));
    }
    std::unique_ptr<QProcess> Programa(const QStringList& argumentos)
    {
        return KxStartWorkerProgram(db, QStringLiteral(KX_REPONER_WORKER), argumentos);
    }
};

TEST_F(PedidosReposicionProgramas, TwoProgramsOrderingFromTheSameRunOrderEachLineOnce)
{
    std::unique_ptr<QProcess> a = Programa({QStringLiteral("dos"), QString::number(kProductos)});
    std::unique_ptr<QProcess> b = Programa({QStringLiteral("dos"), QString::number(kProductos)});
    // Both have read the run's figures before either orders.
    for (QProcess* p : {a.get(), b.get()}) ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "ready\n") << p->readAllStandardError().constData();
    for (QProcess* p : {a.get(), b.get()}) p->write("\n");
    QStringList finales;
    for (QProcess* p : {a.get(), b.get()}) {
        finales << QString::fromUtf8(KxReadWorkerLine(*p)).trimmed();
        KxExpectWorkerEndsWell(*p);
    }
    finales.sort();
    // One program ordered every line, the other none of them.
    EXPECT_EQ(finales, (QStringList{QStringLiteral("done 0 %1").arg(kProductos), QStringLiteral("done %1 0").arg(kProductos)}));
    EXPECT_EQ(Rows("SELECT COUNT(*), COUNT(DISTINCT Producto) FROM DocumentosComprasLin"),
              QStringList{QStringLiteral("%1|%1").arg(kProductos)});
    EXPECT_EQ(Rows("SELECT Numero, ComProveedor FROM DocumentosComprasCab ORDER BY Numero"), (QStringList{"PC0010|101", "PC0011|102"}));
}

TEST_F(PedidosReposicionProgramas, ARunKilledHalfWayLeavesNoOrder)
{
    std::unique_ptr<QProcess> p = Programa({QStringLiteral("matar"), QString::number(kProductos), QString::number(kProductos / 2)});
    ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "posted 10\n") << p->readAllStandardError().constData();
    // The orders and their lines are written, inside the run's transaction.
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasCab"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT UltimoUsado FROM Contadores WHERE Codigo = 4"), QStringList{"PC0009"});
}

} // namespace
