// Bills of one company created by eight programs at once, once per backend,
// on the one test database (SQLite: one file the programs share; PostgreSQL:
// one schema they all connect to). The programs are efectos_worker, each
// saving its bills one by one through the bill component. Every bill is
// saved, and the numbers follow the bill already stored without a number
// taken twice.
#include "portfolio/portfolioSchema.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestWorkers.h"

#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(EfectosProgramas, EightProgramsNeverTakeOneNumberTwice)
{
    constexpr int kProgramas = 8;
    constexpr int kCada = 30;
    const TkxSession guardada = Session();
    Session().CurrentCompany = 1;
    Session().AuditDataChanges = false;
    TkxTestDatabase db;
    {
        auto conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, masters::MastersTables());
        CreateTables(*conn, portfolio::PortfolioTables());
        // A bill of the company and one of another: numbering goes on from the company's.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Documento, Cuenta, ImportePdte) VALUES "
                                           "(1, 40, 'F-1', '43000001', 10), (2, 900, 'F-2', '43000002', 10)"));
    }
    std::vector<std::unique_ptr<QProcess>> programas;
    for (int p = 0; p < kProgramas; ++p)
        programas.push_back(KxStartWorkerProgram(db, QStringLiteral(KX_EFECTOS_WORKER),
                                                 {QString::number(kCada), QStringLiteral("P%1").arg(p + 1)}));
    QSet<int> numeros;
    int lineas = 0;
    for (auto& p : programas) {
        KxExpectWorkerEndsWell(*p);
        for (const QString& l : QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            numeros.insert(l.section(u' ', 1).toInt());
            ++lineas;
        }
    }
    EXPECT_EQ(lineas, kProgramas * kCada);
    EXPECT_EQ(numeros.size(), kProgramas * kCada);
    QSet<int> esperados;
    for (int n = 41; n <= 40 + kProgramas * kCada; ++n) esperados.insert(n);
    EXPECT_EQ(numeros, esperados);
    auto conn = KxConnectTestDatabase(db);
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Numero), MAX(Numero) FROM Efectos WHERE Empresa = 1")),
              QStringList{QStringLiteral("%1|%1|%2").arg(1 + kProgramas * kCada).arg(40 + kProgramas * kCada)});
    Session() = guardada;
}

} // namespace
