// Four programs typing lines of four purchase orders at once through the
// order rules, once per backend: every program finds its order's kept
// totals equal to a GROUP BY over its lines after each of its posts and
// deletes, and once all have ended the kept totals of every order equal
// the GROUP BY and the amounts worked out by hand.
#include "servirComprasDbTest.h"

#include "purchases/pcVistasCompras.h"
#include "support/kxTestWorkers.h"

#include <QProcess>

#include <memory>
#include <vector>

namespace {

class TeclearProgramas : public ServirComprasDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        ServirComprasDbTest::MoreTables(c);
        CreateViews(c, purchases::PurchasesViews());
    }
    QString MoreTablesName() const override { return ServirComprasDbTest::MoreTablesName() + QStringLiteral(" TeclearProgramas"); }
    void SetUp() override
    {
        ServirComprasDbTest::SetUp();
        // Supplier 101's prices: P1 at 5, P2 at 2.
        Exec("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard) VALUES (1, 'P1', 101, 5), "
             "(1, 'P2', 101, 2)");
    }
};

TEST_F(TeclearProgramas, FourProgramsTypingDifferentOrdersKeepEachOrdersTotals)
{
    constexpr int kLineas = 24;
    const QStringList pedidos{QStringLiteral("PC0001"), QStringLiteral("PC0002"), QStringLiteral("PC0003"), QStringLiteral("PC0004")};
    std::vector<std::unique_ptr<QProcess>> programas;
    for (const QString& pedido : pedidos) {
        Documento(2, pedido);
        programas.push_back(KxStartWorkerProgram(db, QStringLiteral(KX_TECLEAR_WORKER), {pedido, QString::number(kLineas)}));
    }
    // All four open their orders first, then type at once.
    for (auto& p : programas) ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "ready\n") << p->readAllStandardError().constData();
    for (auto& p : programas) p->write("\n");
    // Of 24 lines every fifth is deleted: 20 are left.
    for (auto& p : programas) {
        EXPECT_EQ(KxReadWorkerLine(*p).toStdString(), "done 20\n") << p->readAllStandardError().constData();
        KxExpectWorkerEndsWell(*p);
    }
    const TkxDialect& d = conn->Dialect();
    const QString grupo = QStringLiteral("Empresa, TipoDoc, Numero, IVA, RE");
    const QStringList guardadas = Filas(
        QStringLiteral("SELECT %1, Importe, ImporteConIVA, NumMovi FROM VistaDocumentosComprasTotales ORDER BY %1").arg(grupo).toUtf8().constData());
    EXPECT_EQ(guardadas, Filas(QStringLiteral("SELECT %1, %2 AS I, %3 AS C, COUNT(*) AS N FROM DocumentosComprasLin GROUP BY %1 ORDER BY %1")
                                   .arg(grupo, d.SumMoney(QStringLiteral("Importe")), d.SumMoney(QStringLiteral("ImporteConIVA")))
                                   .toUtf8()
                                   .constData()));
    // By hand: the lines left are i = 1 ... 24 but the multiples of 5, of
    // i units (i + 1 for the multiples of 3), P1 at 5 for odd i and P2 at 2
    // for even i: 895 in all; the orders count in whole units (their
    // headers give no decimals), each line's 21 % rounded half up to a
    // unit: 1,084 with VAT.
    QStringList esperadas;
    for (const QString& pedido : pedidos) esperadas << QStringLiteral("1|2|%1|21|0|895|1084|20").arg(pedido);
    EXPECT_EQ(guardadas, esperadas);
}

} // namespace
