// The stock kept in totals with several programs at once and a program
// killed half way, once per backend, on the one test database (SQLite: one
// file the programs share; PostgreSQL: one schema they all connect to). The
// programs are stock_worker, writing transfer or journal lines through the
// layer's prepared statements.
// - Four programs take product P out of warehouse ALM at once, each typing,
//   changing and deleting its own lines (one transaction each, batches and
//   destinations drawn at random): every program ends without an error (no
//   deadlock or conflict reaches a user), the kept rows equal the GROUP BY
//   over the movements, and the exits from ALM they keep equal the units of
//   the lines left.
// - A stock journal of 10,000 lines killed (SIGKILL) once 5,000 are
//   written in its transaction leaves no line, movement or total of it:
//   journals, lines, movements and kept rows are those of before.
// - The totals rebuilt again and again while a program writes lines: once
//   it is done they equal the GROUP BY.
#include "stock/stockTotales.h"
#include "stockTotalesCheck.h"
#include "stockTotalesConcurrenciaDb.h"

#include "support/kxTestWorkers.h"

#include <QElapsedTimer>
#include <QProcess>

#include <csignal>
#include <iostream>
#include <sys/types.h>

namespace {

class StockTotalesProgramas : public StockTotalesDatabase {
protected:
    void SetUp() override
    {
        StockTotalesDatabase::SetUp();
        // P, and the products K01 to K20 of the killed journal.
        AltaProducto(QStringLiteral("P"));
        for (int k = 1; k <= 20; ++k) AltaProducto(QStringLiteral("K%1").arg(k, 2, 10, QChar(u'0')));
    }

    std::unique_ptr<QProcess> Start(const QStringList& args)
    {
        return KxStartWorkerProgram(db, QStringLiteral(KX_STOCK_WORKER), args);
    }
    std::unique_ptr<QProcess> Salidas(int programa, int operaciones)
    {
        return Start({QStringLiteral("salidas"), QString::number(programa), QString::number(operaciones),
                      QString::number(1000 + programa)});
    }
    // Waits for a program that must end well; its last line.
    static QString Finish(QProcess& p)
    {
        KxExpectWorkerEndsWell(p);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }

    // The exits of P from ALM as the kept rows hold them, and as the lines
    // left give them (read from the lines, not the movements).
    std::string SalidasGuardadas()
    {
        return StockTotalesNormalizadas(Rows(QStringLiteral("SELECT Almacen, %1 AS Unidades, SUM(NumMovi) AS Movimientos FROM VistaProductosStocks WHERE Producto = 'P' "
                                                            "AND Almacen = 'ALM' AND Tipo = 1 GROUP BY Almacen")
                                                 .arg(conn->Dialect().SumMoney(QStringLiteral("Unidades")))))
            .join(u'\n')
            .toStdString();
    }
    std::string SalidasDeLasLineas()
    {
        return StockTotalesNormalizadas(Rows(QStringLiteral("SELECT AlmacenOrigen, %1 AS Unidades, COUNT(*) AS Movimientos FROM TraspasosProductosLin WHERE Producto = 'P' "
                                                            "AND AlmacenOrigen = 'ALM' AND Unidades <> 0 GROUP BY AlmacenOrigen")
                                                 .arg(conn->Dialect().SumMoney(QStringLiteral("Unidades")))))
            .join(u'\n')
            .toStdString();
    }
};

TEST_F(StockTotalesProgramas, FourProgramsTakingOneProductOutOfOneWarehouseAtOnce)
{
    constexpr int kProgramas = 4;
    constexpr int kOperaciones = 1500;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> programas;
    for (int p = 1; p <= kProgramas; ++p) programas.push_back(Salidas(p, kOperaciones));
    int lineas = 0;
    for (auto& p : programas) {
        const QString fin = Finish(*p);
        ASSERT_TRUE(fin.startsWith(QLatin1String("done "))) << fin.toStdString();
        lineas += fin.mid(5).toInt();
    }
    std::cout << "[          ] " << kProgramas << " programs wrote " << kProgramas * kOperaciones << " operations in "
              << timer.elapsed() << " ms\n";

    EXPECT_EQ(StockTotalesGuardadas(*conn), StockTotalesAgrupadas(*conn));
    EXPECT_EQ(SalidasGuardadas(), SalidasDeLasLineas());
    // What the programs said they left is what the database holds.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosLin")), QStringList{QString::number(lineas)});
    EXPECT_GT(lineas, kProgramas * kOperaciones / 10);
}

TEST_F(StockTotalesProgramas, AJournalKilledHalfWayLeavesNothingOfIt)
{
    constexpr int kLineas = 10000;
    // Stock there before: one program's lines.
    ASSERT_TRUE(Finish(*Salidas(1, 200)).startsWith(QLatin1String("done ")));
    const QString movimientosSql = QStringLiteral("SELECT Producto, Almacen, Tipo, NumeroSerie, Unidades, Documento, DocumentoLin "
                                                  "FROM Movimientos ORDER BY Numero");
    const QString lineasSql = QStringLiteral("SELECT Numero, Linea, Producto, Unidades FROM TraspasosProductosLin ORDER BY Numero, Linea");
    const QStringList movimientos = Rows(movimientosSql);
    const QStringList lineas = Rows(lineasSql);
    const std::string totales = StockTotalesGuardadas(*conn);
    ASSERT_FALSE(movimientos.isEmpty());

    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QProcess> p = Start({QStringLiteral("diario"), QString::number(kLineas), QString::number(kLineas / 2)});
    const QByteArray salida = KxReadWorkerLine(*p);
    // Every line written so far stands in the movements, inside its transaction.
    ASSERT_EQ(salida.toStdString(), "posted 5000 movements 5000\n") << p->readAllStandardError().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    std::cout << "[          ] killed after " << kLineas / 2 << " lines in " << timer.elapsed() << " ms\n";

    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosCab")), QStringList{"0"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosLin")), QStringList{"0"});
    EXPECT_EQ(Rows(lineasSql), lineas);
    EXPECT_EQ(Rows(movimientosSql), movimientos);
    EXPECT_EQ(StockTotalesGuardadas(*conn), totales);
    EXPECT_EQ(StockTotalesGuardadas(*conn), StockTotalesAgrupadas(*conn));
}

TEST_F(StockTotalesProgramas, TheTotalsRebuiltWhileAProgramWrites)
{
    std::unique_ptr<QProcess> p = Salidas(1, 3000);
    int reconstrucciones = 0;
    // A rebuild, then a pause for the program's lines, until it is done.
    while (p->state() != QProcess::NotRunning) {
        stock::RebuildVistaProductosStocks(*conn);
        ++reconstrucciones;
        p->waitForFinished(20);
    }
    // Ended already: its status and output read as they are.
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
    ASSERT_TRUE(p->readAllStandardOutput().startsWith("done "));
    std::cout << "[          ] " << reconstrucciones << " rebuilds while the program wrote\n";
    EXPECT_GT(reconstrucciones, 1);
    EXPECT_EQ(StockTotalesGuardadas(*conn), StockTotalesAgrupadas(*conn));
    EXPECT_EQ(SalidasGuardadas(), SalidasDeLasLineas());
}

} // namespace
