// The cost recalculation on a real database, once per backend: the running
// averages and stocks of the worked cases, the stored average, the signed
// comparison of costs, the protected period, the re-pricing of journal and
// transfer lines (a unit of measure of 12, a batch), the pending runs, the
// bound of the loops, the commit per lot (a lot that has to give way done
// again product by product, a run killed leaving whole products), and a fixture
// of every origin checked against an independent computation in Python.
#include "costesDatabase.h"

#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "support/kxTestConnection.h"
#include "support/kxTestWorkers.h"

#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using stock::TqzRecalcularCostes;

class RecalcularCostes : public CostesDatabase {
protected:
    void SetUp() override
    {
        CostesDatabase::SetUp();
        for (const char* p : {"P1", "P2", "P3", "P4", "P5"}) Producto(QString::fromLatin1(p));
    }
};

// The worked cases: two entries averaged, an exit keeping the cost, an entry
// after the stock fell to 0 taking its price; an entry after a negative
// stock; a regularisation entry of negative units keeping the cost; a final
// stock of 0 storing an average of 0. A second run writes nothing.
TEST_F(RecalcularCostes, TheRunningAveragesOfTheWorkedCases)
{
    Mov("P1", "A1", Dia(1), 0, 4, "10", "5");
    Mov("P1", "A1", Dia(2), 0, 4, "10", "8");
    Mov("P1", "A1", Dia(3), 1, 5, "20", "0");
    Mov("P1", "A1", Dia(4), 0, 4, "4", "9");
    Mov("P2", "A1", Dia(1), 1, 5, "3", "0");
    Mov("P2", "A1", Dia(2), 0, 4, "5", "7");
    Mov("P3", "A1", Dia(1), 0, 4, "10", "6");
    Mov("P3", "A1", Dia(2), 0, 1, "-2", "4", QStringLiteral("SINLINEA"));
    Mov("P4", "A1", Dia(1), 0, 4, "3", "2");
    Mov("P4", "A1", Dia(2), 1, 5, "3", "0");

    auto r = Recalculo();
    r->Execute(1, true);
    EXPECT_EQ(Costes("P1", "A1"), (QStringList{"5.0000/10.0000/0", "6.5000/20.0000/0", "6.5000/0.0000/0", "9.0000/4.0000/0"}));
    EXPECT_EQ(CosteMedio("P1", "A1"), "9.0000");
    EXPECT_EQ(Costes("P2", "A1"), (QStringList{"0.0000/-3.0000/0", "7.0000/2.0000/0"}));
    EXPECT_EQ(Costes("P3", "A1"), (QStringList{"6.0000/10.0000/0", "6.0000/8.0000/0"}));
    EXPECT_EQ(CosteMedio("P4", "A1"), "0.0000");
    EXPECT_EQ(r->Modificados, 10);
    // Read once by each of the two loops.
    EXPECT_EQ(r->Procesados, 20);
    EXPECT_EQ(r->Bucles, 2);

    auto again = Recalculo();
    again->Execute(1, true);
    EXPECT_EQ(again->Modificados, 0);
    EXPECT_EQ(again->Bucles, 1);
}

// A movement stored with the cost's negative is corrected; one within 0.01
// of the cost is left, one 0.0155 away is not.
TEST_F(RecalcularCostes, CostsAreComparedWithTheirSigns)
{
    Mov("P1", "A1", Dia(1), 0, 4, "10", "5", QStringLiteral("M"), 0, QStringLiteral("-5"), QStringLiteral("10"));
    Mov("P2", "A1", Dia(1), 0, 4, "10", "1.2345", QStringLiteral("M"), 0, QStringLiteral("1.24"), QStringLiteral("10"));
    Mov("P3", "A1", Dia(1), 0, 4, "10", "1.2345", QStringLiteral("M"), 0, QStringLiteral("1.25"), QStringLiteral("10"));
    auto r = Recalculo();
    r->Execute(1, true);
    EXPECT_EQ(Costes("P1", "A1"), QStringList{"5.0000/10.0000/0"});
    EXPECT_EQ(Costes("P2", "A1"), QStringList{"1.2400/10.0000/0"});
    EXPECT_EQ(Costes("P3", "A1"), QStringList{"1.2345/10.0000/0"});
    EXPECT_EQ(r->Modificados, 2);
}

// Before the protected date a movement not pending counts but is not
// written; a pending one there lifts the protection for the rest of the run.
TEST_F(RecalcularCostes, TheProtectedPeriodIsCountedButNotWritten)
{
    KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa"), QStringLiteral("B00000000"));
    KxPeriodoProtegido(*conn, 1, Dia(10).date());
    Mov("P1", "A1", Dia(1), 0, 4, "10", "4", QStringLiteral("M"), 0, QStringLiteral("99"), QStringLiteral("99"));
    Mov("P1", "A1", Dia(11), 0, 4, "10", "6");
    Mov("P3", "A1", Dia(1), 0, 4, "10", "4", QStringLiteral("M"), 0, QStringLiteral("99"), QStringLiteral("99"));
    Recalculo()->Execute(1, true);
    EXPECT_EQ(Costes("P1", "A1"), (QStringList{"99.0000/99.0000/0", "5.0000/20.0000/0"}));
    EXPECT_EQ(Costes("P3", "A1"), QStringList{"99.0000/99.0000/0"});

    Mov("P2", "A1", Dia(1), 0, 4, "10", "4", QStringLiteral("M"), 0, QStringLiteral("99"), QStringLiteral("99"));
    Mov("P2", "A1", Dia(2), 0, 4, "10", "6", QStringLiteral("M"), 1);
    Recalculo()->Execute(1, true);
    // After P2's pending row the protection is gone: P3 now, P1 and P2's
    // first row in the next loop.
    EXPECT_EQ(Costes("P2", "A1"), (QStringList{"4.0000/10.0000/0", "5.0000/20.0000/0"}));
    EXPECT_EQ(Costes("P3", "A1"), QStringList{"4.0000/10.0000/0"});
    EXPECT_EQ(Costes("P1", "A1"), (QStringList{"4.0000/10.0000/0", "5.0000/20.0000/0"}));
}

// Journal and transfer lines take the average as their price (12 times it
// for a line in boxes of 12; a batch's own average entry price for a line of
// a batch), and the transfer's entry brings it to the other warehouse; the
// lines' movements come again pending and the loops run until nothing
// changes.
TEST_F(RecalcularCostes, JournalAndTransferLinesArePricedAtTheAverage)
{
    const QDateTime caduca = Dia(300);
    Mov("P1", "A1", Dia(1), 0, 4, "24", "1.5");
    Diario(0, "D1", Dia(2), "P1", "A1", 1, "12", "1", "9", "CAJA", "12");
    Mov("P2", "A1", Dia(1), 0, 4, "10", "4", QStringLiteral("M"), 1, "0", "0", QStringLiteral("L1"), caduca);
    Mov("P2", "A1", Dia(2), 0, 4, "10", "8", QStringLiteral("M"), 1, "0", "0", QStringLiteral("L2"), caduca);
    Diario(0, "D2", Dia(3), "P2", "A1", 1, "2", "2", "1", QString(), "0", QStringLiteral("L1"), caduca);
    Mov("P3", "A1", Dia(1), 0, 4, "10", "3");
    Traspaso("T1", Dia(2), "P3", "A1", "A2", "4", "1");
    Mov("P3", "A2", Dia(1), 0, 4, "4", "5");

    auto r = Recalculo();
    r->Execute(1, true);
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Precio, Importe, PrecioNeto FROM DiarioMovProductosLin WHERE Numero = 'D1'"))
                  .value(0)
                  .split(u'|')
                  .value(0)
                  .toDouble(),
              18.0);
    EXPECT_EQ(Money::FromSqlText(KxQueryRows(*conn, QStringLiteral("SELECT Precio FROM DiarioMovProductosLin WHERE Numero = 'D2'"))
                                     .value(0))
                  ->Format(4, false).replace(u',', u'.'),
              "4.0000");
    EXPECT_EQ(Costes("P1", "A1"), (QStringList{"1.5000/24.0000/0", "1.5000/12.0000/0"}));
    EXPECT_EQ(Costes("P3", "A2"), (QStringList{"5.0000/4.0000/0", "4.0000/8.0000/0"}));
    EXPECT_EQ(CosteMedio("P3", "A2"), "4.0000");
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Recalcular <> 0")), QStringList{"0"});
    EXPECT_GE(r->Bucles, 3);

    QFile log(debugLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("Salida;D1;1;P1;A1;;; Coste Nuevo=;1,5000; Coste Anterior=;9,0000"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Traspaso;T1;1;P3;A1;;"))) << texto.toStdString();

    auto again = Recalculo();
    again->Execute(1, true);
    EXPECT_EQ(again->Modificados, 0);
}

// A transfer's entry is costed at the price its exit is re-priced to,
// whichever of its two warehouses is worked first, in a full run and in a
// pending one: 4 units at 3 into 4 at 5 average 4.
TEST_F(RecalcularCostes, ATransferEntryTakesItsExitsNewPriceWhicheverWarehouseComesFirst)
{
    const struct {
        const char* Producto;
        const char* Origen;
        const char* Destino;
        bool Completo;
    } casos[] = {{"P1", "A1", "A2", true}, {"P2", "A1", "A2", false}, {"P3", "A2", "A1", true}, {"P4", "A2", "A1", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Origen) + " to " + c.Destino + (c.Completo ? ", full" : ", pending"));
        const QString p = QString::fromLatin1(c.Producto), origen = QString::fromLatin1(c.Origen),
                      destino = QString::fromLatin1(c.Destino);
        Mov(p, origen, Dia(1), 0, 4, "10", "3");
        Traspaso(QStringLiteral("T") + p, Dia(2), p, origen, destino, "4", "1");
        Mov(p, destino, Dia(1), 0, 4, "4", "5");
        Recalculo()->Execute(1, c.Completo);
        EXPECT_EQ(Costes(p, origen), (QStringList{"3.0000/10.0000/0", "3.0000/6.0000/0"}));
        EXPECT_EQ(Costes(p, destino), (QStringList{"5.0000/4.0000/0", "4.0000/8.0000/0"}));
        EXPECT_EQ(CosteMedio(p, destino), "4.0000");
    }
}

// A pending run starts again at the last recalculated movement before the
// first pending one and gives what a full run gives.
TEST_F(RecalcularCostes, APendingRunEqualsAFullRun)
{
    for (int i = 0; i < 6; ++i) Mov("P1", "A1", Dia(i), i % 3 == 2 ? 1 : 0, i % 3 == 2 ? 5 : 4, "5", QString::number(3 + i));
    Mov("P2", "A1", Dia(1), 0, 4, "5", "2");
    Recalculo()->Execute(1, true);
    Exec(QStringLiteral("UPDATE Movimientos SET PrecioNeto = 20 WHERE Producto = 'P1' AND Fecha = %1").arg(F(Dia(3))));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Recalcular = 1")), QStringList{"1"});

    auto pendientes = Recalculo();
    pendientes->Execute(1, false);
    const QStringList tras = Costes("P1", "A1");
    EXPECT_EQ(tras, (QStringList{"3.0000/5.0000/0", "3.5000/10.0000/0", "3.5000/5.0000/0", "11.7500/10.0000/0",
                                 "10.1667/15.0000/0", "10.1667/10.0000/0"}));
    // Three rows read as the seed and the rest, not P2.
    EXPECT_EQ(pendientes->Procesados, 4);

    Exec(QStringLiteral("UPDATE Movimientos SET CosteMedio = 0, Stock = 0, Recalcular = 1"));
    Recalculo()->Execute(1, true);
    EXPECT_EQ(Costes("P1", "A1"), tras);
}

// Re-pricings that keep changing each other stop after the bound with an
// error that names the product and warehouse still changing.
TEST_F(RecalcularCostes, LoopsThatNeverSettleStopNamingWhatStillChanges)
{
    Mov("P5", "A3", Dia(1), 0, 3, "5", "2");
    stock::RegisterReprecioMovimiento(3, 0, [](TkxConnection& c, int, const stock::TMovimientoRecalculo& m, Money) {
        KxPreparedExecute(c, QStringLiteral("UPDATE Movimientos SET Recalcular = 1 WHERE Numero = :N"),
                          {{QStringLiteral("N"), Variant(static_cast<long long>(m.Numero))}});
        return true;
    });
    auto r = Recalculo();
    r->MaxBucles = 6;
    QString mensaje;
    try {
        r->Execute(1, true);
    } catch (const EkxBase& e) {
        mensaje = e.Message();
    }
    stock::RegisterReprecioMovimiento(3, 0, nullptr);
    EXPECT_TRUE(mensaje.contains(QStringLiteral("6 bucles"))) << mensaje.toStdString();
    EXPECT_TRUE(mensaje.contains(QStringLiteral("P5 (A3)"))) << mensaje.toStdString();
    EXPECT_EQ(r->Bucles, 7);
}

// A run cancelled between products leaves those done written and the
// others pending; a pending run finishes them.
TEST_F(RecalcularCostes, ACancelledRunLeavesWholeProductsDone)
{
    for (const char* p : {"P1", "P2", "P3"}) {
        Mov(QString::fromLatin1(p), "A1", Dia(1), 0, 4, "10", "5");
        Mov(QString::fromLatin1(p), "A1", Dia(2), 0, 4, "10", "7");
    }
    auto r = Recalculo();
    int productos = 0;
    r->Progreso.Cancelado = [&] { return ++productos > 2; };
    EXPECT_THROW(r->Execute(1, true), EkxBase);
    EXPECT_EQ(Costes("P1", "A1"), (QStringList{"5.0000/10.0000/0", "6.0000/20.0000/0"}));
    EXPECT_EQ(Costes("P2", "A1"), (QStringList{"5.0000/10.0000/0", "6.0000/20.0000/0"}));
    EXPECT_EQ(Costes("P3", "A1"), (QStringList{"0.0000/0.0000/1", "0.0000/0.0000/1"}));
    auto pendientes = Recalculo();
    pendientes->Execute(1, false);
    EXPECT_EQ(Costes("P3", "A1"), (QStringList{"5.0000/10.0000/0", "6.0000/20.0000/0"}));
}

// Another program changes, as the lot's first movement is worked, a line or
// a movement the lot read (the units of P1's journal exit; the price of
// P1's purchase, a movement the run writes). On PostgreSQL the change lands
// and the lot is not written from its stale reading: it gives way and is
// done again product by product from what is there now. On SQLite the lot
// is read in its own write transaction: the other program cannot write
// until the lot is written, and its change then waits, pending, for the
// next run. Either way every price and cost ends right.
TEST_F(RecalcularCostes, AChangeWhileALotIsWorkedIsNeverOverwrittenByTheLotsStaleReading)
{
    const struct {
        const char* Caso;
        const char* Cambio;
        QStringList Lineas;
        QStringList CostesP1;
    } casos[] = {
        {"journal line", "UPDATE DiarioMovProductosLin SET Unidades = 2, Cantidad = 2 WHERE Numero = 'D1'",
         {"D1|2|2|2", "D2|1|4|4"}, {"2.0000/10.0000/0", "2.0000/8.0000/0"}},
        {"purchase", "UPDATE Movimientos SET PrecioNeto = 3 WHERE Producto = 'P1' AND Origen = 4",
         {"D1|1|3|3", "D2|1|4|4"}, {"3.0000/10.0000/0", "3.0000/9.0000/0"}},
    };
    const bool sqlite = conn->Backend() == TkxBackend::SQLite;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Exec(QStringLiteral("DELETE FROM Movimientos"));
        Exec(QStringLiteral("DELETE FROM DiarioMovProductosLin"));
        Exec(QStringLiteral("DELETE FROM DiarioMovProductosCab"));
        Mov("P1", "A1", Dia(1), 0, 4, "10", "2");
        Diario(0, "D1", Dia(2), "P1", "A1", 1, "1", "1", "9");
        Mov("P2", "A1", Dia(1), 0, 4, "10", "4");
        Diario(0, "D2", Dia(2), "P2", "A1", 1, "1", "1", "9");
        std::unique_ptr<TkxConnection> otro = KxConnectTestDatabase(db);
        otro->SetLockTimeout(200);
        auto r = Recalculo();
        bool cambiada = false, rechazada = false;
        r->Progreso.Paso = [&] {
            if (cambiada || rechazada) return;
            try {
                otro->ExecuteDirect(QString::fromLatin1(c.Cambio));
                cambiada = true;
            } catch (const std::exception&) {
                rechazada = true;
            }
        };
        r->Execute(1, true);
        EXPECT_EQ(cambiada, !sqlite);
        EXPECT_EQ(rechazada, sqlite);
        if (rechazada) {
            otro->ExecuteDirect(QString::fromLatin1(c.Cambio));
            Recalculo()->Execute(1, false);
        }
        const QString lineas = QStringLiteral("SELECT Numero, Unidades, Precio, PrecioNeto FROM DiarioMovProductosLin ORDER BY Numero");
        QStringList leidas;
        for (const QString& l : KxQueryRows(*conn, lineas)) {
            QStringList campos = l.split(u'|');
            for (int i = 1; i < campos.size(); ++i) campos[i] = QString::number(campos[i].toDouble());
            leidas << campos.join(u'|');
        }
        EXPECT_EQ(leidas, c.Lineas);
        EXPECT_EQ(Costes("P1", "A1"), c.CostesP1);
        EXPECT_EQ(Costes("P2", "A1"), (QStringList{"4.0000/10.0000/0", "4.0000/9.0000/0"}));
    }
}

// A full run killed (kill -9) in the middle of a product: the products
// before it are done, it and those after are still pending as they were;
// a pending run then gives what an uninterrupted run gives.
TEST_F(RecalcularCostes, ARunKilledHalfWayLeavesWholeProductsAndAPendingRunFinishes)
{
    for (const char* p : {"P1", "P2", "P3"})
        for (int i = 0; i < 4; ++i)
            Mov(QString::fromLatin1(p), "A1", Dia(i), i == 2 ? 1 : 0, i == 2 ? 5 : 4, "5", QString::number(2 + i));
    // Killed at the second movement of P2.
    auto worker = KxStartWorkerProgram(db, QStringLiteral(KX_RECALCULO_WORKER), {QStringLiteral("5")});
    EXPECT_EQ(KxReadWorkerLine(*worker).trimmed(), QByteArray("half"));
    worker->kill();
    worker->waitForFinished(10000);
    const QStringList hecho{"2.0000/5.0000/0", "2.5000/10.0000/0", "2.5000/5.0000/0", "3.7500/10.0000/0"};
    const QStringList pendiente{"0.0000/0.0000/1", "0.0000/0.0000/1", "0.0000/0.0000/1", "0.0000/0.0000/1"};
    EXPECT_EQ(Costes("P1", "A1"), hecho);
    EXPECT_EQ(Costes("P2", "A1"), pendiente);
    EXPECT_EQ(Costes("P3", "A1"), pendiente);
    Recalculo()->Execute(1, false);
    for (const char* p : {"P1", "P2", "P3"}) EXPECT_EQ(Costes(QString::fromLatin1(p), "A1"), hecho) << p;
}

// ------------------------------------------------------------ the independent computation

// A small company of every origin: purchases (some of a batch), sales,
// workshop and production movements, journal entries without a line,
// journal exits (some in boxes of 12, some of a batch), regularisation
// exits and entries of negative units, transfers towards a later
// warehouse, and rows before the protected date with wrong figures; the
// prices of the lines wrong.
class CostesIndependientes : public CostesDatabase {
protected:
    uint64_t estado = 0x9E3779B97F4A7C15ULL;
    int Azar(int n)
    {
        estado ^= estado << 13;
        estado ^= estado >> 7;
        estado ^= estado << 17;
        return int(estado % uint64_t(n));
    }
    QString Precio() { return QString::number(1 + Azar(30)) + u'.' + QString::number(Azar(10000)).rightJustified(4, u'0'); }

    void Construir()
    {
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa"), QStringLiteral("B00000000"));
        KxPeriodoProtegido(*conn, 1, Dia(5).date());
        const QStringList almacenes{"A1", "A2", "A3", "A4"};
        const QDateTime caduca = Dia(400);
        int documento = 0;
        // The suite's size; a manual run may ask for a larger one
        // (KX_COSTES_PRODUCTOS, KX_COSTES_MOVIMIENTOS per product).
        const int productos = qEnvironmentVariableIntValue("KX_COSTES_PRODUCTOS") > 0 ? qEnvironmentVariableIntValue("KX_COSTES_PRODUCTOS") : 6;
        const int porProducto =
            qEnvironmentVariableIntValue("KX_COSTES_MOVIMIENTOS") > 0 ? qEnvironmentVariableIntValue("KX_COSTES_MOVIMIENTOS") : 45;
        conn->BeginTrans();
        for (int p = 0; p < productos; ++p) {
            const QString producto = QStringLiteral("PR%1").arg(p);
            Producto(producto);
            // Protected rows, not pending, with wrong figures; then a
            // purchase after the protected date.
            Mov(producto, "A1", Dia(1, p), 0, 4, "8", Precio(), QStringLiteral("PROT%1").arg(p), 0, "77", "77");
            Mov(producto, "A1", Dia(2, p), 1, 5, "3", "0", QStringLiteral("PROS%1").arg(p), 0, "1", "1");
            Mov(producto, "A1", Dia(6, p), 0, 4, "10", Precio(), QStringLiteral("PRIM%1").arg(p));
            int minuto = 0;
            for (int i = 0; i < porProducto; ++i) {
                const QDateTime fecha = Dia(7 + i / 10, (p % 100) * 60 + (++minuto));
                const QString almacen = almacenes[Azar(4)];
                const QString doc = QStringLiteral("X%1").arg(++documento, 5, 10, QLatin1Char('0'));
                const QString unidades = QString::number(1 + Azar(12));
                switch (Azar(12)) {
                case 0:
                case 1:
                    Mov(producto, almacen, fecha, 0, 4, unidades, Precio(), doc);
                    break;
                case 2:
                    Mov(producto, almacen, fecha, 0, 4, unidades, Precio(), doc, 1, "0", "0", QStringLiteral("L1"), caduca);
                    break;
                case 3:
                    Mov(producto, almacen, fecha, 1, 5 + 3 * Azar(2), unidades, "0", doc);
                    break;
                case 4:
                    Mov(producto, almacen, fecha, Azar(2), 3, unidades, Precio(), doc);
                    break;
                case 5:
                    Mov(producto, almacen, fecha, 0, 0, unidades, Precio(), doc);
                    break;
                case 6:
                    Diario(0, doc, fecha, producto, almacen, 1, unidades, unidades, Precio());
                    break;
                case 7: {
                    const int cajas = 1 + Azar(3);
                    Diario(0, doc, fecha, producto, almacen, 1, QString::number(12 * cajas), QString::number(cajas), Precio(),
                           QStringLiteral("CAJA"), "12");
                    break;
                }
                case 8:
                    Diario(0, doc, fecha, producto, almacen, 1, unidades, unidades, Precio(), QString(), "0", QStringLiteral("L1"),
                           caduca);
                    break;
                case 9: {
                    // Exits, and entries of negative units only: a positive
                    // one would take the average as its own price.
                    const int tipo = Azar(2);
                    const QString u = tipo == 1 ? unidades : u'-' + unidades;
                    Diario(1, doc, fecha, producto, almacen, tipo, u, u, Precio());
                    break;
                }
                default: {
                    const int o = Azar(3);
                    Traspaso(doc, fecha, producto, almacenes[o], almacenes[o + 1 + Azar(3 - o)], unidades, Precio());
                    break;
                }
                }
            }
        }
        conn->CommitTrans();
    }

    // The movements as the script reads them.
    QString Exportar()
    {
        const QString ruta = QString::fromUtf8(::testing::TempDir().c_str()) + QStringLiteral("/movimientos_costes_%1.csv").arg(QCoreApplication::applicationPid());
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream out(&f);
        out << "Numero,Producto,Almacen,Fecha,Tipo,Origen,Documento,DocumentoLin,Unidades,PrecioNeto,CosteMedio,Stock,Recalcular,"
               "NumeroSerie,FechaCaducidad,Linea,Factor,Cantidad\n";
        const QString sql = QStringLiteral(
            "SELECT M.Numero, M.Producto, M.Almacen, M.Fecha, M.Tipo, M.Origen, M.Documento, M.DocumentoLin, M.Unidades, "
            "M.PrecioNeto, M.CosteMedio, M.Stock, M.Recalcular, M.NumeroSerie, M.FechaCaducidad, "
            "COALESCE(D.Linea, T.Linea, 0), COALESCE(D.CantPorUnidadMedida, 0), COALESCE(D.Cantidad, T.Cantidad, 0) "
            "FROM Movimientos M "
            "LEFT JOIN DiarioMovProductosLin D ON (M.Origen IN (0, 1) AND D.Empresa = M.Empresa AND D.CodDiario = M.Origen "
            "AND D.Numero = M.Documento AND D.Linea = M.DocumentoLin) "
            "LEFT JOIN TraspasosProductosLin T ON (M.Origen = 2 AND M.Tipo = 1 AND T.Empresa = M.Empresa AND "
            "T.Numero = M.Documento AND T.Linea = M.DocumentoLin) "
            "WHERE M.Empresa = 1");
        for (const VariantList& r : KxPreparedRows(*conn, sql, {})) {
            QStringList c;
            const auto dinero = [&](int i) { return r.value(i).IsEmpty() ? QStringLiteral("0") : r.value(i).ToMoney().ToSqlText(); };
            const auto fecha = [&](int i) {
                return r.value(i).IsEmpty() ? QString() : r.value(i).ToDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
            };
            c << r.value(0).ToString() << r.value(1).ToString() << r.value(2).ToString() << fecha(3) << r.value(4).ToString()
              << r.value(5).ToString() << r.value(6).ToString() << r.value(7).ToString() << dinero(8) << dinero(9) << dinero(10)
              << dinero(11) << r.value(12).ToString() << r.value(13).ToString() << fecha(14)
              << (r.value(15).ToInt() != 0 ? QStringLiteral("1") : QStringLiteral("0")) << dinero(16) << dinero(17);
            out << c.join(u',') << '\n';
        }
        return ruta;
    }
    QStringList Guion(const QString& csv)
    {
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral(KX_RECALCULO_COSTES_PY), csv, Dia(5).toString(QStringLiteral("yyyy-MM-ddT00:00:00"))});
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList Resultado()
    {
        QStringList out;
        for (const VariantList& r :
             KxPreparedRows(*conn, QStringLiteral("SELECT Producto, Almacen, Tipo, Origen, Documento, DocumentoLin, CosteMedio, Stock "
                                                  "FROM Movimientos WHERE Empresa = 1"),
                            {}))
            out << QStringLiteral("M|%1|%2|%3|%4|%5|%6|%7|%8")
                       .arg(r.value(0).ToString(), r.value(1).ToString(), r.value(2).ToString(), r.value(3).ToString(),
                            r.value(4).ToString(), r.value(5).ToString(), Txt(r.value(6).ToMoney()),
                            Txt(r.value(7).ToMoney()));
        for (const VariantList& r : KxPreparedRows(
                 *conn, QStringLiteral("SELECT Producto, Almacen, CosteMedio FROM ProductosStocks WHERE Empresa = 1"), {}))
            out << QStringLiteral("S|%1|%2|%3").arg(r.value(0).ToString(), r.value(1).ToString(),
                                                    Txt(r.value(2).ToMoney()));
        out.sort();
        return out;
    }
};

TEST_F(CostesIndependientes, EveryMovementAndAverageEqualsTheIndependentComputation)
{
    Construir();
    const QStringList esperado = Guion(Exportar());
    ASSERT_GT(esperado.size(), 250);
    auto r = Recalculo();
    r->Execute(1, true);
    const QStringList obtenido = Resultado();
    EXPECT_EQ(obtenido.size(), esperado.size());
    for (int i = 0; i < std::min(obtenido.size(), esperado.size()); ++i)
        if (obtenido[i] != esperado[i]) {
            ADD_FAILURE() << "first difference: " << obtenido[i].toStdString() << " vs " << esperado[i].toStdString();
            break;
        }
    EXPECT_GE(r->Bucles, 3);
    auto again = Recalculo();
    again->Execute(1, true);
    EXPECT_EQ(again->Modificados, 0);
}

// Recalculations while two programs write lines of the product they
// average (stock_worker "salidas" writes transfer lines, "diario-salidas"
// journal exits), one full run in two: none fails; after a pending run
// every movement and average is what the independent computation makes of
// the movements as they stand, which changes nothing; each journal line's
// price is within 0.01 of that computation's cost after its movement.
class CostesConcurrentes : public CostesIndependientes {
protected:
    // The independent computation's lines.
    QStringList Programas(const QStringList& modos)
    {
        for (const char* almacen : {"ALM", "TPV", "CEN"})
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '%1')").arg(QLatin1String(almacen)));
        Producto(QStringLiteral("P"));
        for (int i = 0; i < 6; ++i) Mov("P", "ALM", Dia(i), 0, 4, "40", Precio(), QStringLiteral("C%1").arg(i));
        QList<std::shared_ptr<QProcess>> programas;
        for (int p = 1; p <= modos.size(); ++p)
            programas << std::shared_ptr<QProcess>(KxStartWorkerProgram(
                db, QStringLiteral(KX_STOCK_WORKER), {modos[p - 1], QString::number(p), QStringLiteral("40"), QString::number(17 * p)}));
        int vueltas = 0;
        const auto corriendo = [&] {
            for (const auto& p : programas)
                if (p->state() != QProcess::NotRunning) return true;
            return false;
        };
        while (corriendo() && vueltas < 200) {
            ++vueltas;
            auto r = Recalculo();
            EXPECT_NO_THROW(r->Execute(1, vueltas % 2 == 0));
            for (const auto& p : programas) p->waitForFinished(20);
        }
        for (const auto& p : programas) {
            if (p->state() != QProcess::NotRunning) p->waitForFinished(60000);
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
        }
        // A re-priced line's movements come again with new numbers, which
        // moves them after the others of their day: a few runs settle it.
        Recalculo()->Execute(1, false);
        qint64 modificados = -1;
        for (int i = 0; i < 10 && modificados != 0; ++i) {
            auto again = Recalculo();
            again->Execute(1, true);
            modificados = again->Modificados;
        }
        EXPECT_EQ(modificados, 0);
        const QStringList esperado = Guion(Exportar());
        EXPECT_TRUE(Resultado() == esperado) << Resultado().join(u'\n').toStdString() << "\n--\n" << esperado.join(u'\n').toStdString();
        return esperado;
    }
};

TEST_F(CostesConcurrentes, RecalculationsWhileTwoProgramsWriteTransferLines)
{
    Programas({QStringLiteral("salidas"), QStringLiteral("salidas")});
}

TEST_F(CostesConcurrentes, RecalculationsWhileOneProgramWritesJournalLinesAndAnotherTransferLines)
{
    const QStringList esperado = Programas({QStringLiteral("diario-salidas"), QStringLiteral("salidas")});
    EXPECT_GT(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosLin")).value(0).toInt(), 0);
    int lineas = 0;
    for (const VariantList& r :
         KxPreparedRows(*conn, QStringLiteral("SELECT Numero, Linea, PrecioNeto FROM DiarioMovProductosLin WHERE Empresa = 1"), {})) {
        const QString movimiento = QStringLiteral("M|P|ALM|1|0|%1|%2|").arg(r.value(0).ToString(), r.value(1).ToString());
        const QStringList m = esperado.filter(movimiento);
        ASSERT_EQ(m.size(), 1) << movimiento.toStdString();
        const Money diferencia = r.value(2).ToMoney() - Variant(m[0].section(u'|', 7, 7)).ToMoney();
        EXPECT_LE(std::abs(diferencia.ToDouble()), 0.01) << m[0].toStdString() << " " << r.value(2).ToString().toStdString();
        ++lineas;
    }
    EXPECT_GT(lineas, 0);
}

} // namespace
