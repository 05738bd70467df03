// Two programs take units of one batch of the customs deposit out at once,
// once per backend: batch C1 holds 10; the first program's exit of 6 is
// written and its transaction held open while the second program posts its
// own exit of 6; once the first commits, the second is refused with the
// batch named and the batch keeps 4, never below zero.
#include "customs/customsLibrary.h"
#include "customs/customsSchema.h"
#include "customs/dmDepositoAlmacen.h"
#include "customs/pcEdicionDepositoAlmacen.h"
#include "sales/albaranesDbTest.h"
#include "support/kxTestWorkers.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class DepositoProgramas : public AlbaranesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        AlbaranesDbTest::MoreTables(c);
        CreateTables(c, customs::CustomsTables());
    }
    QString MoreTablesName() const override { return AlbaranesDbTest::MoreTablesName() + QStringLiteral(" DepositoProgramas"); }
    void SetUp() override
    {
        AlbaranesDbTest::SetUp();
        AltaProducto("CAF", "G21", "0", {});
        Insert(QStringLiteral("DepositoAlmacenCab"), {{"Numero", "D1"}, {"Serie", 1}, {"VenCliente", 1}, {"Almacen", "ALM"},
                                                      {"Fecha", Dia(2026, 3, 2)}, {"Estado", 0}});
        Insert(QStringLiteral("DepositoAlmacenLin"), {{"Numero", "D1"}, {"Linea", 10000}, {"TipoMov", 0}, {"Fecha", Dia(2026, 3, 2)},
                                                      {"Producto", "CAF"}, {"Almacen", "ALM"}, {"Partida", "C1"}, {"Situacion", 3},
                                                      {"Cantidad", D("10")}, {"Unidades", D("10")}});
    }
    std::unique_ptr<QProcess> Start(const char* unidades, bool retener)
    {
        QStringList args{QString::fromLatin1(unidades)};
        if (retener) args << QStringLiteral("hold");
        std::unique_ptr<QProcess> p = KxStartWorkerProgram(db, QStringLiteral(KX_DEPOSITO_WORKER), args);
        EXPECT_EQ(KxReadWorkerLine(*p).toStdString(), "ready\n") << p->readAllStandardError().constData();
        return p;
    }
    static void Linea(QProcess& p)
    {
        p.write("go\n");
        p.waitForBytesWritten(10000);
    }
    // What the program writes until it has written `fin`.
    static std::string Hasta(QProcess& p, const char* fin)
    {
        QByteArray out;
        while (!out.endsWith(fin) && p.state() == QProcess::Running) {
            p.waitForReadyRead(1000);
            out += p.readAllStandardOutput();
        }
        return out.toStdString();
    }
    QString Stock()
    {
        return customs::TqzGetStockPartida(nullptr, conn.get())
            .Execute(1, 1, QStringLiteral("C1"), QStringLiteral("CAF"))
            .ToSqlText();
    }
};

TEST_F(DepositoProgramas, TwoExitsOfOneBatchAtOnceNeverTakeItBelowZero)
{
    std::unique_ptr<QProcess> a = Start("6", true);
    std::unique_ptr<QProcess> b = Start("6", false);
    Linea(*a);
    ASSERT_EQ(Hasta(*a, "held\n"), "posting\nheld\n") << a->readAllStandardError().constData();
    // The second posts while the first still holds its exit uncommitted.
    Linea(*b);
    ASSERT_EQ(Hasta(*b, "posting\n"), "posting\n");
    QThread::msleep(300);
    Linea(*a);
    KxExpectWorkerEndsWell(*a);
    KxExpectWorkerEndsWell(*b);
    EXPECT_EQ(QString::fromUtf8(a->readAllStandardOutput()).toStdString(), "done\n");
    EXPECT_EQ(QString::fromUtf8(b->readAllStandardOutput()).toStdString(),
              "refused Stock Insuficiente para la salida de la Partida: C1\n");
    EXPECT_EQ(Stock().toStdString(), "4");
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DepositoAlmacenLin WHERE TipoMov = 1")).join(u'|').toStdString(), "1");
}

} // namespace
