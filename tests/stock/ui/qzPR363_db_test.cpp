// "Informe Stock a Reponer" on a real database, once per backend, run on the
// screen and read back line by line, every figure worked out by hand: a
// stock of -5 with no documents and minimum 0 (virtual -5, urgent 5), a
// minimum over two warehouses, a product with enough stock left out unless
// "Mostrar" is "Todos", the warehouse option, a restricted product never
// listed to a user without the right; and the option checks, each stopping
// before any query with its message, a forecast date before today asking
// to move it to the end of the next quarter; the date of the last exit of
// a sale or a work order.
#include "informesStockDatabase.h"

#include "stock/ui/qzPR363.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

std::string J(const QStringList& l) { return l.join(QStringLiteral("\n")).toStdString(); }

class StockAReponerInforme : public InformesStockTest {
protected:
    void SetUp() override
    {
        InformesStockTest::SetUp();
        for (const char* p : {"P1", "P2", "P3"}) Producto(QString::fromLatin1(p));
        Producto(QStringLiteral("P4"), 1);
        Movimientos({{"P1", "A1", D(2026, 1, 1), 1, "5"},
                     {"P2", "A1", D(2026, 1, 2), 0, "4"},
                     {"P2", "A2", D(2026, 1, 2), 0, "10"},
                     {"P3", "A1", D(2026, 1, 3), 0, "20"},
                     {"P4", "A1", D(2026, 1, 3), 1, "3"}});
        Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, StockMinimo) VALUES "
                            "(1, 'P2', 'A1', 10), (1, 'P2', 'A2', 6), (1, 'P3', 'A1', 10)"));
    }
    const QStringList cols{"Productos_Codigo", "CALCULO_STOCK_StockActual", "CALCULO_STOCK_StockMinimo", "_StockDisponible",
                           "_StockAReponerUrgente", "_StockAReponerPrevisto"};
    QStringList Detalle(TqzPR363* w)
    {
        QStringList l = Ver(w, w->report, cols);
        l.removeIf([](const QString& s) { return s.startsWith(u'T'); });
        return l;
    }
};

TEST_F(StockAReponerInforme, TheLinesToReplenish)
{
    Session().UserRestrictedAreaAccess = false;
    auto* w = Ventana<TqzPR363>(QStringLiteral("TqzPR363"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Informe Stock a Reponer"));
    const struct {
        const char* Caso;
        const char* Almacen;
        int Mostrar;
        QStringList Lineas;
    } casos[] = {
        // P2: 14 against a minimum of 16 (a figure nothing gave reads 0).
        {"only what to replenish", "", 0, {"D|P1|-5|0|-5|5|5", "D|P2|14|16|14|2|2"}},
        {"all", "", 2, {"D|P1|-5|0|-5|5|5", "D|P2|14|16|14|2|2", "D|P3|20|10|20|0|0"}},
        {"warehouse A1", "A1", 0, {"D|P1|-5|0|-5|5|5", "D|P2|4|10|4|6|6"}},
        {"warehouse A2", "A2", 2, {"D|P1|0|0|0|0|0", "D|P2|10|6|10|0|0", "D|P3|0|0|0|0|0"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Opcion(w, "Almacen", QString::fromLatin1(c.Almacen));
        Opcion(w, "Mostrar", c.Mostrar);
        EXPECT_EQ(Detalle(w), c.Lineas) << J(asked);
    }
    FreeModule(w);
}

// "Fecha Últ. Salida": the newest exit of a sale (origin 5) or a work
// order (8) in the warehouses of the option; entries, other exits and
// exits elsewhere do not count.
TEST_F(StockAReponerInforme, TheLastSaleExit)
{
    Session().UserRestrictedAreaAccess = false;
    Movimientos({{"P1", "A1", D(2026, 2, 1), 1, "1", "0", 5},
                 {"P1", "A2", D(2026, 2, 20), 1, "1", "0", 8},
                 {"P1", "A1", D(2026, 3, 1), 1, "1", "0", 2},
                 {"P1", "A1", D(2026, 3, 5), 0, "1", "0", 5},
                 {"P2", "A1", D(2026, 3, 2), 1, "1", "0", 1},
                 {"P3", "A1", D(2026, 1, 15, 9), 1, "1", "0", 5},
                 {"P3", "A1", D(2026, 1, 14), 1, "1", "0", 8},
                 {"P3", "A2", D(2026, 3, 3), 1, "1", "0", 4}});
    auto* w = Ventana<TqzPR363>(QStringLiteral("TqzPR363"));
    ASSERT_NE(w, nullptr);
    w->report->DesignColumns.Add(QStringLiteral("FechaUltimaSalida"), QStringLiteral("CALCULO_STOCK"));
    Opcion(w, "Mostrar", 2);
    const struct {
        const char* Almacen;
        QStringList Lineas;
    } casos[] = {
        {"", {"D|P1|2026-02-20", "D|P2|", "D|P3|2026-01-15"}},
        {"A1", {"D|P1|2026-02-01", "D|P2|", "D|P3|2026-01-15"}},
        {"A2", {"D|P1|2026-02-20", "D|P2|", "D|P3|"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Almacen);
        Opcion(w, "Almacen", QString::fromLatin1(c.Almacen));
        QStringList l = Ver(w, w->report, {QStringLiteral("Productos_Codigo"), QStringLiteral("CALCULO_STOCK_FechaUltimaSalida")});
        l.removeIf([](const QString& s) { return s.startsWith(u'T'); });
        EXPECT_EQ(l, c.Lineas) << J(asked);
    }
    FreeModule(w);
}

TEST_F(StockAReponerInforme, TheOptionsAreCheckedBeforeAnyQuery)
{
    auto* w = Ventana<TqzPR363>(QStringLiteral("TqzPR363"));
    ASSERT_NE(w, nullptr);
    // Sales are forecast only on request.
    Opcion(w, "Mostrar", 1);
    EXPECT_EQ(Detalle(w), QStringList());
    EXPECT_EQ(asked, QStringList{QStringLiteral("No es posible escoger la opción \"Mostrar: Solo con Movimiento\", si no activa la "
                                                "opción \"Calcular Ventas Previstas\"")});
    Opcion(w, "Mostrar", 0);
    Opcion(w, "CalcularPrevisiones", true);
    Opcion(w, "FechaPrevision", Variant(D(2026, 4, 30)));
    const struct {
        const char* Periodo;
        const char* Mensaje;
    } periodos[] = {
        {"01/03/2026..30/04/2026", "\"    según Período Histórico\" no puede ser superior al valor de la opción \"Calcular nescesidades "
                                   "hasta Fecha\""},
        {"01/02/2026..01/02/2026", "\"    según Período Histórico: Incorrecto\""},
    };
    for (const auto& p : periodos) {
        Opcion(w, "Periodo", QString::fromLatin1(p.Periodo));
        EXPECT_EQ(Detalle(w), QStringList());
        EXPECT_EQ(asked, QStringList{QString::fromUtf8(p.Mensaje)});
    }
    // A blank period asks for the last quarter; No ends the run silently.
    Opcion(w, "Periodo", QString());
    answer = mrNo;
    EXPECT_EQ(Detalle(w), QStringList());
    EXPECT_EQ(asked.value(0), QStringLiteral("Debe Indicar un     según Período Histórico\r\n¿Desea poner el trimestre pasado?"));
    // A forecast date before today, answered Yes: the end of the next
    // quarter (today is 10 March: 30 June), and the run goes on.
    Opcion(w, "CalcularPrevisiones", false);
    Opcion(w, "FechaPrevision", Variant(D(2026, 3, 1)));
    answer = mrYes;
    EXPECT_EQ(Detalle(w).size(), 2) << J(asked);
    EXPECT_EQ(asked.value(0), QStringLiteral("\"Calcular nescesidades hasta Fecha\" no puede ser inferior a la fecha actual\r\n"
                                             "¿Desea caclular hasta final del proximo trimestre?"));
    EXPECT_EQ(w->report->Options.FindByName(QStringLiteral("FechaPrevision"))->GetValue().ToDateTime().date(), QDate(2026, 6, 30));
    FreeModule(w);
}

} // namespace
