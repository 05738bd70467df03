// Bills of one company created by eight programs at once, once per backend,
// on the one test database (SQLite: one file the programs share; PostgreSQL:
// one schema they all connect to). The programs are efectos_worker, each
// saving its bills one by one through the bill component. Every bill is
// saved, and the numbers follow the bill already stored without a number
// taken twice.
#include "portfolio/dmBancos.h"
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
        auto conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, portfolio::PortfolioTables());
        });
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

// Two databases on one PostgreSQL server (two profiles, each its schema):
// a bill being saved in one, its transaction still open, does not hold up
// the numbering of the same company in the other. On SQLite each database
// is its own file and nothing is shared to begin with.
TEST(EfectosProgramas, AnotherDatabaseOnTheServerNumbersUnhindered)
{
    const TkxSession guardada = Session();
    Session().AuditDataChanges = false;
    TkxTestDatabase primera;
    TkxTestDatabase segunda;
    auto a = KxConnectTestDatabase(primera);
    auto b = KxConnectTestDatabase(segunda);
    for (TkxConnection* conn : {a.get(), b.get()}) {
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, masters::MastersTables());
        CreateTables(*conn, portfolio::PortfolioTables());
    }
    a->BeginTrans();
    EXPECT_EQ(portfolio::SiguienteNumeroEfecto(*a, 1), 1);
    b->SetLockTimeout(2000);
    b->BeginTrans();
    try {
        EXPECT_EQ(portfolio::SiguienteNumeroEfecto(*b, 1), 1);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the other database waited on this one's bill: " << e.what();
    }
    b->RollbackTrans();
    a->RollbackTrans();
    Session() = guardada;
}

} // namespace
