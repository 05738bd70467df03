// Receiving purchase orders in helper programs, once per backend: two
// programs receiving the same order at once receive each quantity once
// (the second waits for the first, then receives what it left to receive), and a receipt
// of a 200-line order killed half way leaves no note, note line, movement,
// order change or note number.
#include "servirComprasDbTest.h"

#include "support/kxTestWorkers.h"

#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

class RecibirProgramas : public ServirComprasDbTest {
protected:
    // Order PC0001 of `lineas` lines of P1 and P2 alternately, 100 pending
    // of each and 30 to receive.
    void PedidoDe(int lineas)
    {
        Documento(2, QStringLiteral("PC0001"));
        QStringList filas;
        for (int i = 1; i <= lineas; ++i)
            filas << QStringLiteral("(1, 2, 'PC0001', %1, '%2', 'Linea', 'A1', 100, 100, 100, 30, 30, 30, 30, 0, 0, 0, 5, 1, 'MER', 'GEN')")
                         .arg(i * 10000)
                         .arg(i % 2 ? QStringLiteral("P1") : QStringLiteral("P2"));
        Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Almacen, "
                            "Unidades, Cantidad, Envases, UnidadesRecibidas, CantRecibida, EnvasesRecibidos, CantAFacturar, "
                            "TotUnidadesRecibidas, TotCantRecibida, TotEnvasesRecibidos, PrecioCompra, CantPorEnvase, GrupoContable, "
                            "TipoIVA) VALUES ") +
             filas.join(QStringLiteral(", ")));
    }
    std::unique_ptr<QProcess> Programa(int retener, const char* modo)
    {
        return KxStartWorkerProgram(db, QStringLiteral(KX_RECIBIR_WORKER),
                                    {QStringLiteral("PC0001"), QString::number(retener), QLatin1String(modo)});
    }
    static std::string Linea(QProcess& p) { return KxReadWorkerLine(p).toStdString(); }
};

TEST_F(RecibirProgramas, TwoProgramsReceivingTheSameOrderReceiveEachQuantityOnce)
{
    constexpr int kLineas = 10;
    PedidoDe(kLineas);
    // The first holds the order half way through its receipt...
    std::unique_ptr<QProcess> a = Programa(kLineas / 2, "seguir");
    ASSERT_EQ(Linea(*a), "start\n") << a->readAllStandardError().constData();
    ASSERT_EQ(Linea(*a), "held 5\n") << a->readAllStandardError().constData();
    // ...while the second starts its own and reaches the order.
    std::unique_ptr<QProcess> b = Programa(0, "seguir");
    ASSERT_EQ(Linea(*b), "start\n") << b->readAllStandardError().constData();
    QThread::msleep(300);
    a->write("\n");
    EXPECT_EQ(Linea(*a), "done AC0010\n") << a->readAllStandardError().constData();
    KxExpectWorkerEndsWell(*a);
    EXPECT_EQ(Linea(*b), "done AC0011\n") << b->readAllStandardError().constData();
    KxExpectWorkerEndsWell(*b);
    // The first received 30 of every line and proposed the 70 left as the
    // next receipt; the second, reading after the first, received those 70:
    // every line fully received once, so the order is gone.
    EXPECT_EQ(Filas("SELECT Numero, COUNT(*) AS N, SUM(Cantidad) AS C, SUM(CantPdte) AS P FROM AlbaranesComprasLin GROUP BY Numero ORDER BY Numero"),
              (QStringList{"AC0010|10|300|700", "AC0011|10|700|0"}));
    EXPECT_EQ(Filas("SELECT SUM(Cantidad) AS C, COUNT(*) AS N FROM AlbaranesComprasLin GROUP BY PedidoCompraLinea HAVING SUM(Cantidad) <> 100"),
              QStringList());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasCab"), QStringList{"0"});
    EXPECT_EQ(Stock("P1"), M("500").ToSqlText());
    EXPECT_EQ(Stock("P2"), M("500").ToSqlText());
}

TEST_F(RecibirProgramas, AReceiptKilledHalfWayLeavesNothingOfIt)
{
    constexpr int kLineas = 200;
    PedidoDe(kLineas);
    const QStringList antes = Filas("SELECT Linea, Cantidad, CantRecibida, TotCantRecibida FROM DocumentosComprasLin ORDER BY Linea");
    std::unique_ptr<QProcess> p = Programa(kLineas / 2, "matar");
    ASSERT_EQ(Linea(*p), "start\n") << p->readAllStandardError().constData();
    // The note, half of its lines and their order lines are written, inside
    // the run's transaction.
    ASSERT_EQ(Linea(*p), "held 100\n") << p->readAllStandardError().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM AlbaranesComprasCab"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM AlbaranesComprasLin"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Movimientos"), QStringList{"0"});
    EXPECT_EQ(Filas("SELECT Linea, Cantidad, CantRecibida, TotCantRecibida FROM DocumentosComprasLin ORDER BY Linea"), antes);
    EXPECT_EQ(Rows("SELECT Estado, NumAlbaran FROM DocumentosComprasCab"), QStringList{"0|<null>"});
    EXPECT_EQ(Rows("SELECT UltimoUsado FROM Contadores WHERE Codigo = 5"), QStringList{"AC0009"});
    EXPECT_EQ(Stock("P1"), M("0").ToSqlText());
}

} // namespace
