// The bank sums with several programs at once, once per backend, on the one
// test database (SQLite: one file the programs share; PostgreSQL: one
// schema they all connect to). Four bancos_worker programs write, change
// and delete movements of one bank and one day, each operation in its own
// transaction, while a fifth rebuilds the sums again and again until they
// are done: every program ends without an error (no deadlock or conflict
// reaches a user), and the kept rows equal the GROUP BY of the movements.
#include "bancosMovimientosDb.h"

#include "support/kxTestWorkers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <iostream>

#include <vector>

namespace {

using BancosProgramas = BancosMovimientosDatabase;

TEST_F(BancosProgramas, FourWritersAndARebuildLeaveTheSumsOfTheMovements)
{
    constexpr int kEscritores = 4;
    constexpr int kOperaciones = 150;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fin = dir.filePath(QStringLiteral("fin"));
    auto regenerador = KxStartWorkerProgram(db, QStringLiteral(KX_BANCOS_WORKER), {QStringLiteral("regenerar"), fin});
    std::vector<std::unique_ptr<QProcess>> escritores;
    for (int p = 1; p <= kEscritores; ++p)
        escritores.push_back(KxStartWorkerProgram(db, QStringLiteral(KX_BANCOS_WORKER),
                                                  {QStringLiteral("movimientos"), QString::number(p), QString::number(kOperaciones),
                                                   QString::number(20261218 + p)}));
    for (auto& p : escritores) {
        KxExpectWorkerEndsWell(*p);
        EXPECT_EQ(p->readAllStandardOutput(), QByteArray("done\n"));
    }
    QFile(fin).open(QIODevice::WriteOnly);
    KxExpectWorkerEndsWell(*regenerador);
    const QByteArray salida = regenerador->readAllStandardOutput();
    EXPECT_TRUE(salida.startsWith("done ")) << salida.constData();
    std::cout << "rebuilds while the programs wrote: " << salida.mid(5).trimmed().constData() << std::endl;

    const std::map<std::string, std::string> movimientos = BancosSumas(*conn, false);
    EXPECT_EQ(movimientos.size(), 2u); // D and H of the one bank and day
    EXPECT_EQ(BancosSumas(*conn, true), movimientos);
}

} // namespace
