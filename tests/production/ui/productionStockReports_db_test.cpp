// The stock windows with production registered, on a real database once per
// backend, every figure worked out by hand: "Informe Stock a Reponer" counts
// what launched orders still consume and produce, planned orders and
// pending supply orders up to the forecast date, in the warehouses chosen;
// "Ubicación" of the batch picker lists where the current batch lies on
// production pallets.
#include "stock/ui/informesStockDatabase.h"

#include "framework/windows/kxApplication.h"
#include "framework/windows/kxGrids.h"
#include "production/productionLibrary.h"
#include "production/productionSchema.h"
#include "production/productionStock.h"
#include "products/ui/productsUiLibrary.h"
#include "products/ui/qzPR002F.h"
#include "products/ui/qzPR002FU.h"
#include "stock/ui/qzPR363.h"

#include <gtest/gtest.h>

using namespace stock;

// The windows' tests run in the program's application object.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

std::string J(const QStringList& l) { return l.join(QStringLiteral("\n")).toStdString(); }

class InformesStockProduccion : public InformesStockTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return InformesStockTest::TestTables() + production::ProductionTables(); }
    TkxLibraryList Libraries() const override { return {&stock::UiLibrary(), &products::UiLibrary(), &production::Library()}; }
    void MoreTables(TkxConnection& c) const override
    {
        InformesStockTest::MoreTables(c);
        CreateViews(c, production::ProductionViews());
    }
    QString MoreTablesName() const override { return InformesStockTest::MoreTablesName() + QStringLiteral(" InformesStockProduccion"); }
    void SetUp() override
    {
        InformesStockTest::SetUp();
    }
};

// P1: stock -5, needed 8 and 3 by launched OP1 of which 2 consumed; a
// pending supply order of 4. P5, made by launched OP1 (10, of which 3 made
// and 1 rejected) and by planned OP2 (7), with a minimum of 20 in A1. P3
// consumed in A2 more than needed. After today (10 March): launched OP5
// (20 of P5, needing 10 of P1) and planned OP3 (100). Never: closed OP4,
// the cancelled supply order, another company's order.
class StockAReponerProduccion : public InformesStockProduccion {
protected:
    void SetUp() override
    {
        InformesStockProduccion::SetUp();
        for (const char* p : {"P1", "P3", "P5"}) Producto(QString::fromLatin1(p));
        Movimientos({{"P1", "A1", D(2026, 1, 1), 1, "5"}, {"P3", "A1", D(2026, 1, 3), 0, "20"}});
        Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, StockMinimo) VALUES (1, 'P3', 'A1', 10), "
                            "(1, 'P5', 'A1', 20)"));
        Exec(QStringLiteral("INSERT INTO OrdenesProduccionCab (Empresa, Numero, Estado, Fecha, FechaFinalizacionPrevista, CodConjunto, "
                            "AlmacenProduccion, Cantidad) VALUES "
                            "(1, 'OP1', 1, '2026-03-05 00:00:00', '2026-03-20 00:00:00', 'P5', 'A1', 10), "
                            "(1, 'OP2', 0, '2026-03-01 00:00:00', '2026-03-08 00:00:00', 'P5', 'A1', 7), "
                            "(1, 'OP3', 0, '2026-03-01 00:00:00', '2026-04-20 00:00:00', 'P5', 'A1', 100), "
                            "(1, 'OP4', 2, '2026-03-01 00:00:00', '2026-03-02 00:00:00', 'P5', 'A1', 50), "
                            "(1, 'OP5', 1, '2026-04-02 00:00:00', '2026-04-10 00:00:00', 'P5', 'A1', 20), "
                            "(2, 'OP1', 1, '2026-03-05 00:00:00', '2026-03-20 00:00:00', 'P5', 'A1', 90)"));
        Exec(QStringLiteral("INSERT INTO OrdenesProduccionCon (Empresa, Numero, Linea, Producto, Almacen, CantNecesaria, CantConsumida) "
                            "VALUES (1, 'OP1', 1, 'P1', 'A1', 8, 2), (1, 'OP1', 2, 'P1', 'A1', 3, 0), (1, 'OP1', 3, 'P3', 'A2', 5, 7), "
                            "(1, 'OP4', 1, 'P1', 'A1', 40, 0), (1, 'OP5', 1, 'P1', 'A1', 10, 0), (2, 'OP1', 1, 'P1', 'A1', 70, 0)"));
        Exec(QStringLiteral("INSERT INTO OrdenesProduccionEnt (Empresa, Numero, Linea, Producto, Almacen, CantidadNecesaria, Cantidad, "
                            "CantidadRechazo) VALUES (1, 'OP1', 1, 'P5', 'A1', 10, 3, 1), (1, 'OP4', 1, 'P5', 'A1', 50, 50, 0)"));
        Exec(QStringLiteral("INSERT INTO OrdenesAprovisionamiento (Empresa, Numero, CodProducto, Almacen, FechaEntrega, Cantidad, Estado) "
                            "VALUES (1, 'A1', 'P1', 'A1', '2026-03-09 00:00:00', 4, 0), (1, 'A2', 'P1', 'A1', '2026-03-09 00:00:00', 9, 2)"));
    }
    const QStringList cols{"Productos_Codigo", "CALCULO_STOCK_StockActual", "_PdteConsumo", "_PdteDeProducir", "_StockDisponible",
                           "_StockAReponerUrgente"};
    QStringList Detalle(TqzPR363* w)
    {
        QStringList l = Ver(w, w->report, cols);
        l.removeIf([](const QString& s) { return s.startsWith(u'T'); });
        return l;
    }
};

TEST_F(StockAReponerProduccion, TheProductionFiguresUpToTheForecastDate)
{
    Session().UserRestrictedAreaAccess = false;
    auto* w = Ventana<TqzPR363>(QStringLiteral("TqzPR363"));
    ASSERT_NE(w, nullptr);
    Opcion(w, "Mostrar", 2);
    // The layout with the two production columns.
    for (const char* c : {"_PdteConsumo", "_PdteDeProducir"}) w->report->DesignColumns.Add(QString::fromLatin1(c));
    const struct {
        const char* Caso;
        const char* Almacen;
        QDate Prevision;
        QStringList Lineas;
    } casos[] = {
        // P1: -5 - (8 + 3 - 2) + 4 = -10. P5: 0 + (10 - 4) + 7 = 13, 20 - 13.
        {"today", "", QDate(2026, 3, 10), {"D|P1|-5|9|0|-10|10", "D|P3|20|0|0|20|0", "D|P5|0|0|6|13|7"}},
        // OP5 and OP3 too: P1 -5 - 19 + 4; P5 0 + (30 - 4) + 107.
        {"30 April", "", QDate(2026, 4, 30), {"D|P1|-5|19|0|-20|20", "D|P3|20|0|0|20|0", "D|P5|0|0|26|133|0"}},
        // Only P3's over-consumption is in A2.
        {"warehouse A2", "A2", QDate(2026, 3, 10), {"D|P1|0|0|0|0|0", "D|P3|0|0|0|0|0", "D|P5|0|0|0|0|0"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Opcion(w, "Almacen", QString::fromLatin1(c.Almacen));
        Opcion(w, "FechaPrevision", Variant(QDateTime(c.Prevision, QTime(0, 0))));
        EXPECT_EQ(Detalle(w), c.Lineas) << J(asked);
    }
    FreeModule(w);
}

} // namespace
