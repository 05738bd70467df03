// Four programs (stock_worker "sscc") giving SSCCs to the packages of their
// own transfers at once, once per backend, on the one test database: every
// program ends without an error, no SSCC is given twice, each is the
// company's prefix with a serial of counter 28 and the GS1 check digit,
// and the counter ends at the number of packages made.
#include "stock/stockLectores.h"
#include "stockTotalesConcurrenciaDb.h"

#include "masters/qzParametrosEmpresa.h"
#include "support/kxTestRows.h"
#include "support/kxTestWorkers.h"

#include <QProcess>
#include <QSet>

namespace {

class SSCCProgramas : public StockTotalesDatabase {};

TEST_F(SSCCProgramas, FourProgramsDrawingSSCCsAtOnceNeverShareOne)
{
    constexpr int kProgramas = 4;
    constexpr int kPaquetes = 40;
    Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Empresa 1')"));
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("NumeroEANFabricante"), QStringLiteral("12345"));
    Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 28, 0, %1, '0')")
             .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 1, 1), QTime(0, 0)))));
    std::vector<std::unique_ptr<QProcess>> programas;
    for (int p = 1; p <= kProgramas; ++p)
        programas.push_back(KxStartWorkerProgram(db, QStringLiteral(KX_STOCK_WORKER),
                                                 {QStringLiteral("sscc"), QString::number(p), QString::number(kPaquetes)}));
    for (auto& p : programas) {
        KxExpectWorkerEndsWell(*p);
        EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).trimmed(), QStringLiteral("done %1").arg(kPaquetes));
    }
    const QStringList codigos = KxQueryRows(*conn, QStringLiteral("SELECT EAN FROM TraspasosProductosEmbalajes ORDER BY EAN"));
    ASSERT_EQ(codigos.size(), kProgramas * kPaquetes);
    EXPECT_EQ(QSet<QString>(codigos.begin(), codigos.end()).size(), kProgramas * kPaquetes);
    // Serials 1 to 160 in order, each with its check digit.
    for (int n = 1; n <= kProgramas * kPaquetes; ++n) {
        const QString sscc = codigos.value(n - 1);
        EXPECT_EQ(sscc.left(17), QStringLiteral("10012345") + QString::number(n).rightJustified(9, u'0')) << n;
        EXPECT_TRUE(stock::DigitoControlCorrecto(sscc)) << sscc.toStdString();
    }
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 28")),
              QStringList{QString::number(kProgramas * kPaquetes)});
}

} // namespace
