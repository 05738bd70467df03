// The purchase invoicing run by helper programs at once, once per backend:
// two programs invoicing overlapping notes leave each note in one invoice,
// the second one reporting the notes invoiced already and leaving nothing;
// four programs invoicing one series (on PostgreSQL, where they run side by
// side) take unique numbers, one after another in date order; a run of
// 1,000 invoices killed half way leaves no invoice, VAT row, bill, note
// change or counter step.
#include "comprasDbTest.h"

#include "framework/data/kxDialect.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestWorkers.h"

#include <QProcess>

#include <csignal>

namespace {

std::string J(const QStringList& filas) { return filas.join(QStringLiteral(" / ")).toStdString(); }

class FacturarComprasProgramas : public ComprasDbTest {
protected:
    void MoreTables(TkxConnection& c) const override { CreateTables(c, {portfolio::Table(QStringLiteral("Efectos"))}); }
    QString MoreTablesName() const override { return QStringLiteral("FacturarComprasProgramas"); }

    void SetUp() override
    {
        ComprasDbTest::SetUp();
        Listas();
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, NIF, TipoNIF, CuentaContable) VALUES "
             "(1, 1, 'Alfa', 'Alfa SL', 'B12345674', 1, '40000001')");
        Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'GEN', 21)");
        Exec("INSERT INTO FormasPago (Empresa, Codigo, Descripcion, NumeroPlazos, PrimerPlazo, TipoEfecto) VALUES "
             "(1, '30D', '30 dias', 1, 30, 'Recibo')");
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 6, 1, %1, 'FC0000')")
                 .arg(Fecha(QDate(2026, 1, 1))));
    }
    QString Fecha(const QDate& d) { return conn->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }
    // Notes N<desde> to N<hasta> of supplier 1, one line of 100 at 21 % each.
    void Notas(int desde, int hasta)
    {
        for (int inicio = desde; inicio <= hasta; inicio += 200) {
            QStringList cab, lin;
            for (int i = inicio; i <= std::min(hasta, inicio + 199); ++i) {
                const QString n = QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
                cab << QStringLiteral("(1, '%1', 1, %2, 0, 1, 1, 1, '30D', 2, 'Alfa', 'B12345674', 1)").arg(n, Fecha(QDate(2026, 4, 6)));
                lin << QStringLiteral("(1, '%1', 10000, 'Papel', 'GEN', 21, 0, 1, 1, 100, 100)").arg(n);
            }
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Serie, Fecha, Estado, Conforme, ComProveedor, "
                                "FrarProveedor, FormaPago, MonedaDecimales, ComNombre, NIF, TipoNIF) VALUES ") +
                 cab.join(QStringLiteral(", ")));
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Descripcion, TipoIVA, IVA, RE, Cantidad, "
                                "CantAFacturar, PrecioCompra, Importe) VALUES ") +
                 lin.join(QStringLiteral(", ")));
        }
    }
    std::unique_ptr<QProcess> Programa(const QStringList& argumentos)
    {
        return KxStartWorkerProgram(db, QStringLiteral(KX_FACTURAR_COMPRAS_WORKER), argumentos);
    }
    // What a program wrote after "ready": "done 1" or "done 0", then its errors.
    static QStringList Salida(QProcess& p) { return QString::fromUtf8(KxReadWorkerLine(p)).trimmed().split(u'|'); }
};

TEST_F(FacturarComprasProgramas, TwoProgramsInvoicingOverlappingNotesInvoiceEachNoteOnce)
{
    Notas(1, 30);
    std::unique_ptr<QProcess> a = Programa({QStringLiteral("dos"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("pausa")});
    std::unique_ptr<QProcess> b = Programa({QStringLiteral("dos"), QStringLiteral("11"), QStringLiteral("30")});
    for (QProcess* p : {a.get(), b.get()}) ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "ready\n") << p->readAllStandardError().constData();
    // The first run holds its first invoice while the second starts and
    // reads the notes of the overlap before the first commits them.
    a->write("\n");
    ASSERT_EQ(KxReadWorkerLine(*a).toStdString(), "paused\n") << a->readAllStandardError().constData();
    b->write("\n");
    b->waitForReadyRead(1500);
    a->write("\n");
    const QStringList sa = Salida(*a), sb = Salida(*b);
    for (QProcess* p : {a.get(), b.get()}) KxExpectWorkerEndsWell(*p);
    ASSERT_FALSE(sa.isEmpty());
    ASSERT_FALSE(sb.isEmpty());
    // One run committed (the first, unless the second went first on a
    // backend that runs one writer at a time), the other was rolled back
    // naming notes of the overlap.
    const bool ganaA = sa.first() == QLatin1String("done 1");
    const QStringList& perdedor = ganaA ? sb : sa;
    EXPECT_EQ(QStringList({sa.first(), sb.first()}).join(u','), ganaA ? QStringLiteral("done 1,done 0") : QStringLiteral("done 0,done 1"));
    EXPECT_TRUE(std::any_of(perdedor.begin(), perdedor.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("El Albarán: N00")) && l.contains(QStringLiteral(" ya esta facturado en la Factura: FC00"));
    })) << J(perdedor);
    EXPECT_EQ(J(Rows("SELECT COUNT(*), COUNT(DISTINCT NumAlbaran) FROM FacturasComprasAlba")), "20|20");
    EXPECT_EQ(J(Rows("SELECT COUNT(*), MIN(Numero), MAX(Numero) FROM AlbaranesComprasCab WHERE Estado = 2")),
              ganaA ? "20|N0001|N0020" : "20|N0011|N0030");
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM AlbaranesComprasCab c JOIN FacturasComprasAlba a ON a.Empresa = c.Empresa AND "
                     "a.NumAlbaran = c.Numero AND a.Numero = c.NumFactura")),
              "20");
    EXPECT_EQ(J(Rows("SELECT COUNT(*), MIN(Numero), MAX(Numero) FROM FacturasCompras")), "20|FC0001|FC0020");
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM Efectos")), "20");
    EXPECT_EQ(J(Rows("SELECT UltimoUsado FROM Contadores WHERE Codigo = 6")), "FC0020");
}

TEST_F(FacturarComprasProgramas, FourProgramsInvoicingOneSeriesTakeUniqueNumbersInDateOrder)
{
    if (db.Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "the embedded database runs one writer at a time";
    Notas(1, 40);
    std::vector<std::unique_ptr<QProcess>> programas;
    for (int i = 0; i < 4; ++i)
        programas.push_back(Programa({QStringLiteral("dos"), QString::number(i * 10 + 1), QString::number(i * 10 + 10)}));
    for (auto& p : programas) ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "ready\n") << p->readAllStandardError().constData();
    for (auto& p : programas) p->write("\n");
    for (auto& p : programas) {
        EXPECT_EQ(J(Salida(*p)), "done 1");
        KxExpectWorkerEndsWell(*p);
    }
    EXPECT_EQ(J(Rows("SELECT COUNT(*), COUNT(DISTINCT Numero), MIN(Numero), MAX(Numero) FROM FacturasCompras")), "40|40|FC0001|FC0040");
    // Each program's invoices are consecutive numbers: the counter is held
    // by one run from its first number to its commit.
    for (int i = 0; i < 4; ++i) {
        const QStringList numeros = Rows(QStringLiteral("SELECT a.Numero FROM FacturasComprasAlba a WHERE a.NumAlbaran BETWEEN 'N%1' AND "
                                                        "'N%2' ORDER BY a.NumAlbaran")
                                             .arg(i * 10 + 1, 4, 10, QLatin1Char('0'))
                                             .arg(i * 10 + 10, 4, 10, QLatin1Char('0'))
                                             .toUtf8()
                                             .constData());
        ASSERT_EQ(numeros.size(), 10);
        const int primero = numeros.first().mid(2).toInt();
        for (int k = 0; k < 10; ++k) EXPECT_EQ(numeros.at(k).mid(2).toInt(), primero + k) << J(numeros);
    }
    // In number order the registration dates never go back.
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM FacturasCompras f WHERE EXISTS (SELECT 1 FROM FacturasCompras g WHERE g.Numero > f.Numero "
                     "AND g.FechaRegistro < f.FechaRegistro)")),
              "0");
}

TEST_F(FacturarComprasProgramas, ARunKilledHalfWayLeavesNothing)
{
    Notas(1, 1000);
    const QStringList antes = Rows("SELECT Numero, Estado, NumFactura FROM AlbaranesComprasCab ORDER BY Numero");
    std::unique_ptr<QProcess> p = Programa({QStringLiteral("matar"), QStringLiteral("1"), QStringLiteral("1000"), QStringLiteral("500")});
    ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "posted 500\n") << p->readAllStandardError().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM FacturasCompras")), "0");
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM FacturasComprasIVA")), "0");
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM FacturasComprasAlba")), "0");
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM Efectos")), "0");
    EXPECT_EQ(J(Rows("SELECT UltimoUsado FROM Contadores WHERE Codigo = 6")), "FC0000");
    EXPECT_EQ(Rows("SELECT Numero, Estado, NumFactura FROM AlbaranesComprasCab ORDER BY Numero"), antes);
}

} // namespace
