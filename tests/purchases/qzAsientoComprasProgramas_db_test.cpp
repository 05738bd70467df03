// A posting run of purchase invoices killed half way, once per backend, on
// the one test database (SQLite: the file the program shares; PostgreSQL:
// the schema it connects to). The program is asiento_compras_worker,
// posting the tests' month of 1,000 invoices through purchases::TpuAsiento
// in one run. Killed with SIGKILL once 500 of them are posted in its
// transaction, it leaves nothing: no entry, line, book invoice or base,
// no bill stamp, no invoice state, no ledger account change, no counter
// step; the next run posts them all, numbering from the start.
#include "asientoComprasDbTest.h"

#include "support/kxTestRows.h"
#include "support/kxTestWorkers.h"

#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace {

class AsientoComprasProgramas : public AsientoComprasDbTest {
protected:
    std::unique_ptr<QProcess> Start(int count, int signal = -1)
    {
        QStringList args{QString::number(count)};
        if (signal >= 0) args << QString::number(signal);
        return KxStartWorkerProgram(db, QStringLiteral(KX_ASIENTO_COMPRAS_WORKER), args);
    }
    QStringList Contadores() { return Rows("SELECT Empresa, ContadorAsientos, ContadorFrasCompra, ContadorFrasVenta FROM ZEVEjercicios ORDER BY Empresa"); }
};

TEST_F(AsientoComprasProgramas, RunKilledHalfWayLeavesNothing)
{
    constexpr int kFacturas = 1000;
    Mes(kFacturas);
    KxAnalyzeOwnTables(*conn);
    const char* cuentasSql = "SELECT * FROM ZEVCuentas ORDER BY Empresa, Cuenta";
    const char* efectosSql = "SELECT * FROM Efectos ORDER BY Empresa, Cartera, Numero";
    const char* facturasSql = "SELECT * FROM FacturasCompras ORDER BY Empresa, Numero";
    const QStringList cuentas = Rows(cuentasSql);
    const QStringList efectos = Rows(efectosSql);
    const QStringList facturas = Rows(facturasSql);
    const QStringList contadores = Contadores();

    std::unique_ptr<QProcess> p = Start(kFacturas, kFacturas / 2);
    ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "posted 500\n") << p->readAllStandardError().constData();
    // Half of the run is in its transaction, visible to nobody else.
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);

    for (const char* tabla : {"ZEVAsientosCab", "ZEVAsientosLin", "ZEVFacturasCab", "ZEVFacturasIVA"})
        EXPECT_EQ(KxRowsText(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla)).toUtf8().constData())),
                  KxRowsText({"0"}))
            << tabla;
    EXPECT_EQ(KxRowsText(Contadores()), KxRowsText(contadores));
    EXPECT_EQ(KxFirstDifference(facturas, Rows(facturasSql)), "");
    EXPECT_EQ(KxFirstDifference(efectos, Rows(efectosSql)), "");
    EXPECT_EQ(KxFirstDifference(cuentas, Rows(cuentasSql)), "");

    // The next run posts them all, from the first number on.
    std::unique_ptr<QProcess> q = Start(kFacturas);
    KxExpectWorkerEndsWell(*q);
    const QStringList lineas = QString::fromUtf8(q->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), kFacturas);
    EXPECT_EQ(lineas.first().toStdString(), "FM0000001 2026 2");
    EXPECT_EQ(lineas.last().toStdString(), "FM0001000 2026 1001");
    EXPECT_EQ(KxRowsText(Rows("SELECT Estado, COUNT(*) FROM FacturasCompras GROUP BY Estado")), KxRowsText({"3|1000"}));
    EXPECT_EQ(KxRowsText(Rows("SELECT COUNT(*) FROM Efectos WHERE FraContableNumero IS NULL AND Factura IN "
                              "(SELECT Numero FROM FacturasCompras WHERE RegimenIVA <> 2)")),
              KxRowsText({"0"}));
}

} // namespace
