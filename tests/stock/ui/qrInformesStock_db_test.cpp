// The stock reports on a real database, once per backend, run on the
// screen and read back line by line; every expected figure is worked out by
// hand from the movements of each fixture: the movement journal's running
// balances across products and each product's net, the batch inventory
// (a batch that cancels out, a negative one, the net of a period, the
// manual cost's value, every product), the batches about to expire, the
// inventory by variant up to the end of a day, and the valued inventory
// (the average cost, the calculation date, the last entry's period, the
// warehouse group). Restricted products are never listed to a user without
// the right; an option text the filter parser rejects stops the run.
#include "informesStockDatabase.h"

#include "stock/ui/qzPR341.h"
#include "stock/ui/qzPR351.h"
#include "stock/ui/qzPR354.h"
#include "stock/ui/qzPR355.h"
#include "stock/ui/qzPR358.h"
#include "stock/ui/qzPR374.h"
#include "stock/ui/qzPR586.h"
#include "stock/ui/qzPR360.h"
#include "stock/ui/qzPR362.h"
#include "stock/ui/qzPR373.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace stock;

namespace {

std::string J(const QStringList& l) { return l.join(QStringLiteral("\n")).toStdString(); }

class InformesStock : public InformesStockTest {};

TEST_F(InformesStock, TheJournalRunsOneBalanceAcrossProductsAndNetsEachProduct)
{
    Producto(QStringLiteral("P1"));
    Producto(QStringLiteral("P2"));
    Producto(QStringLiteral("P3"), 1);
    Movimientos({{"P1", "A1", D(2026, 1, 1), 0, "10", "100"},
                 {"P1", "A1", D(2026, 1, 2), 1, "4", "40"},
                 {"P2", "A1", D(2026, 1, 3), 0, "5", "20.5"},
                 {"P3", "A1", D(2026, 1, 4), 0, "7", "70"}});
    // A user without the restricted areas' right.
    Session().UserRestrictedAreaAccess = false;
    auto* w = Ventana<TqzPR341>(QStringLiteral("TqzPR341"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Diario de Movimientos"));
    const QStringList cols{"Movimientos_Producto", "_UnidadesEntradas", "_UnidadesSalidas", "_UnidadesAcumuladas",
                           "_ImporteEntradas", "_ImporteSalidas", "_ImporteAcumulado"};
    EXPECT_EQ(Ver(w, w->report, cols),
              (QStringList{"D|P1|10||10|100||100", "D|P1||4|6||40|60", "D|P2|5||11|20.5||80.5", "T||||11|||80.5"}))
        << J(asked);
    // Grouped by product: each summary shows the product's net, the detail
    // balance keeps running.
    w->report->GroupBy.Add(QStringLiteral("Movimientos"), QStringLiteral("Producto"));
    const QStringList agrupado = Ver(w, w->report, cols);
    EXPECT_TRUE(agrupado.contains(QStringLiteral("D|P2|5||11|20.5||80.5"))) << J(agrupado);
    QStringList totales;
    for (const QString& l : agrupado)
        if (l.startsWith(u'T')) totales << l.section(u'|', 4, 4) + u'/' + l.section(u'|', 7, 7);
    EXPECT_EQ(totales.mid(0, 2), (QStringList{"6/60", "5/20.5"})) << J(agrupado);
    for (const QString& l : agrupado) EXPECT_FALSE(l.contains(QStringLiteral("P3"))) << J(agrupado);
    FreeModule(w);
}

TEST_F(InformesStock, TheBatchInventoryListsItsBatchesByTheOptions)
{
    Producto(QStringLiteral("P1"));
    Producto(QStringLiteral("P9"));
    const QDate cad(2027, 1, 31);
    Movimientos({{"P1", "A1", D(2024, 5, 1), 0, "10", "0", 0, "L1", cad},
                 {"P1", "A1", D(2024, 6, 1), 1, "10", "0", 0, "L1", cad},
                 {"P1", "A1", D(2024, 5, 1), 0, "5", "0", 0, "L2", cad},
                 {"P1", "A2", D(2024, 7, 1), 1, "8", "0", 0, "L2", cad},
                 {"P1", "A1", D(2024, 8, 1), 0, "7", "0", 0, "L3", cad},
                 {"P1", "A1", D(2025, 2, 1), 0, "2", "0", 0, "L3", cad}});
    Exec(QStringLiteral("INSERT INTO ProductosLotesCostesManuales (Empresa, Producto, Lote, FechaCaducidad, Coste, FechaCreado, "
                        "FechaModificado) VALUES (1, 'P1', 'L3', %1, 2.5, %1, %1)")
             .arg(conn->Dialect().DateTimeLiteral(QDateTime(cad, QTime(0, 0)))));
    auto* w = Ventana<TqzPR360>(QStringLiteral("TqzPR360"));
    ASSERT_NE(w, nullptr);
    const QStringList cols{"Productos_Codigo", "Inventario_NumeroSerie", "Inventario_Stock", "ValorStock"};
    const struct {
        const char* Caso;
        const char* Periodo;
        const char* Almacen;
        bool SoloConMov, MostrarSinStock;
        QStringList Lineas;
    } casos[] = {
        {"all batches, those at 0 and below too", "", "", true, true, {"D|P1|L1|0|", "D|P1|L2|-3|", "D|P1|L3|9|22.5"}},
        {"only positive stock", "", "", true, false, {"D|P1|L3|9|22.5"}},
        {"the net of 2024", "01/01/2024..31/12/2024", "", true, true, {"D|P1|L1|0|", "D|P1|L2|-3|", "D|P1|L3|7|17.5"}},
        {"warehouse A2", "", "A2", true, true, {"D|P1|L2|-8|"}},
        // A product that never moved: no batch, its stock printed blank (0).
        {"every product", "", "", false, true, {"D|P1|L1|0|", "D|P1|L2|-3|", "D|P1|L3|9|22.5", "D|P9||0|"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Opcion(w, "PeriodoActual", QString::fromLatin1(c.Periodo));
        Opcion(w, "Almacen", QString::fromLatin1(c.Almacen));
        Opcion(w, "SoloConMov", c.SoloConMov);
        Opcion(w, "MostrarSinStock", c.MostrarSinStock);
        QStringList lineas = Ver(w, w->report, cols);
        lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
        lineas.sort();
        EXPECT_EQ(lineas, c.Lineas) << J(asked);
    }
    // A warehouse text the parser rejects stops the run with its message.
    Opcion(w, "Almacen", QStringLiteral("A1..A2..A3"));
    Opcion(w, "SoloConMov", true);
    Ver(w, w->report, cols);
    ASSERT_FALSE(asked.isEmpty());
    FreeModule(w);
}

TEST_F(InformesStock, TheBatchesAboutToExpire)
{
    Producto(QStringLiteral("P1"));
    // Today is 10 March 2026.
    const struct {
        const char* Lote;
        QDate Caducidad;
        const char* Unidades;
    } lotes[] = {{"EN30", QDate(2026, 4, 9), "3"},  {"CADUCADO", QDate(2026, 2, 10), "2"}, {"EN31", QDate(2026, 4, 10), "4"},
                 {"SINFECHA", QDate(), "5"},       {"CERO", QDate(2026, 3, 20), "0"}};
    for (const auto& l : lotes) Movimientos({{"P1", "A1", D(2026, 1, 5), 0, l.Unidades, "0", 0, l.Lote, l.Caducidad}});
    auto* w = Ventana<TqzPR362>(QStringLiteral("TqzPR362"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Inventario por Lotes (Próximos a Caducar)"));
    QStringList lineas = Ver(w, w->report, {"Inventario_NumeroSerie", "Inventario_Stock"});
    lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
    EXPECT_EQ(lineas, (QStringList{"D|CADUCADO|2", "D|EN30|3"})) << J(asked);
    Opcion(w, "DiasParaCaducar", 0);
    Ver(w, w->report, {"Inventario_NumeroSerie"});
    EXPECT_EQ(asked.value(0), QStringLiteral("Dias que faltan para Caducar: Valor Incorrecto"));
    FreeModule(w);
}

TEST_F(InformesStock, TheVariantInventoryCountsUpToTheEndOfTheDay)
{
    Producto(QStringLiteral("P1"));
    Movimientos({{"P1", "A1", D(2026, 3, 31, 23), 0, "4", "0", 0, nullptr, {}, "ROJO"},
                 {"P1", "A1", D(2026, 4, 1), 0, "6", "0", 0, nullptr, {}, "ROJO"},
                 {"P1", "A2", D(2026, 3, 1), 0, "2", "0", 0, nullptr, {}, "AZUL"},
                 {"P1", "A1", D(2026, 3, 2), 0, "1", "0", 0, nullptr, {}, "VERDE"},
                 {"P1", "A1", D(2026, 3, 3), 1, "1", "0", 0, nullptr, {}, "VERDE"}});
    auto* w = Ventana<TqzPR373>(QStringLiteral("TqzPR373"));
    ASSERT_NE(w, nullptr);
    const struct {
        const char* Caso;
        QDateTime Fecha;
        const char* Almacen;
        QStringList Lineas;
    } casos[] = {{"every movement", {}, "", {"D|AZUL|2", "D|ROJO|10"}},
                 {"up to 31 March", D(2026, 3, 31), "", {"D|AZUL|2", "D|ROJO|4"}},
                 {"the group G1", {}, "Grupo: G1", {"D|ROJO|10"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Opcion(w, "PeriodoActual", c.Fecha.isValid() ? Variant(c.Fecha) : Variant());
        Opcion(w, "Almacen", QString::fromLatin1(c.Almacen));
        QStringList lineas = Ver(w, w->report, {"Inventario_Atributo1", "Inventario_Stock"});
        lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
        lineas.sort();
        EXPECT_EQ(lineas, c.Lineas) << J(asked);
    }
    FreeModule(w);
}

TEST_F(InformesStock, TheValuedInventory)
{
    Producto(QStringLiteral("P1"));
    Producto(QStringLiteral("P2"));
    Producto(QStringLiteral("P3"));
    // P1: 10 at 2 and 10 at 4 (average 3), 5 out: 15 worth 45; on 1
    // January only the first 10 at 2. P2: half a unit. P3: an entry in A2
    // on 1 January 2026 and a regularisation in A1 later, which is no entry
    // for the last-entry date.
    Movimientos({{"P1", "A1", D(2026, 1, 1), 0, "10", "20", 4, nullptr, {}, nullptr, nullptr, "2"},
                 {"P1", "A3", D(2026, 1, 2), 0, "10", "40", 4, nullptr, {}, nullptr, nullptr, "4"},
                 {"P1", "A1", D(2026, 1, 3), 1, "5", "0", 5},
                 {"P2", "A1", D(2026, 1, 3), 0, "0.5", "0", 4, nullptr, {}, nullptr, nullptr, "1"},
                 {"P3", "A2", D(2026, 1, 1), 0, "3", "3", 4, nullptr, {}, nullptr, nullptr, "1"},
                 {"P3", "A1", D(2026, 2, 1), 0, "1", "1", 1, nullptr, {}, nullptr, nullptr, "1"}});
    auto* w = Ventana<TqzPR351>(QStringLiteral("TqzPR351"));
    ASSERT_NE(w, nullptr);
    const QStringList cols{"Productos_Codigo", "_Stock", "_PrecioStock", "_ValorStock"};
    const struct {
        const char* Caso;
        QDateTime Fecha;
        const char* Almacen;
        bool SinStock;
        const char* UltEntrada;
        QStringList Lineas;
    } casos[] = {
        {"all", {}, "", false, "", {"D|P1|15|3|45", "D|P3|4|1|4"}},
        {"with the products without stock", {}, "", true, "", {"D|P1|15|3|45", "D|P2|0.5|1|0.5", "D|P3|4|1|4"}},
        {"up to 1 January", D(2026, 1, 1), "", false, "", {"D|P1|10|2|20", "D|P3|3|1|3"}},
        {"last entry up to 1 January", {}, "", false, "..01/01/2026", {"D|P3|4|1|4"}},
        {"the group G1 (A1 and A3)", {}, "Grupo: G1", false, "", {"D|P1|15|3|45", "D|P3|1|1|1"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Opcion(w, "PeriodoActual", c.Fecha.isValid() ? Variant(c.Fecha) : Variant());
        Opcion(w, "Almacen", QString::fromLatin1(c.Almacen));
        Opcion(w, "MostrarSinStock", c.SinStock);
        Opcion(w, "FechaUltEntrada", QString::fromLatin1(c.UltEntrada));
        QStringList lineas = Ver(w, w->report, cols);
        lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
        EXPECT_EQ(lineas, c.Lineas) << J(asked);
    }
    // A single date is no period.
    Opcion(w, "FechaUltEntrada", QStringLiteral("01-01-2006"));
    Ver(w, w->report, cols);
    EXPECT_EQ(asked.value(0), QStringLiteral("En la opción Últ. Entrada este entre debe indicar un periodo.\n\nPor ejemplo si solo "
                                             "queremos calcular los productos cuya última entrada sea igual o inferior al "
                                             "01-01-2006 deberemos escribir \"..01-01-2006\""));
    FreeModule(w);
}

TEST_F(InformesStock, TheBatchInventoryCostsEachBatchByItsEntries)
{
    Producto(QStringLiteral("P1"));
    const QDate cad(2027, 6, 30);
    // L1: 10 at 2 into A1 (February), 30 at 4 into A3 (from production,
    // March), 5 out: 35 at (20 + 120) / 40 = 3.5, worth 122.5. L2 cancels
    // out. L3: an entry of 2024 and an exit of this year. Production
    // entries of 2024 without a batch, and of L4 without an expiry date:
    // the entries and production are joined on the batch and its expiry
    // date, so those lines have no cost and no production date.
    Movimientos({{"P1", "A1", D(2026, 2, 1), 0, "10", "0", 4, "L1", cad, nullptr, nullptr, "2"},
                 {"P1", "A2", D(2024, 6, 1), 0, "4", "0", 3, nullptr, {}, nullptr, nullptr, "6"},
                 {"P1", "A2", D(2024, 7, 1), 0, "7", "0", 3, "L4", {}, nullptr, nullptr, "5"},
                 {"P1", "A3", D(2026, 3, 1), 0, "30", "0", 3, "L1", cad, nullptr, nullptr, "4"},
                 {"P1", "A1", D(2026, 3, 2), 1, "5", "0", 5, "L1", cad},
                 {"P1", "A1", D(2026, 2, 1), 0, "3", "0", 4, "L2", cad, nullptr, nullptr, "1"},
                 {"P1", "A1", D(2026, 2, 2), 1, "3", "0", 5, "L2", cad},
                 {"P1", "A2", D(2024, 5, 1), 0, "8", "0", 4, "L3", cad, nullptr, nullptr, "5"},
                 {"P1", "A2", D(2026, 2, 5), 1, "2", "0", 5, "L3", cad}});
    auto* w = Ventana<TqzPR355>(QStringLiteral("TqzPR355"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Inventario por Lotes"));
    const QStringList cols{"Inventario_NumeroSerie", "Inventario_Stock", "Coste", "_ValorStock", "Produccion_FechaProduccion"};
    const struct {
        const char* Caso;
        const char* Periodo;
        const char* Almacen;
        QStringList Lineas;
    } casos[] = {
        {"every warehouse", "", "", {"D|L1|35|3.5|122.5|2026-03-01", "D|L3|6|5|30|", "D|L4|7||0|", "D||4||0|"}},
        // The period's net; L3 had no entry in it: no cost, no value.
        {"this year", "01/01/2026..31/12/2026", "", {"D|L1|35|3.5|122.5|2026-03-01", "D|L3|-2||0|"}},
        {"the group G1 (A1 and A3)", "", "Grupo: G1", {"D|L1|35|3.5|122.5|2026-03-01"}},
        {"warehouse A1", "", "A1", {"D|L1|5|2|10|2026-03-01"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Opcion(w, "PeriodoActual", QString::fromLatin1(c.Periodo));
        Opcion(w, "Almacen", QString::fromLatin1(c.Almacen));
        QStringList lineas = Ver(w, w->report, cols);
        lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
        lineas.sort();
        EXPECT_EQ(lineas, c.Lineas) << J(asked);
    }
    FreeModule(w);

    // Per warehouse: one line per warehouse of each batch, costed there.
    auto* a = Ventana<TqzPR355A>(QStringLiteral("TqzPR355A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Title(), QStringLiteral("Inventario por Lotes y Almacenes"));
    QStringList lineas = Ver(a, a->report, {"Inventario_Almacen", "Inventario_NumeroSerie", "Inventario_Stock", "Coste"});
    lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
    lineas.sort();
    EXPECT_EQ(lineas, (QStringList{"D|A1|L1|5|2", "D|A2|L3|6|5", "D|A2|L4|7|", "D|A2||4|", "D|A3|L1|30|4"})) << J(asked);
    FreeModule(a);
}

TEST_F(InformesStock, TheProductsWithoutMovementSinceADate)
{
    for (const char* p : {"P1", "P2", "P3"}) Producto(QString::fromLatin1(p));
    // P1 last sold on 10 January (7 left), P2 on 1 March (8 left), P3 on
    // 5 January (3 below 0).
    Movimientos({{"P1", "A1", D(2026, 1, 1), 0, "10", "0", 4},
                 {"P1", "A1", D(2026, 1, 10), 1, "3", "0", 5},
                 {"P2", "A1", D(2026, 1, 1), 0, "10", "0", 4},
                 {"P2", "A1", D(2026, 3, 1), 1, "2", "0", 5},
                 {"P3", "A1", D(2026, 1, 1), 0, "1", "0", 4},
                 {"P3", "A1", D(2026, 1, 5), 1, "4", "0", 5}});
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen) SELECT 1, Codigo, 'A1' FROM Productos WHERE Empresa = 1 "
                        "AND NOT EXISTS (SELECT 1 FROM ProductosStocks s WHERE s.Empresa = 1 AND s.Producto = Codigo AND s.Almacen = 'A1')"));
    const struct {
        const char* Caso;
        int Buscar;
        int Stock;
        QStringList Lineas;
    } casos[] = {{"no sale since 1 February, positive stock", 1, 0, {"D|P1|A1|7"}},
                 {"no sale since 1 February, negative stock", 1, 1, {"D|P3|A1|-3"}},
                 {"no movement since 1 February, positive stock", 0, 0, {"D|P1|A1|7"}},
                 {"no purchase since 1 February, positive stock", 2, 0, {"D|P1|A1|7", "D|P2|A1|8"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        auto* o = dynamic_cast<TqzPR357*>(CreateModule(QStringLiteral("TqzPR357")));
        ASSERT_NE(o, nullptr);
        o->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(o->Title(), QStringLiteral("Productos sin Movimientos"));
        EXPECT_EQ(o->btnStart->text(), QStringLiteral("Seguir >"));
        o->OptionSheet->NodeByName(QStringLiteral("Buscar"))->SetValue(Variant(c.Buscar));
        o->OptionSheet->NodeByName(QStringLiteral("DesdeFecha"))->SetValue(Variant(D(2026, 2, 1)));
        o->OptionSheet->NodeByName(QStringLiteral("Stock"))->SetValue(Variant(c.Stock));
        o->Execute();
        QApplication::processEvents();
        TqzPR354* w = nullptr;
        for (QWidget* top : QApplication::allWidgets())
            if (auto* x = dynamic_cast<TqzPR354*>(top); x && x->isVisible()) w = x;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QStringLiteral("Productos sin Movimiento"));
        QStringList lineas = Ver(w, w->report, {"Productos_Codigo", "ProductosStocks_Almacen", "STOCKS_STOCK"});
        lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
        EXPECT_EQ(lineas, c.Lineas) << J(asked);
        FreeModule(w);
        QApplication::processEvents();
    }
}

TEST_F(InformesStock, TheStockOutsOfAPeriod)
{
    for (const char* p : {"P1", "P2", "P3"}) Producto(QString::fromLatin1(p));
    // P1 in A1 reaches 0 once before February and twice in it; P2 never;
    // P3 does, but has no row of kept stocks.
    Movimientos({{"P1", "A1", D(2026, 1, 5), 0, "5"},  {"P1", "A1", D(2026, 1, 10), 1, "5"}, {"P1", "A1", D(2026, 2, 1), 0, "3"},
                 {"P1", "A1", D(2026, 2, 5), 1, "3"},  {"P1", "A1", D(2026, 2, 10), 0, "2"}, {"P1", "A1", D(2026, 2, 15), 1, "2"},
                 {"P1", "A1", D(2026, 2, 20), 0, "4"}, {"P2", "A1", D(2026, 2, 1), 0, "5"},  {"P2", "A1", D(2026, 2, 2), 1, "1"},
                 {"P3", "A1", D(2026, 2, 1), 0, "1"},  {"P3", "A1", D(2026, 2, 2), 1, "1"}});
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen) SELECT 1, Codigo, 'A1' FROM Productos WHERE Empresa = 1 "
                        "AND Codigo <> 'P3' AND NOT EXISTS (SELECT 1 FROM ProductosStocks s WHERE s.Empresa = 1 AND s.Producto = Codigo "
                        "AND s.Almacen = 'A1')"));
    Exec(QStringLiteral("DELETE FROM ProductosStocks WHERE Empresa = 1 AND Producto = 'P3'"));
    auto* w = Ventana<TqzPR358>(QStringLiteral("TqzPR358"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Informe de Roturas de Stock"));
    Opcion(w, "PeriodoCalculo", QStringLiteral("01/02/2026..28/02/2026"));
    QStringList lineas = Ver(w, w->report, {"Productos_Codigo", "ProductosStocks_Almacen", "_RoturaStock", "STOCKS_STOCK"});
    lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
    EXPECT_EQ(lineas, QStringList{"D|P1|A1|2|4"}) << J(asked);
    FreeModule(w);
}

TEST_F(InformesStock, ThePhysicalInventoryListsEveryProductInEveryWarehouse)
{
    Producto(QStringLiteral("P1"));
    Producto(QStringLiteral("P2"));
    // P1 in A1: 4 on the evening of 31 March, 5 more on 1 April; minimum 10:
    // short of 10 − 4 = 6 on 31 March, 10 − 9 = 1 today (nothing to receive
    // or serve: this program has no order area registered).
    Movimientos({{"P1", "A1", D(2026, 3, 31, 22), 0, "4"}, {"P1", "A1", D(2026, 4, 1), 0, "5"}});
    Exec(QStringLiteral("DELETE FROM ProductosStocks WHERE Empresa = 1 AND Producto = 'P1' AND Almacen = 'A1'"));
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, StockMinimo) VALUES (1, 'P1', 'A1', 10)"));
    auto* w = Ventana<TqzPR374>(QStringLiteral("TqzPR374"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Inventario Físico"));
    const QStringList cols{"Productos_Codigo", "Almacenes_Codigo", "StockCalculado", "PDTE_Recibir", "Faltas_Stock"};
    // No warehouse: refused.
    Ver(w, w->report, cols);
    EXPECT_EQ(asked.value(0), QStringLiteral("Debe Indicar un Almacén"));
    const struct {
        const char* Caso;
        QDateTime Fecha;
        const char* Almacen;
        QStringList Lineas;
    } casos[] = {
        {"up to 31 March", D(2026, 3, 31), "A1|A2", {"D|P1|A1|4|0|6", "D|P1|A2|0|0|0", "D|P2|A1|0|0|0", "D|P2|A2|0|0|0"}},
        {"every movement, the group G1", {}, "Grupo: G1", {"D|P1|A1|9|0|1", "D|P1|A3|0|0|0", "D|P2|A1|0|0|0", "D|P2|A3|0|0|0"}},
        // The option's codes match whatever their letter case, as a filter
        // on the code does; a code of no warehouse lists nothing.
        {"the codes in lower case", D(2026, 3, 31), "a2|a1", {"D|P1|A1|4|0|6", "D|P1|A2|0|0|0", "D|P2|A1|0|0|0", "D|P2|A2|0|0|0"}},
        {"no such warehouse", {}, "ZZ", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Opcion(w, "PeriodoActual", c.Fecha.isValid() ? Variant(c.Fecha) : Variant());
        Opcion(w, "Almacen", QString::fromLatin1(c.Almacen));
        QStringList lineas = Ver(w, w->report, cols);
        lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
        EXPECT_EQ(lineas, c.Lineas) << J(asked);
    }
    FreeModule(w);
}

TEST_F(InformesStock, TheMovementsOfAPeriodAndTheSameAYearEarlier)
{
    Producto(QStringLiteral("P1"));
    Producto(QStringLiteral("P2"));
    // P1 in A1: 5 in and 2 out in February 2026, 7 in in February 2025; P2
    // moved only in 2024.
    Movimientos({{"P1", "A1", D(2026, 2, 1), 0, "5"},
                 {"P1", "A1", D(2026, 2, 2), 1, "2"},
                 {"P1", "A1", D(2025, 2, 1), 0, "7"},
                 {"P2", "A1", D(2024, 2, 1), 0, "3"}});
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen) SELECT 1, Codigo, 'A1' FROM Productos WHERE Empresa = 1 "
                        "AND NOT EXISTS (SELECT 1 FROM ProductosStocks s WHERE s.Empresa = 1 AND s.Producto = Codigo AND s.Almacen = 'A1')"));
    auto* w = Ventana<TqzPR586>(QStringLiteral("TqzPR586"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Movimientos Periodo"));
    const QStringList cols{"Productos_Codigo",       "ProductosStocks_Almacen",    "STOCKS_STOCK",
                           "UND_PERIODO_EntradasPeriodo", "UND_PERIODO_SalidasPeriodo", "UND_PERIODO_COMPARATIVO_EntradasPeriodoComparativo"};
    // An empty period asks for the last quarter: No shows nothing.
    answers = {mrNo};
    EXPECT_EQ(Ver(w, w->report, cols), QStringList{});
    EXPECT_EQ(asked.value(0), QStringLiteral("Debe Indicar un Periodo\r\n¿Desea poner el trimestre pasado?"));
    // Yes: the last quarter of 2025, compared with that of 2024 (nothing moved).
    answers = {mrYes};
    QStringList lineas = Ver(w, w->report, cols);
    EXPECT_EQ(w->report->Options.FindByName(QStringLiteral("PeriodoComparativo"))->GetAsString(), QStringLiteral("01/10/2024..31/12/2024"));
    lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
    EXPECT_EQ(lineas, QStringList{}) << J(asked);
    // The first quarter of 2026: its comparison, the same of 2025.
    EXPECT_EQ(TqrMovimientosPeriodo::PeriodoAnterior(QStringLiteral("01/01/2026..31/03/2026")), QStringLiteral("01/01/2025..31/03/2025"));
    EXPECT_EQ(TqrMovimientosPeriodo::PeriodoAnterior(QStringLiteral("01/03/2024..29/02/2028")), QStringLiteral("01/03/2023..28/02/2027"));
    Opcion(w, "Periodo", QStringLiteral("01/01/2026..31/03/2026"));
    Opcion(w, "PeriodoComparativo", QStringLiteral("01/01/2025..31/03/2025"));
    lineas = Ver(w, w->report, cols);
    lineas.removeIf([](const QString& l) { return l.startsWith(u'T'); });
    EXPECT_EQ(lineas, QStringList{"D|P1|A1|10|5|2|7"}) << J(asked);
    // A period that ends before it starts.
    Opcion(w, "Periodo", QStringLiteral("31/03/2026..01/01/2026"));
    Ver(w, w->report, cols);
    EXPECT_EQ(asked.value(0), QStringLiteral("\"Periodo: Incorrecto\""));
    FreeModule(w);
}

} // namespace
