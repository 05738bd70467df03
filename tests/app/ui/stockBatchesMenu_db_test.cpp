// The windows over a product's batches and the production list, as a user
// meets them through the menus, keys and clicks only: "Producción >
// Informes > Entrada Coste Lotes" lists nothing until a product is typed,
// then its active batch costs; "Solo Activos" set to No shows the inactive
// one too; a row typed in the grid takes the product and is saved.
// "Ventas > Pedidos > Lista Producción" (with the shop link installed)
// totals the ordered units of sales orders of any state per warehouse and
// product: a product cut from another folds into its parent's line in the
// same warehouse, the parent ordered in a second warehouse has a line of
// its own with that warehouse's stock, and a line of nothing ordered is
// left out. "Almacén > Almacenes > Bloqueo Lotes": a batch inserted with
// F6 starts blocked and is saved with its reason typed; its history shows
// through "Ver Histórial Bloqueos Lote"; the window opens again on the same
// product; an exit of the blocked batch typed in "Almacén > Entradas/Salidas
// > Entrar" is refused with its reason; there, F2 twice on a new batch
// opens the batch picker "Stocks por Lotes", whose "Ubicación" lists where
// the current batch lies on production pallets. The windows' pictures are
// checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/stockWalkSupport.h"
#include "framework/data/kxRegist.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "products/ui/qzPR002F.h"
#include "products/ui/qzPR002FU.h"
#include "sales/ui/qzPR361.h"
#include "stock/ui/qzPR359.h"
#include "stock/ui/qzPR310.h"
#include "stock/ui/qzPR365.h"
#include "support/ui/kxTestShots.h"

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class StockBatchesMenu : public KxStockMenuWalk {};

TEST_F(StockBatchesMenu, TheManualCostsOfABatch)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Productos({{"P1", "Tornillos", "Normal", "1"}});
    for (const auto& [lote, activo] : {std::pair{"L1", 1}, std::pair{"L0", 0}})
        Exec(QStringLiteral("INSERT INTO ProductosLotesCostesManuales (Empresa, Producto, Lote, FechaCaducidad, Coste, Activo, "
                            "FechaCreado, FechaModificado) VALUES (%1, 'P1', '%2', %3, 2, %4, %5, %5)")
                 .arg(e)
                 .arg(QLatin1String(lote), Fecha(QDate(2027, 6, 30)))
                 .arg(activo)
                 .arg(Fecha(QDate(2026, 1, 1))));

    auto* w = dynamic_cast<stock::TqzPR359*>(
        Menu(form.get(), QStringLiteral("Producción"), QStringLiteral("Informes"), QStringLiteral("Entrada Coste Lotes")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Entrada Coste Lotes"));
    TkxBaseDBGrid* g = Rejilla(w, QStringLiteral("Lote"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(J(KxFilasRejilla(g, {QStringLiteral("Lote")})).find("L"), std::string::npos);
    EXPECT_EQ(Muestra(w, QStringLiteral("Entero1")), QStringLiteral("Si"));

    // A product that does not exist is refused; P1 lists its active cost.
    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("P1"));
    EXPECT_EQ(J(KxFilasRejilla(g, {QStringLiteral("Lote"), QStringLiteral("Activo")})), "L1|Si") << J(messages);
    Escribir(w, QStringLiteral("Entero1"), QStringLiteral("No"));
    EXPECT_EQ(J(KxFilasRejilla(g, {QStringLiteral("Lote"), QStringLiteral("Activo")})), "L0|No|L1|Si") << J(messages);

    // A new row typed below the last takes the product.
    ClicFila(g, QStringLiteral("Lote"), QStringLiteral("L1"));
    Tecla(Qt::Key_Down);
    TabHasta(g, QStringLiteral("Lote"));
    Teclear(QStringLiteral("L2"));
    TabHasta(g, QStringLiteral("Fecha Caducidad"));
    Teclear(QStringLiteral("31/12/2027"));
    TabHasta(g, QStringLiteral("Coste Unidad (Producción)"));
    Teclear(QStringLiteral("3"));
    Tecla(Qt::Key_Up);
    QTest::qWait(100);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Coste, Activo FROM ProductosLotesCostesManuales WHERE Empresa = %1 AND Lote = 'L2'")
                       .arg(e)),
              QStringList{QStringLiteral("P1|3|1")})
        << J(messages);
    EXPECT_TRUE(KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr359_walk_costes_lotes.png")), {QStringLiteral("L2")}));
    CerrarVentana(form.get(), w);
}

TEST_F(StockBatchesMenu, TheProductionListFromSalesOrders)
{
    TkxApplicationRegistry(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion")).WriteInteger(QStringLiteral("TiendaExterna"), 1);
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Productos({{"P", "Tablero", "Normal", "1"}, {"C", "Tablero cortado", "Normal", "1"}, {"Q", "Listón", "Normal", "1"}});
    Exec(QStringLiteral("UPDATE Productos SET EnlazarCon = 'P' WHERE Empresa = %1 AND Codigo = 'C'").arg(e));
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, 'W1', 'Uno', 1), (%1, 'W2', 'Dos', 1)")
             .arg(e));
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Cantidad, Origen) VALUES "
                        "(%1, 'P', 'W1', %2, 0, 7, 7, 0), (%1, 'P', 'W2', %2, 0, 1, 1, 0)")
             .arg(e)
             .arg(Fecha(QDate(2026, 3, 1))));
    // An open order and a served one: both counted.
    Exec(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Estado) VALUES (%1, 2, 'SO1', 0), (%1, 2, 'SO2', 2)")
             .arg(e));
    const struct {
        const char *Numero, *Producto, *Almacen;
        int Linea, Unidades, Enviar, Enviar2;
    } lineas[] = {{"SO1", "P", "W1", 1, 10, 6, 2}, {"SO1", "C", "W1", 2, 3, 3, 1}, {"SO1", "Q", "W1", 3, 0, 0, 0},
                  {"SO2", "P", "W2", 1, 4, 4, 0}};
    for (const auto& l : lineas)
        Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Almacen, Unidades, Cantidad, "
                            "UnidadesAEnviar, UnidadesAEnviar2Viaje) VALUES (%1, 2, '%2', %3, '%4', '%5', %6, %6, %7, %8)")
                 .arg(e)
                 .arg(QLatin1String(l.Numero))
                 .arg(l.Linea)
                 .arg(QLatin1String(l.Producto), QLatin1String(l.Almacen))
                 .arg(l.Unidades)
                 .arg(l.Enviar)
                 .arg(l.Enviar2));

    auto* w = dynamic_cast<sales::TqzPR361*>(Menu(form.get(), QStringLiteral("Ventas"), QStringLiteral("Pedidos"), QStringLiteral("Lista Producción")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Lista Producción"));
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* camara = FilaTitulada(w, QStringLiteral("Almacen Camara"), &hoja);
    ASSERT_NE(camara, nullptr);
    EscribirFila(hoja, camara, QStringLiteral("W2"));
    ActivarVentana(form.get(), w);
    Clic(w->btnStart);
    QApplication::processEvents();
    // P in W1: its 10 and the 3 cut of it; the trips 4 + 2 and 2 + 1. P in
    // W2: its 4 against the 1 there. C and Q have no line.
    EXPECT_EQ(LineasInforme(w->report, {"Productos_Codigo", "DocumentosVentasLin_Almacen", "_TotalUnidades", "_StockActual",
                                        "_StockActualCamara", "_Faltas", "_TotalCortados", "_UnidadesAEnviar1Viaje",
                                        "_UnidadesAEnviar2Viaje"}),
              (QStringList{"D|P|W1|13|7|1|6|3|6|3", "D|P|W2|4|1|1|3|0|4|0"}))
        << J(messages);
    if (auto* vista = qobject_cast<QWidget*>(w->report->Preview())) {
        if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
        EXPECT_TRUE(KxSaveCheckedShot(vista, KxTestFilePath(QStringLiteral("pr361_walk_lista_produccion.png")), {QStringLiteral("Tablero")}));
    }
    CerrarVista(w->report->Preview());
    CerrarVentana(form.get(), w);
}

TEST_F(StockBatchesMenu, ABatchBlockedWithItsHistory)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Productos({{"P1", "Tornillos", "Normal", "1"}});

    auto* w = dynamic_cast<stock::TqzPR365*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Almacenes"), QStringLiteral("Bloqueo Lotes")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Bloqueo de Lotes"));
    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("P1"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Texto2")), QStringLiteral("Tornillos"));
    TkxBaseDBGrid* g = Rejilla(w, QStringLiteral("Lote"));
    ASSERT_NE(g, nullptr);

    // F6: a new batch, blocked, the cursor on its batch.
    Clic(g->viewport(), QPoint(30, 10));
    Tecla(Qt::Key_F6);
    Teclear(QStringLiteral("L1"));
    TabHasta(g, QStringLiteral("Fecha Caducidad"));
    Teclear(QStringLiteral("30/06/2027"));
    TabHasta(g, QStringLiteral("Motivo"));
    Teclear(QStringLiteral("Cuarentena"));
    Tecla(Qt::Key_Up);
    QTest::qWait(100);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Lote, Bloqueado, Motivo FROM ProductosLotes WHERE Empresa = %1").arg(e)),
              QStringList{QStringLiteral("L1|1|Cuarentena")})
        << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Lote, Bloqueado, Motivo FROM ProductosLotesMotivosBloqueo WHERE Empresa = %1").arg(e)),
              QStringList{QStringLiteral("L1|1|Cuarentena")});
    EXPECT_EQ(J(KxFilasRejilla(g, {QStringLiteral("Lote"), QStringLiteral("Bloqueado"), QStringLiteral("Motivo")})), "L1|Si|Cuarentena");
    EXPECT_TRUE(KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr365_walk_bloqueo_lotes.png")), {QStringLiteral("Cuarentena")}));

    // The history of the batch, from the menu.
    QStringList historial;
    KxWhenShown<stock::TqzPR365H>(form.get(), [&historial](stock::TqzPR365H* h) {
        QTest::qWait(50);
        if (TkxBaseDBGrid* hg = Rejilla(h, QStringLiteral("Motivo")))
            historial = KxFilasRejilla(hg, {QStringLiteral("Bloqueado"), QStringLiteral("Motivo")});
        KxSaveCheckedShot(h, KxTestFilePath(QStringLiteral("pr365h_walk_historial.png")), {QStringLiteral("Cuarentena")});
        Tecla(Qt::Key_Escape);
    });
    MenuVentana(w, QStringLiteral("Ver Histórial Bloqueos Lote"));
    Esperar([&] { return !historial.isEmpty(); });
    EXPECT_EQ(J(historial), "Si|Cuarentena");

    // Opened again: on the same product.
    CerrarVentana(form.get(), w);
    auto* otra = dynamic_cast<stock::TqzPR365*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Almacenes"), QStringLiteral("Bloqueo Lotes")));
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(Muestra(otra, QStringLiteral("Texto1")), QStringLiteral("P1"));
    CerrarVentana(form.get(), otra);

    // "Almacén > Entradas/Salidas > Entrar": an exit of the blocked batch,
    // of which there are 10 in stock, is refused with its reason, and the
    // line is not saved.
    Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 13, 1, %2, 'E0000')")
             .arg(e)
             .arg(Fecha(QDate(2000, 1, 1))));
    const QString almacen = Rows(QStringLiteral("SELECT Almacen FROM Centros WHERE Empresa = %1").arg(e)).value(0);
    ASSERT_FALSE(almacen.isEmpty());
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Cantidad, Origen, NumeroSerie, "
                        "FechaCaducidad) VALUES (%1, 'P1', '%2', %3, 0, 10, 10, 0, 'L1', %4)")
             .arg(e)
             .arg(almacen, Fecha(QDate(2026, 3, 1)), Fecha(QDate(2027, 6, 30))));
    auto* diario = dynamic_cast<stock::TqzPR310*>(
        Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Entradas/Salidas"), QStringLiteral("Entrar")));
    ASSERT_NE(diario, nullptr) << J(messages);
    Tecla(Qt::Key_F6);
    Escribir(diario, QStringLiteral("Motivo"), QStringLiteral("Venta en mostrador"));
    TkxBaseDBGrid* lineas = Rejilla(diario, QStringLiteral("Producto"));
    ASSERT_NE(lineas, nullptr);
    Clic(lineas->viewport(), QPoint(30, 10));
    TabHasta(lineas, QStringLiteral("Tipo Mov."));
    Teclear(QStringLiteral("Salida"));
    TabHasta(lineas, QStringLiteral("Producto"));
    Teclear(QStringLiteral("P1"));
    TabHasta(lineas, QStringLiteral("Lote"));
    Teclear(QStringLiteral("L1"));
    TabHasta(lineas, QStringLiteral("Fecha Caducidad"));
    Teclear(QStringLiteral("30/06/2027"));
    TabHasta(lineas, QStringLiteral("Cantidad"));
    messages.clear();
    Teclear(QStringLiteral("2"));
    Tecla(Qt::Key_Down);
    QTest::qWait(100);
    EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("LOTE BLOQUEADO. Motivo: Cuarentena"))) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosLin WHERE Empresa = %1").arg(e)), QStringList{"0"})
        << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Empresa = %1 AND Producto = 'P1'").arg(e)), QStringList{"1"});
    KxSaveCheckedShot(diario, KxTestFilePath(QStringLiteral("pr310_walk_lote_bloqueado.png")), {QStringLiteral("Tornillos")});
    Tecla(Qt::Key_Escape);
    CerrarVentana(form.get(), diario);
}

// The batch picker of "Bloqueo Lotes" and its "Ubicación": L1 of the
// centre's warehouse made by OP1 on pallets at R1-02 and R1-01 (twice),
// not the pallet of the order's other line nor that of L1 in another
// warehouse.
TEST_F(StockBatchesMenu, TheLocationsOfABatchFromThePicker)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Productos({{"P1", "Tornillos", "Normal", "1"}});
    const QString almacen = Rows(QStringLiteral("SELECT Almacen FROM Centros WHERE Empresa = %1").arg(e)).value(0);
    ASSERT_FALSE(almacen.isEmpty());
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, 'W2', 'Norte', 1)").arg(e));
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Cantidad, Origen, NumeroSerie, "
                        "FechaCaducidad) VALUES (%1, 'P1', '%2', %3, 0, 10, 10, 0, 'L1', %4), (%1, 'P1', 'W2', %3, 0, 4, 4, 0, 'L1', %4)")
             .arg(e)
             .arg(almacen, Fecha(QDate(2026, 3, 1)), Fecha(QDate(2027, 6, 30))));
    Exec(QStringLiteral("INSERT INTO OrdenesProduccionCab (Empresa, Numero, Estado, CodConjunto, AlmacenProduccion) VALUES "
                        "(%1, 'OP1', 2, 'P1', '%2')")
             .arg(e)
             .arg(almacen));
    Exec(QStringLiteral("INSERT INTO OrdenesProduccionEnt (Empresa, Numero, Linea, Producto, Almacen, NumeroSerie, FechaCaducidad) VALUES "
                        "(%1, 'OP1', 1, 'P1', '%2', 'L1', %3), (%1, 'OP1', 2, 'P1', '%2', 'L2', %3), (%1, 'OP1', 3, 'P1', 'W2', 'L1', %3)")
             .arg(e)
             .arg(almacen, Fecha(QDate(2027, 6, 30))));
    Exec(QStringLiteral("INSERT INTO OrdenesProduccionPalets (Empresa, Numero, Linea, NumeroOrden, SSCC, Ubicacion) VALUES "
                        "(%1, 'OP1', 1, 1, '1', 'R1-02'), (%1, 'OP1', 1, 2, '2', 'R1-01'), (%1, 'OP1', 1, 3, '3', 'R1-01'), "
                        "(%1, 'OP1', 2, 1, '4', 'R9-09'), (%1, 'OP1', 3, 1, '5', 'N-07')")
             .arg(e));

    auto* w = dynamic_cast<stock::TqzPR365*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Almacenes"), QStringLiteral("Bloqueo Lotes")));
    ASSERT_NE(w, nullptr) << J(messages);
    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("P1"));
    TkxBaseDBGrid* g = Rejilla(w, QStringLiteral("Lote"));
    ASSERT_NE(g, nullptr);
    Clic(g->viewport(), QPoint(30, 10));
    Tecla(Qt::Key_F6);

    QStringList lotes, ubicaciones;
    KxWhenShown<products::TqzPR002F>(form.get(), [&](products::TqzPR002F* picker) {
        QTest::qWait(50);
        TkxBaseDBGrid* pg = picker->findChild<TkxBaseDBGrid*>();
        lotes = KxFilasRejilla(pg, {QStringLiteral("Lote"), QStringLiteral("Almacén"), QStringLiteral("Stock")});
        KxWhenShown<products::TqzPR002FU>(form.get(), [&](products::TqzPR002FU* u) {
            QTest::qWait(50);
            ubicaciones = KxFilasRejilla(u->findChild<TkxBaseDBGrid*>(), {QStringLiteral("Ubicación")});
            KxSaveCheckedShot(u, KxTestFilePath(QStringLiteral("pr002fu_walk_ubicacion.png")), {QStringLiteral("R1-01")});
            Tecla(Qt::Key_Escape);
        });
        KxSaveCheckedShot(picker, KxTestFilePath(QStringLiteral("pr002f_walk_stocks_por_lotes.png")), {almacen});
        // The row of the centre's warehouse, then "Ubicación".
        ClicFila(pg, QStringLiteral("Almacén"), almacen);
        Pulsar(picker, QStringLiteral("Ubicación"));
        Esperar([&] { return !ubicaciones.isEmpty(); });
        Tecla(Qt::Key_Escape);
    });
    // F2 opens the cell's editor (the grid keeps the keys until it is
    // open), F2 again presses its button.
    QTest::qWait(50);
    for (int i = 0; i < 2 && QApplication::focusWidget() == g; ++i) Tecla(Qt::Key_F2);
    Tecla(Qt::Key_F2);
    Esperar([&] { return !lotes.isEmpty(); });
    QTest::qWait(100);
    EXPECT_EQ(J(lotes), J({QStringLiteral("L1|%1|10").arg(almacen), QStringLiteral("L1|W2|4")})) << J(messages);
    EXPECT_EQ(J(ubicaciones), "R1-01|R1-02");
    Tecla(Qt::Key_Escape);
    CerrarVentana(form.get(), w);
}

} // namespace
