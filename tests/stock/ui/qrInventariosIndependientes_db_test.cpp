// The inventories against an independent computation, once per backend: a
// fixture of 3,000 movements (12 products in 3 warehouses, batches,
// variants, the group G1 of A1 and A3) is exported as CSV and worked out by
// a python3 script from the reports' definitions alone
// (inventarios_independientes.py): the stock per product and variant up to
// a day (PR373), the net per product and batch of a period (PR360) and the
// valued inventory at the moving average with its restart, up to a day, in
// the group (PR351). Every report's lines equal the script's. The fixture is
// small for the suite's time; the benchmark sizes are not for a test.
#include "informesStockDatabase.h"

#include "stock/ui/qzPR351.h"
#include "stock/ui/qzPR360.h"
#include "stock/ui/qzPR373.h"
#include "support/kxTestCertificate.h"

#include "framework/data/kxDBQuery.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace stock;

namespace {

constexpr int kMovimientos = 3000;

class InventariosIndependientes : public InformesStockTest {
protected:
    // The fixture, drawn from a fixed seed: a product each movement, its
    // warehouse, entry or exit, 1 to 20 units, entries at 1.00 to 49.99, one
    // movement a day from 1 January 2018, at midnight as documents date them.
    void Fixture()
    {
        const TkxDialect& d = conn->Dialect();
        uint64_t x = 86;
        const auto azar = [&x](int n) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<int>((x >> 33) % static_cast<uint64_t>(n));
        };
        for (int p = 1; p <= 12; ++p) Producto(QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0')));
        QStringList filas;
        const QDateTime inicio(QDate(2018, 1, 1), QTime(0, 0));
        for (int n = 0; n < kMovimientos; ++n) {
            const int p = 1 + azar(12);
            const int tipo = azar(10) < 6 ? 0 : 1;
            const int unidades = 1 + azar(20);
            const QString precio = tipo == 0 ? QStringLiteral("%1.%2").arg(1 + azar(49)).arg(azar(100), 2, 10, QLatin1Char('0'))
                                             : QStringLiteral("0");
            QString lote = QStringLiteral("NULL"), caducidad = QStringLiteral("NULL"), atributo = QStringLiteral("NULL");
            if (p <= 4) {
                const int l = 1 + azar(3);
                lote = QStringLiteral("'L%1'").arg(l);
                caducidad = d.DateTimeLiteral(QDateTime(QDate(2027, l, 1), QTime(0, 0)));
            } else if (p <= 8) {
                atributo = azar(2) ? QStringLiteral("'ROJO'") : QStringLiteral("'AZUL'");
            }
            filas << QStringLiteral("(1, 'P%1', 'A%2', %3, %4, %5, %6, %7, %8, %9, %10, %5)")
                         .arg(p, 2, 10, QLatin1Char('0'))
                         .arg(1 + azar(3))
                         .arg(d.DateTimeLiteral(inicio.addDays(n)))
                         .arg(tipo)
                         .arg(unidades)
                         .arg(precio, tipo == 0 ? QStringLiteral("4") : QStringLiteral("5"), lote, caducidad, atributo);
            if (filas.size() == 500 || n == kMovimientos - 1) {
                Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, PrecioNeto, Origen, "
                                    "NumeroSerie, FechaCaducidad, Atributo1, Cantidad) VALUES ") +
                     filas.join(QStringLiteral(", ")));
                filas.clear();
            }
        }
    }
    // The movements as the database has them, exported for the script.
    void Exportar()
    {
        QString csv = QStringLiteral("Producto;Almacen;Fecha;Tipo;Unidades;PrecioNeto;NumeroSerie;Atributo1\n");
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT Producto, Almacen, Fecha, Tipo, Unidades, PrecioNeto, NumeroSerie, Atributo1 FROM Movimientos "
                                    "WHERE Empresa = 1"));
        q.Open();
        int filas = 0;
        for (q.First(); !q.Eof(); q.Next(), ++filas) {
            const auto f = [&](int i) { return q.Fields()[i]->Value(); };
            csv += QStringList{f(0).ToString(), f(1).ToString(), f(2).ToDateTime().toString(Qt::ISODate), f(3).ToString(),
                               f(4).ToMoney().ToSqlText(), f(5).IsEmpty() ? QString() : f(5).ToMoney().ToSqlText(),
                               f(6).IsEmpty() ? QString() : f(6).ToString(), f(7).IsEmpty() ? QString() : f(7).ToString()}
                       .join(u';') +
                   u'\n';
        }
        ASSERT_EQ(filas, kMovimientos);
        QFile out(dir.filePath(QStringLiteral("movimientos.csv")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(csv.toUtf8());
    }
    QStringList Script(const QStringList& argumentos)
    {
        const TkxToolRun r = KxRunTool(QStringLiteral("python3"), QStringList{QStringLiteral(KX_SOURCE_FOLDER "/tests/stock/ui/inventarios_independientes.py"),
                                                                              dir.filePath(QStringLiteral("movimientos.csv"))} +
                                                                      argumentos);
        EXPECT_EQ(r.Code, 0) << r.Output.toStdString();
        return r.Output.trimmed().split(u'\n', Qt::SkipEmptyParts);
    }
    static QStringList Detalle(QStringList lineas)
    {
        lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
        lineas.sort();
        return lineas;
    }
    QTemporaryDir dir;
};

TEST_F(InventariosIndependientes, EveryReportEqualsTheScriptsComputation)
{
    Fixture();
    Exportar();
    {
        auto* w = Ventana<TqzPR373>(QStringLiteral("TqzPR373"));
        ASSERT_NE(w, nullptr);
        Opcion(w, "PeriodoActual", Variant(D(2023, 6, 30)));
        Opcion(w, "Almacen", QString());
        const QStringList esperadas = Script({QStringLiteral("variantes"), QStringLiteral("2023-06-30")});
        ASSERT_GT(esperadas.size(), 12);
        EXPECT_EQ(Detalle(Ver(w, w->report, {"Productos_Codigo", "Inventario_Atributo1", "Inventario_Stock"})), esperadas)
            << asked.join(u'\n').toStdString();
        FreeModule(w);
    }
    {
        auto* w = Ventana<TqzPR360>(QStringLiteral("TqzPR360"));
        ASSERT_NE(w, nullptr);
        Opcion(w, "PeriodoActual", QStringLiteral("01/03/2021..31/08/2022"));
        Opcion(w, "Almacen", QString());
        Opcion(w, "SoloConMov", true);
        Opcion(w, "MostrarSinStock", true);
        const QStringList esperadas = Script({QStringLiteral("lotes"), QStringLiteral("2021-03-01"), QStringLiteral("2022-08-31")});
        ASSERT_GT(esperadas.size(), 12);
        EXPECT_EQ(Detalle(Ver(w, w->report, {"Productos_Codigo", "Inventario_NumeroSerie", "Inventario_Stock"})), esperadas)
            << asked.join(u'\n').toStdString();
        FreeModule(w);
    }
    {
        auto* w = Ventana<TqzPR351>(QStringLiteral("TqzPR351"));
        ASSERT_NE(w, nullptr);
        Opcion(w, "PeriodoActual", Variant(D(2024, 10, 31)));
        Opcion(w, "Almacen", QStringLiteral("Grupo: G1"));
        Opcion(w, "MostrarSinStock", true);
        Opcion(w, "FechaUltEntrada", QString());
        const QStringList esperadas = Script({QStringLiteral("valorado"), QStringLiteral("2024-10-31"), QStringLiteral("A1,A3")});
        ASSERT_EQ(esperadas.size(), 12);
        EXPECT_EQ(Detalle(Ver(w, w->report, {"Productos_Codigo", "_Stock", "_PrecioStock", "_ValorStock"})), esperadas)
            << asked.join(u'\n').toStdString();
        FreeModule(w);
    }
}

} // namespace
