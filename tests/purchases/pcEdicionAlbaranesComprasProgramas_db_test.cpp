// Programs typing purchase delivery notes through the note rules at once,
// and a series change killed half way, once per backend: two users typing
// lines of one note lose no line and number none twice; two users typing
// two notes of one product leave its stock right; after all, the stock of
// each product equals the stock reader's answer, the entries of the
// movements summed by the database and the figure worked out by hand. A
// series change killed before its commit leaves the note under its old
// number only, with its lines, analyses and stock entries.
#include "servirComprasDbTest.h"

#include "support/kxTestWorkers.h"

#include <QProcess>

#include <csignal>
#include <memory>
#include <vector>

namespace {

class AlbaranesProgramas : public ServirComprasDbTest {
protected:
    void SetUp() override
    {
        ServirComprasDbTest::SetUp();
        Exec("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard) VALUES (1, 'P1', 101, 5), "
             "(1, 'P2', 101, 2)");
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                              "(1, 5, 2, '2026-01-01 00:00:00', 'BC0000')"));
    }
    void Nota(const char* numero)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Serie, Numero, Fecha, Estado, Conforme, Centro, ComProveedor, "
                            "FrarProveedor, ComNombre, FormaPago, GrupoContable, Almacen, Cotizacion, MonedaDecimales) VALUES (1, 1, '%1', "
                            "%2, 0, 1, 'CEN', 101, 101, 'Papeles', 'CONT', 'NAC', 'A1', 1, 2)")
                 .arg(QLatin1String(numero), Dia(4, 8)));
    }
    std::unique_ptr<QProcess> Teclear(const char* nota, int lineas, const char* productos)
    {
        return KxStartWorkerProgram(db, QStringLiteral(KX_ALBARANES_WORKER),
                                    {QStringLiteral("teclear"), QLatin1String(nota), QString::number(lineas), QLatin1String(productos)});
    }
    // The stock of the product in A1: the reader's, checked against the
    // movements' entries less exits summed by the database.
    QString StockA1(const char* producto)
    {
        stock::TqzGetStock lector(nullptr, conn.get());
        const QString leido = lector.Execute(1, QLatin1String(producto), QStringLiteral("A1")).ToSqlText();
        const QString sql = QStringLiteral("SELECT %1 FROM Movimientos WHERE Empresa = 1 AND Producto = '%2' AND Almacen = 'A1' GROUP BY Producto")
                                .arg(conn->Dialect().SumMoney(QStringLiteral("CASE Tipo WHEN 0 THEN Unidades ELSE -Unidades END")),
                                     QLatin1String(producto));
        EXPECT_EQ(leido, Money::FromSqlText(Rows(sql.toUtf8().constData()).value(0)).value_or(Money()).ToSqlText()) << producto;
        return leido;
    }
    // Two programs started, both ready, then set off together.
    void Juntos(std::vector<std::unique_ptr<QProcess>>& programas, const char* hecho)
    {
        for (auto& p : programas) ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "ready\n") << p->readAllStandardError().constData();
        for (auto& p : programas) p->write("\n");
        for (auto& p : programas) {
            EXPECT_EQ(KxReadWorkerLine(*p).toStdString(), hecho) << p->readAllStandardError().constData();
            KxExpectWorkerEndsWell(*p);
        }
    }
    // By hand: lines i = 1 ... n but the multiples of 5, of i units (i + 1
    // for the multiples of 3), of P1 when `soloP1` or i is odd.
    static int UnidadesAMano(int n, bool soloP1, bool p1)
    {
        int total = 0;
        for (int i = 1; i <= n; ++i) {
            if (i % 5 == 0) continue;
            if (!soloP1 && (i % 2 == 1) != p1) continue;
            total += i % 3 == 0 ? i + 1 : i;
        }
        return total;
    }
};

TEST_F(AlbaranesProgramas, TwoUsersTypingLinesOfOneNoteLoseNoLine)
{
    constexpr int kLineas = 20;
    Nota("AC0001");
    std::vector<std::unique_ptr<QProcess>> programas;
    programas.push_back(Teclear("AC0001", kLineas, "P1P2"));
    programas.push_back(Teclear("AC0001", kLineas, "P1P2"));
    // Of 20 lines every fifth is deleted: each leaves 16.
    Juntos(programas, "done 16\n");
    EXPECT_EQ(Rows("SELECT COUNT(*), COUNT(DISTINCT Linea) FROM AlbaranesComprasLin WHERE Numero = 'AC0001'"), QStringList{"32|32"});
    EXPECT_EQ(StockA1("P1"), M(QByteArray::number(2 * UnidadesAMano(kLineas, false, true)).constData()).ToSqlText());
    EXPECT_EQ(StockA1("P2"), M(QByteArray::number(2 * UnidadesAMano(kLineas, false, false)).constData()).ToSqlText());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Movimientos WHERE Documento = 'AC0001'"), QStringList{"32"});
}

TEST_F(AlbaranesProgramas, TwoUsersTypingTwoNotesOfOneProductLeaveItsStockRight)
{
    constexpr int kLineas = 20;
    Nota("AC0001");
    Nota("AC0002");
    std::vector<std::unique_ptr<QProcess>> programas;
    programas.push_back(Teclear("AC0001", kLineas, "P1"));
    programas.push_back(Teclear("AC0002", kLineas, "P1"));
    Juntos(programas, "done 16\n");
    EXPECT_EQ(Rows("SELECT Numero, COUNT(*) FROM AlbaranesComprasLin GROUP BY Numero ORDER BY Numero"),
              (QStringList{"AC0001|16", "AC0002|16"}));
    EXPECT_EQ(StockA1("P1"), M(QByteArray::number(2 * UnidadesAMano(kLineas, true, true)).constData()).ToSqlText());
}

TEST_F(AlbaranesProgramas, ASeriesChangeKilledHalfWayLeavesTheNoteUnderItsOldNumberOnly)
{
    Exec("INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES (1, 'HUM', 1)");
    Nota("AC0001");
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Almacen, Unidades, Cantidad, CantAFacturar, PrecioCompra, "
         "Importe) VALUES (1, 'AC0001', 10000, 'P1', 'A1', 4, 4, 4, 5, 20), (1, 'AC0001', 20000, 'P2', 'A1', 3, 3, 3, 2, 6), "
         "(1, 'AC0001', 30000, 'P1', 'A1', 1, 1, 1, 5, 5)");
    Exec("INSERT INTO AlbaranesComprasLinAnalisis (Empresa, AlbaranNumero, AlbaranLinea, Analisis, Valor) VALUES (1, 'AC0001', 10000, 'HUM', 14)");
    const QStringList lineas = Filas("SELECT Numero, Linea, Producto, Unidades FROM AlbaranesComprasLin ORDER BY Linea");
    std::unique_ptr<QProcess> p = KxStartWorkerProgram(db, QStringLiteral(KX_ALBARANES_WORKER), {QStringLiteral("serie"), QStringLiteral("AC0001")});
    // The new note written and the old one deleted, inside the
    // uncommitted transaction.
    ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "held\n") << p->readAllStandardError().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Rows("SELECT Numero, Serie FROM AlbaranesComprasCab"), QStringList{"AC0001|1"});
    EXPECT_EQ(Filas("SELECT Numero, Linea, Producto, Unidades FROM AlbaranesComprasLin ORDER BY Linea"), lineas);
    EXPECT_EQ(Rows("SELECT AlbaranNumero, AlbaranLinea FROM AlbaranesComprasLinAnalisis"), QStringList{"AC0001|10000"});
    EXPECT_EQ(Rows("SELECT Documento, COUNT(*) FROM Movimientos GROUP BY Documento"), QStringList{"AC0001|3"});
    EXPECT_EQ(Rows("SELECT UltimoUsado FROM Contadores WHERE Codigo = 5 AND Serie = 2"), QStringList{"BC0000"});
    EXPECT_EQ(StockA1("P1"), M("5").ToSqlText());
}

} // namespace
