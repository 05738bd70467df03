// The stock reports as a user meets them, through the menus, keys and
// clicks only, on a new database whose first company the program made:
// "Almacén > Informes > Inventario Valorado" shows each product's stock,
// average cost and value worked out by hand from its movements (10 at 2
// and 10 at 4 in, 5 out: 15 worth 45 at 3; 4 at 2.5: 10), refuses a single
// date for "Últ. Entrada este entre" with an example, and prints to a PDF
// read back with pdftotext; "Diario" shows the movements with the running
// balance; "Inventario por Lotes (Coste Manual)" the batches;
// "Inventario por Almacen/Lotes" the batches per warehouse, and from the
// line of L2 (10 in W1) the tile "Realizar un Traspaso"  opens "Generar
// Traspaso" with the line's values: the destination typed, "Aceptar"
// writes the transfer of 10 of L2 from W1 to NORTE and opens it in
// "Traspasos"; a quantity of 0 is refused and writes nothing. "Sin
// Movimiento" asks its options and "Seguir >" lists the products not
// bought since a date with positive stock; "Informe Roturas Stock" the pairs that
// ran out in a period; "Inventario Físico" of W1 shows P2 (minimum 10,
// stock 4, 3 to receive on a purchase order, 2 to serve on a sales order)
// short of 5; "Movimientos Periodo" of January 2026 compares with January
// 2025, set as the period is typed; "Stock a Reponer" lists what is short
// of each minimum (15 of P1, and 3 of P2 once its purchase order of 3
// counts) and, started on the second line, "Crear Pedido Compra
// (Automático)" orders both lines, one purchase order for each supplier,
// after which a new run has nothing left to replenish. "Inventario Próx. a
// Caducar" lists the batch that expires within the days asked and
// "Inventario con Variantes" the stock of each variant. The reports'
// pictures are checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/stockWalkSupport.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/windows/kxDSheet.h"
#include "stock/ui/qzPR341.h"
#include "stock/ui/qzPR351.h"
#include "stock/ui/qzPR354.h"
#include "stock/ui/qzPR355.h"
#include "stock/ui/qzPR358.h"
#include "stock/pcGenerarTraspasoLote.h"
#include "stock/ui/qzPR355T.h"
#include "stock/ui/qzPR360.h"
#include "stock/ui/qzPR362.h"
#include "stock/ui/qzPR373.h"
#include "stock/ui/qzPR374.h"
#include "stock/ui/qzPR586.h"
#include "stock/ui/qzPR363.h"
#include "stock/ui/qzPR030.h"
#include "products/ui/qzDetalleStock.h"
#include "stock/ui/qzPR335.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/GridMenu.h"
#include "support/ui/kxTestShots.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSet>
#include <QTimer>

#include <memory>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class StockReportsMenu : public KxDatedMenuWalk {
protected:
    StockReportsMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    void Datos()
    {
        Productos({{"P1", "Tornillos", "Normal", "1"}, {"P2", "Tuercas", "Normal", "1"}});
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, 'W1', 'Uno', 1)").arg(e));
        const struct {
            const char* Producto;
            QDate Fecha;
            int Tipo;
            const char *Unidades, *Precio, *Importe, *Lote;
        } movs[] = {{"P1", QDate(2026, 1, 1), 0, "10", "2", "20", "L1"},
                    {"P1", QDate(2026, 1, 2), 0, "10", "4", "40", "L2"},
                    {"P1", QDate(2026, 1, 3), 1, "5", "0", "15", "L1"},
                    {"P2", QDate(2026, 1, 4), 0, "4", "2.5", "10", "L7"}};
        for (const auto& m : movs)
            Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Cantidad, PrecioNeto, "
                                "Importe, Origen, NumeroSerie, FechaCaducidad) VALUES (%1, '%2', 'W1', %3, %4, %5, %5, %6, %7, 4, "
                                "'%8', %9)")
                     .arg(e)
                     .arg(QLatin1String(m.Producto), Fecha(m.Fecha))
                     .arg(m.Tipo)
                     .arg(QLatin1String(m.Unidades), QLatin1String(m.Precio), QLatin1String(m.Importe), QLatin1String(m.Lote),
                          Fecha(QDate(2027, 6, 30))));
    }
    // "&Visualizar" clicked: the report on the screen.
    void Visualizar(TkxModuleLinesReport* w) { VisualizarInforme(form.get(), w); }
    // A row of the options sheet, typed.
    void Opcion(TkxModuleLinesReport* w, const char* caption, const QString& texto) { OpcionInforme(w, caption, texto); }
    // The report's preview maximised and its picture saved under `foto`
    // (showing `texto`), then the line `linea` of `lineas` clicked: where
    // the tile `tile` lies, on the tile board that is returned (none when
    // the line or the tile is missing).
    QWidget* LineaYTile(TkxQueryLineReport* report, const QStringList& lineas, const QString& linea, const QString& tile, QPoint& enTile,
                        const QString& foto, const QString& texto)
    {
        auto* preview = dynamic_cast<TkxModuleLReportPreview*>(report->Preview());
        if (!preview) return nullptr;
        if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
        QTest::qWait(50);
        EXPECT_TRUE(KxSaveCheckedShot(preview, KxTestFilePath(foto), {texto}));
        TLineReportGrid* grid = preview->Viewer()->Grid();
        const int fila = static_cast<int>(lineas.indexOf(linea));
        if (fila < 0) return nullptr;
        const QModelIndex celda = grid->model()->index(fila, 0);
        grid->scrollTo(celda);
        Clic(grid->viewport(), grid->visualRect(celda).center());
        auto* tablero = preview->findChild<TTileBoard*>(QStringLiteral("TileBoard"));
        if (!tablero) return nullptr;
        for (int i = 0; i < tablero->Tiles().Count(); ++i)
            if (tablero->Tiles().Items(i)->Caption == tile) {
                const int columnas = std::max(1, tablero->Grid()->ColCount);
                enTile = tablero->Grid()->CellRect(i % columnas, i / columnas).center();
                return tablero->Grid();
            }
        return nullptr;
    }
    // A double click on the cell of the column `columna` of the line
    // `linea` of `lineas` on the report's screen.
    void DobleClicCelda(TkxQueryLineReport* report, const QStringList& lineas, const QString& linea, const QString& columna)
    {
        auto* preview = dynamic_cast<TkxModuleLReportPreview*>(report->Preview());
        ASSERT_NE(preview, nullptr);
        TLineReportGrid* grid = preview->Viewer()->Grid();
        const int fila = static_cast<int>(lineas.indexOf(linea));
        ASSERT_GE(fila, 0) << linea.toStdString();
        int col = -1;
        const auto visibles = report->Engine()->VisibleColumns();
        for (int i = 0; i < static_cast<int>(visibles.size()); ++i)
            if (visibles[i]->Name.compare(columna, Qt::CaseInsensitive) == 0) col = i;
        ASSERT_GE(col, 0) << columna.toStdString();
        const QModelIndex celda = grid->model()->index(fila, col);
        grid->scrollTo(celda);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(celda).center());
        QApplication::processEvents();
    }
    // While it lives, every "Detalle Stock Producto" and "Extracto
    // Producto" that shows is noted in `vistos` ("PR002S|product|warehouse|
    // date filter", "PR030|caption") and closed with Escape, so that a
    // wrong window never waits for a user.
    std::unique_ptr<QTimer> Vigia(QStringList& vistos)
    {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(20);
        auto notados = std::make_shared<QSet<QWidget*>>();
        QObject::connect(timer.get(), &QTimer::timeout, [&vistos, notados] {
            for (QWidget* top : QApplication::allWidgets()) {
                if (!top->isVisible()) continue;
                auto* d = dynamic_cast<products::TqzPR002S*>(top);
                auto* x = dynamic_cast<stock::TqzPR030*>(top);
                if (!d && !x) continue;
                // A user answers the window once it has the keys.
                QWidget* foco = QApplication::focusWidget();
                if (!foco || foco->window() != top->window()) continue;
                if (!notados->contains(top)) {
                    notados->insert(top);
                    vistos << (d ? QStringList{QStringLiteral("PR002S"), d->Producto, d->Almacen, d->Fecha}.join(u'|')
                                 : QStringLiteral("PR030|") + x->windowTitle());
                }
                QTest::keyClick(top, Qt::Key_Escape);
                return;
            }
        });
        timer->start();
        return timer;
    }
    // "&Imprimir", "PDF", the file's name typed: the text of the PDF.
    QString Pdf(TkxModuleLinesReport* w, const QString& pdf) { return PdfInforme(form.get(), w, pdf); }
};

TEST_F(StockReportsMenu, TheValuedInventoryShowsRefusesAndPrints)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    auto* w = dynamic_cast<stock::TqzPR351*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Informes"), QStringLiteral("Inventario Valorado")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Inventario Valorado"));
    Visualizar(w);
    EXPECT_EQ(LineasInforme(w->report, {"Productos_Codigo", "_Stock", "_PrecioStock", "_ValorStock"}),
              (QStringList{"D|P1|15|3|45", "D|P2|4|2.5|10", "T||19||55"}))
        << J(messages);
    auto* vista = qobject_cast<QWidget*>(w->report->Preview());
    ASSERT_NE(vista, nullptr);
    if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
    EXPECT_TRUE(KxSaveCheckedShot(vista, KxTestFilePath(QStringLiteral("pr351_walk_inventario_valorado.png")), {QStringLiteral("Tornillos")}));
    CerrarVista(w->report->Preview());

    // "Fecha Cálculo" 01/01/2026: only the first entry of P1.
    Opcion(w, "Fecha Cálculo", QStringLiteral("01/01/2026"));
    Visualizar(w);
    EXPECT_EQ(LineasInforme(w->report, {"Productos_Codigo", "_Stock", "_PrecioStock", "_ValorStock"}),
              (QStringList{"D|P1|10|2|20", "T||10||20"}))
        << J(messages);
    CerrarVista(w->report->Preview());
    Opcion(w, "Fecha Cálculo", QString());

    // A single date for the last entry is no period.
    messages.clear();
    Opcion(w, "Últ. Entrada este entre", QStringLiteral("01-01-2006"));
    Visualizar(w);
    EXPECT_TRUE(J(messages).find("debe indicar un periodo") != std::string::npos) << J(messages);
    EXPECT_TRUE(J(messages).find("\"..01-01-2006\"") != std::string::npos) << J(messages);
    if (w->report->Preview()) CerrarVista(w->report->Preview());
    Opcion(w, "Últ. Entrada este entre", QString());

    QTemporaryDir dir;
    const QString texto = Pdf(w, dir.filePath(QStringLiteral("inventario.pdf")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Inventario Valorado"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Tornillos"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("45,00"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("55,00"))) << texto.toStdString();
    CerrarVentana(form.get(), w);
}

TEST_F(StockReportsMenu, TheJournalAndTheBatchInventory)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    auto* d = dynamic_cast<stock::TqzPR341*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Informes"), QStringLiteral("Diario")));
    ASSERT_NE(d, nullptr) << J(messages);
    EXPECT_EQ(d->Title(), QStringLiteral("Diario de Movimientos"));
    Visualizar(d);
    EXPECT_EQ(LineasInforme(d->report, {"Movimientos_Producto", "_UnidadesEntradas", "_UnidadesSalidas", "_UnidadesAcumuladas", "_ImporteAcumulado"}),
              (QStringList{"D|P1|10||10|20", "D|P1|10||20|60", "D|P1||5|15|45", "D|P2|4||19|55", "T||||19|55"}))
        << J(messages);
    auto* vista = qobject_cast<QWidget*>(d->report->Preview());
    ASSERT_NE(vista, nullptr);
    if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
    EXPECT_TRUE(KxSaveCheckedShot(vista, KxTestFilePath(QStringLiteral("pr341_walk_diario.png")), {QStringLiteral("Tornillos")}));
    CerrarVista(d->report->Preview());
    CerrarVentana(form.get(), d);

    auto* l = dynamic_cast<stock::TqzPR360*>(
        Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Informes"), QStringLiteral("Invent. Lotes (Coste Manual)")));
    ASSERT_NE(l, nullptr) << J(messages);
    Opcion(l, "Mostrar Sin Stock", QStringLiteral("No"));
    Visualizar(l);
    QStringList lotes = LineasInforme(l->report, {"Productos_Codigo", "Inventario_NumeroSerie", "Inventario_Stock"});
    EXPECT_EQ(lotes, (QStringList{"D|P1|L1|5", "D|P1|L2|10", "D|P2|L7|4", "T|||19"})) << J(messages);
    vista = qobject_cast<QWidget*>(l->report->Preview());
    ASSERT_NE(vista, nullptr);
    if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
    EXPECT_TRUE(KxSaveCheckedShot(vista, KxTestFilePath(QStringLiteral("pr360_walk_lotes.png")), {QStringLiteral("Tuercas")}));
    CerrarVista(l->report->Preview());
    CerrarVentana(form.get(), l);
}

TEST_F(StockReportsMenu, ATransferGeneratedFromABatchLine)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, 'NORTE', 'Norte', 1)").arg(e));
    Exec(QStringLiteral("UPDATE Productos SET AvisaFaltaStock = 1, CantPorEnvase = 1 WHERE Empresa = %1").arg(e));

    auto* p = dynamic_cast<stock::TqzPR355*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Informes"), QStringLiteral("Inventario por Lotes")));
    ASSERT_NE(p, nullptr) << J(messages);
    Visualizar(p);
    EXPECT_EQ(LineasInforme(p->report, {"Productos_Codigo", "Inventario_NumeroSerie", "Inventario_Stock", "Coste", "_ValorStock"}),
              (QStringList{"D|P1|L1|5|2|10", "D|P1|L2|10|4|40", "D|P2|L7|4|2.5|10", "T|||19||60"}))
        << J(messages);
    auto* vista = qobject_cast<QWidget*>(p->report->Preview());
    ASSERT_NE(vista, nullptr);
    if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
    EXPECT_TRUE(KxSaveCheckedShot(vista, KxTestFilePath(QStringLiteral("pr355_walk_inventario_lotes.png")), {QStringLiteral("Tornillos")}));
    CerrarVista(p->report->Preview());
    CerrarVentana(form.get(), p);

    auto* w = dynamic_cast<stock::TqzPR355A*>(
        Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Informes"), QStringLiteral("Inventario por Almacen/Lotes")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Inventario por Lotes y Almacenes"));
    Visualizar(w);
    const QStringList lineas = LineasInforme(w->report, {"Inventario_Almacen", "Inventario_NumeroSerie", "Inventario_Stock"});
    EXPECT_EQ(lineas, (QStringList{"D|W1|L1|5", "D|W1|L2|10", "D|W1|L7|4", "T|||19"})) << J(messages);
    // The line of L2 clicked, then the tile.
    QPoint enTile;
    QWidget* tablero = LineaYTile(w->report, lineas, QStringLiteral("D|W1|L2|10"), QStringLiteral("Realizar un Traspaso"), enTile,
                                  QStringLiteral("pr355a_walk_inventario_almacen_lotes.png"), QStringLiteral("L2"));
    ASSERT_NE(tablero, nullptr);

    // "Generar Traspaso" with the line's values: a quantity of 0 is
    // refused and writes nothing; the line's 10 typed again, the transfer.
    QStringList presets;
    QString refusal;
    QStringList antes;
    bool abierto = false;
    KxWhenShown<stock::TqzPR355T>(form.get(), [&](stock::TqzPR355T* t) {
        const stock::TTraspasoLote d = t->Datos();
        presets = {d.Producto, d.Lote, d.AlmacenOrigen, d.Cantidad.ToSqlText(), d.FechaCaducidad.date().toString(Qt::ISODate)};
        KxSaveCheckedShot(t, KxTestFilePath(QStringLiteral("pr355t_walk_generar_traspaso.png")), {QStringLiteral("Cantidad")});
        EscribirFila(t->OptionSheet, t->OptionSheet->NodeByName(QStringLiteral("AlmacenDestino")), QStringLiteral("NORTE"));
        EscribirFila(t->OptionSheet, t->OptionSheet->NodeByName(QStringLiteral("Cantidad")), QStringLiteral("0"));
        Clic(t->btnOk);
        QTest::qWait(50);
        refusal = messages.join(u'|');
        antes = Rows(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab WHERE Empresa = %1").arg(e));
        EscribirFila(t->OptionSheet, t->OptionSheet->NodeByName(QStringLiteral("Cantidad")), QStringLiteral("10"));
        KxWhenShown<stock::TqzPR335>(form.get(), [&](stock::TqzPR335* traspaso) {
            abierto = true;
            KxSaveCheckedShot(traspaso, KxTestFilePath(QStringLiteral("pr355t_walk_traspaso.png")), {QStringLiteral("Tornillos")});
            QTest::keyClick(traspaso, Qt::Key_Escape);
        });
        Clic(t->btnOk);
    });
    messages.clear();
    QTest::mouseClick(tablero, Qt::LeftButton, Qt::NoModifier, enTile);
    Esperar([&] { return abierto; });
    EXPECT_EQ(presets, (QStringList{"P1", "L2", "W1", "10", "2027-06-30"})) << J(messages);
    EXPECT_TRUE(refusal.contains(QStringLiteral("Debe rellenar el campo Cantidad"))) << J(messages);
    EXPECT_EQ(antes, QStringList{"0"});
    EXPECT_TRUE(abierto) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, NumeroSerie, Unidades, AlmacenOrigen, AlmacenDestino FROM TraspasosProductosLin "
                                  "WHERE Empresa = %1").arg(e)),
              QStringList{"P1|L2|10|W1|NORTE"})
        << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT AlmacenOrigen, AlmacenDestino FROM TraspasosProductosCab WHERE Empresa = %1").arg(e)),
              QStringList{"W1|NORTE"});
    CerrarVista(w->report->Preview());
    CerrarVentana(form.get(), w);
}

TEST_F(StockReportsMenu, TheProductsWithoutSalesAndTheStockOuts)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    // P2 sold out on 5 January.
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Cantidad, Origen, NumeroSerie) "
                        "VALUES (%1, 'P2', 'W1', %2, 1, 4, 4, 5, 'L7')")
             .arg(e)
             .arg(Fecha(QDate(2026, 1, 5))));
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen) SELECT %1, Codigo, 'W1' FROM Productos WHERE Empresa = %1 "
                        "AND Codigo IN ('P1', 'P2') AND NOT EXISTS (SELECT 1 FROM ProductosStocks s WHERE s.Empresa = %1 AND "
                        "s.Producto = Productos.Codigo AND s.Almacen = 'W1')")
             .arg(e));

    auto* o = dynamic_cast<stock::TqzPR357*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Informes"), QStringLiteral("Sin Movimiento")));
    ASSERT_NE(o, nullptr) << J(messages);
    EXPECT_EQ(o->Title(), QStringLiteral("Productos sin Movimientos"));
    EscribirFila(o->OptionSheet, o->OptionSheet->NodeByName(QStringLiteral("Buscar")), QStringLiteral("sin Movimientos de Compra"));
    EscribirFila(o->OptionSheet, o->OptionSheet->NodeByName(QStringLiteral("DesdeFecha")), QStringLiteral("01/02/2026"));
    Clic(Boton(o, QStringLiteral("Seguir >")));
    stock::TqzPR354* w = nullptr;
    Esperar([&] {
        for (QMdiSubWindow* sub : form->MdiArea()->subWindowList())
            if (auto* x = dynamic_cast<stock::TqzPR354*>(sub->widget())) w = x;
        return w != nullptr;
    });
    ASSERT_NE(w, nullptr) << J(messages);
    Visualizar(w);
    EXPECT_EQ(LineasInforme(w->report, {"Productos_Codigo", "ProductosStocks_Almacen", "STOCKS_STOCK"}), (QStringList{"D|P1|W1|15"}))
        << J(messages);
    if (auto* vista = qobject_cast<QWidget*>(w->report->Preview())) {
        if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
        EXPECT_TRUE(KxSaveCheckedShot(vista, KxTestFilePath(QStringLiteral("pr354_walk_sin_movimiento.png")), {QStringLiteral("Tornillos")}));
    }
    CerrarVista(w->report->Preview());
    CerrarVentana(form.get(), w);

    auto* r = dynamic_cast<stock::TqzPR358*>(
        Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Aprovisionamiento"), QStringLiteral("Informe Roturas Stock")));
    ASSERT_NE(r, nullptr) << J(messages);
    EXPECT_EQ(r->Title(), QStringLiteral("Informe de Roturas de Stock"));
    Opcion(r, "Periodo Calculo", QStringLiteral("01/01/2026..31/01/2026"));
    Visualizar(r);
    EXPECT_EQ(LineasInforme(r->report, {"Productos_Codigo", "ProductosStocks_Almacen", "_RoturaStock"}), (QStringList{"D|P2|W1|1", "T|||1"}))
        << J(messages);
    if (auto* vista = qobject_cast<QWidget*>(r->report->Preview())) {
        if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
        EXPECT_TRUE(KxSaveCheckedShot(vista, KxTestFilePath(QStringLiteral("pr358_walk_roturas.png")), {QStringLiteral("Tuercas")}));
    }
    CerrarVista(r->report->Preview());
    CerrarVentana(form.get(), r);
}

TEST_F(StockReportsMenu, ThePhysicalInventoryWithItsShortage)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    Exec(QStringLiteral("DELETE FROM ProductosStocks WHERE Empresa = %1 AND Producto = 'P2' AND Almacen = 'W1'").arg(e));
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, StockMinimo) VALUES (%1, 'P2', 'W1', 10)").arg(e));
    Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Estado) VALUES (%1, 2, 'PO1', 0)").arg(e));
    Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Almacen, Unidades, UnidadesRecibidas) "
                        "VALUES (%1, 2, 'PO1', 1, 'P2', 'W1', 3, 0)")
             .arg(e));
    Exec(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Estado) VALUES (%1, 2, 'SO1', 0)").arg(e));
    Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Almacen, Unidades) "
                        "VALUES (%1, 2, 'SO1', 1, 'P2', 'W1', 2)")
             .arg(e));
    auto* w = dynamic_cast<stock::TqzPR374*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Informes"), QStringLiteral("Inventario Físico")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Inventario Físico"));
    Opcion(w, "Almacen", QStringLiteral("W1"));
    Visualizar(w);
    const QStringList lineas =
        LineasInforme(w->report, {"Productos_Codigo", "Almacenes_Codigo", "StockCalculado", "PDTE_Recibir", "PDTE_SERVIR", "Faltas_Stock"});
    EXPECT_TRUE(lineas.contains(QStringLiteral("D|P2|W1|4|3|2|5"))) << J(lineas) << J(messages);
    EXPECT_TRUE(lineas.contains(QStringLiteral("D|P1|W1|15|0|0|-15"))) << J(lineas);
    if (auto* vista = qobject_cast<QWidget*>(w->report->Preview())) {
        if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
        EXPECT_TRUE(KxSaveCheckedShot(vista, KxTestFilePath(QStringLiteral("pr374_walk_inventario_fisico.png")), {QStringLiteral("Tuercas")}));
    }
    // A double click on P2's "Pdte. Recibir" opens what it still has to
    // receive; on its stock, its movements up to now.
    QStringList vistos;
    const auto vigia = Vigia(vistos);
    const int antes = static_cast<int>(form->MdiArea()->subWindowList().size());
    DobleClicCelda(w->report, lineas, QStringLiteral("D|P2|W1|4|3|2|5"), QStringLiteral("PDTE_Recibir"));
    QString pendiente;
    for (QMdiSubWindow* sub : form->MdiArea()->subWindowList())
        if (auto* r = dynamic_cast<products::TqzPR002R*>(sub->widget())) pendiente = r->Title();
    EXPECT_EQ(pendiente, QStringLiteral("Detalle Stock Pdt. Recibir")) << J(messages);
    for (QMdiSubWindow* sub : form->MdiArea()->subWindowList())
        if (auto* r = dynamic_cast<products::TqzPR002R*>(sub->widget())) CerrarVentana(form.get(), r);
    EXPECT_EQ(static_cast<int>(form->MdiArea()->subWindowList().size()), antes);
    EXPECT_EQ(vistos, QStringList()) << J(messages);
    DobleClicCelda(w->report, lineas, QStringLiteral("D|P2|W1|4|3|2|5"), QStringLiteral("StockCalculado"));
    Esperar([&] { return !vistos.isEmpty(); });
    EXPECT_EQ(vistos, QStringList{QStringLiteral("PR002S|P2|W1|")}) << J(messages);
    CerrarVista(w->report->Preview());
    CerrarVentana(form.get(), w);
}

// "Inventario Próx. a Caducar" lists, of the batches above (expiring 30
// June 2027), only L9 of P1, 3 in W1 expiring 25 March (15 days from today,
// within the 30 days proposed); "Inventario con Variantes" the stock of each
// product and variant: P1 without attributes 18 (5 of L1, 10 of L2, 3 of
// L9), P2 without 4 and in red 6.
TEST_F(StockReportsMenu, TheExpiringAndTheVariantInventories)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Cantidad, Origen, NumeroSerie, "
                        "FechaCaducidad) VALUES (%1, 'P1', 'W1', %2, 0, 3, 3, 4, 'L9', %3)")
             .arg(e)
             .arg(Fecha(QDate(2026, 2, 1)), Fecha(QDate(2026, 3, 25))));
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Cantidad, Origen, Atributo1) VALUES "
                        "(%1, 'P2', 'W1', %2, 0, 6, 6, 4, 'ROJO')")
             .arg(e)
             .arg(Fecha(QDate(2026, 2, 2))));
    // The report of "Almacén > Informes > `item`" shown: its lines'
    // `columnas`, its picture saved under `foto` (showing `texto`), closed.
    const auto ver = [&]<class T>(T*, const QString& item, const QStringList& columnas, const QString& foto, const QString& texto) {
        auto* w = dynamic_cast<T*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Informes"), item));
        EXPECT_NE(w, nullptr) << J(messages);
        if (!w) return QStringList();
        Visualizar(w);
        const QStringList lineas = LineasInforme(w->report, columnas);
        if (auto* vista = qobject_cast<QWidget*>(w->report->Preview())) {
            if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
            EXPECT_TRUE(KxSaveCheckedShot(vista, KxTestFilePath(foto), {texto}));
        }
        CerrarVista(w->report->Preview());
        CerrarVentana(form.get(), w);
        return lineas;
    };
    EXPECT_EQ(ver(static_cast<stock::TqzPR362*>(nullptr), QStringLiteral("Inventario Próx. a Caducar"),
                  {"Productos_Codigo", "Inventario_NumeroSerie", "Inventario_Stock"}, QStringLiteral("pr362_walk_caducar.png"),
                  QStringLiteral("Tornillos")),
              (QStringList{"D|P1|L9|3", "T|||3"}))
        << J(messages);
    QStringList variantes = ver(static_cast<stock::TqzPR373*>(nullptr), QStringLiteral("Inventario con Variantes"),
                                {"Productos_Codigo", "Inventario_Atributo1", "Inventario_Stock"}, QStringLiteral("pr373_walk_variantes.png"),
                                QStringLiteral("ROJO"));
    variantes.sort();
    EXPECT_EQ(variantes, (QStringList{"D|P1||18", "D|P2|ROJO|6", "D|P2||4", "T|||28"})) << J(messages);
}

TEST_F(StockReportsMenu, TheMovementsOfAPeriod)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen) SELECT %1, Codigo, 'W1' FROM Productos WHERE Empresa = %1 "
                        "AND Codigo IN ('P1', 'P2') AND NOT EXISTS (SELECT 1 FROM ProductosStocks s WHERE s.Empresa = %1 AND "
                        "s.Producto = Productos.Codigo AND s.Almacen = 'W1')")
             .arg(e));
    auto* w = dynamic_cast<stock::TqzPR586*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Informes"), QStringLiteral("Movimientos Periodo")));
    ASSERT_NE(w, nullptr) << J(messages);
    Opcion(w, "Periodo", QStringLiteral("01/01/2026..31/01/2026"));
    EXPECT_EQ(w->OptionSheet->NodeByName(QStringLiteral("PeriodoComparativo"))->GetValue().ToString(), QStringLiteral("01/01/2025..31/01/2025"));
    Visualizar(w);
    EXPECT_EQ(LineasInforme(w->report, {"Productos_Codigo", "ProductosStocks_Almacen", "STOCKS_STOCK", "UND_PERIODO_EntradasPeriodo",
                                        "UND_PERIODO_SalidasPeriodo"}),
              (QStringList{"D|P1|W1|15|20|5", "D|P2|W1|4|4|0"}))
        << J(messages);
    if (auto* vista = qobject_cast<QWidget*>(w->report->Preview())) {
        if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
        EXPECT_TRUE(KxSaveCheckedShot(vista, KxTestFilePath(QStringLiteral("pr586_walk_movimientos_periodo.png")), {QStringLiteral("Tuercas")}));
    }
    // A double click on P1's stock opens its ledger on [P1, W1]; on its
    // entries of January, its movements of the period.
    const QStringList lineas = LineasInforme(w->report, {"Productos_Codigo", "ProductosStocks_Almacen", "STOCKS_STOCK",
                                                         "UND_PERIODO_EntradasPeriodo", "UND_PERIODO_SalidasPeriodo"});
    QStringList vistos;
    const auto vigia = Vigia(vistos);
    DobleClicCelda(w->report, lineas, QStringLiteral("D|P1|W1|15|20|5"), QStringLiteral("STOCKS_STOCK"));
    Esperar([&] { return !vistos.isEmpty(); });
    ASSERT_EQ(vistos.size(), 1) << J(messages);
    EXPECT_TRUE(vistos.first().startsWith(QStringLiteral("PR030|")) && vistos.first().contains(QStringLiteral("P1"))) << J(vistos);
    vistos.clear();
    DobleClicCelda(w->report, lineas, QStringLiteral("D|P1|W1|15|20|5"), QStringLiteral("UND_PERIODO_EntradasPeriodo"));
    Esperar([&] { return !vistos.isEmpty(); });
    EXPECT_EQ(vistos, QStringList{QStringLiteral("PR002S|P1|W1|01/01/2026..31/01/2026")}) << J(messages);
    CerrarVista(w->report->Preview());
    CerrarVentana(form.get(), w);
}

TEST_F(StockReportsMenu, TheStockToReplenishAndItsPurchaseOrders)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    // Suppliers paid cash: an order needs a payment method.
    Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (%1, 'CON', 'Contado')").arg(e));
    Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (%1, 101, 'Papeles del Norte', 'CON'), "
                        "(%1, 102, 'Tintas del Sur', 'CON')")
             .arg(e));
    Exec(QStringLiteral("UPDATE Productos SET PreveedorHabitual = 101 WHERE Empresa = %1 AND Codigo = 'P1'").arg(e));
    Exec(QStringLiteral("UPDATE Productos SET PreveedorHabitual = 0, ProveedorUltimo = 102 WHERE Empresa = %1 AND Codigo = 'P2'").arg(e));
    Exec(QStringLiteral("DELETE FROM ProductosStocks WHERE Empresa = %1").arg(e));
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, StockMinimo) VALUES (%1, 'P1', 'W1', 30), "
                        "(%1, 'P2', 'W1', 10)")
             .arg(e));
    Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Estado, ComProveedor) VALUES (%1, 2, 'PO1', 0, 102)").arg(e));
    Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Almacen, Unidades, FechaEntrega) "
                        "VALUES (%1, 2, 'PO1', 1, 'P2', 'W1', 3, %2)")
             .arg(e)
             .arg(Fecha(QDate(2026, 3, 5))));
    auto* w = dynamic_cast<stock::TqzPR363*>(
        Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Aprovisionamiento"), QStringLiteral("Stock a Reponer")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Informe Stock a Reponer"));
    const QStringList columnas{"Productos_Codigo", "CALCULO_STOCK_StockActual", "CALCULO_STOCK_PdteRecibir", "_StockAReponerUrgente"};
    const auto detalle = [&] {
        QStringList l = LineasInforme(w->report, columnas);
        l.removeIf([](const QString& x) { return x.startsWith(u'T'); });
        return l;
    };
    Visualizar(w);
    const QStringList lineas = detalle();
    EXPECT_EQ(lineas, (QStringList{"D|P1|15|0|15", "D|P2|4|3|3"})) << J(messages);
    // The second line picked, then the tile: every line is ordered.
    QPoint enTile;
    QWidget* tablero = LineaYTile(w->report, lineas, QStringLiteral("D|P2|4|3|3"), QString::fromUtf8("Crear Pedido Compra (Automático)"),
                                  enTile, QStringLiteral("pr363_walk_stock_a_reponer.png"), QStringLiteral("Tuercas"));
    ASSERT_NE(tablero, nullptr);
    messages.clear();
    QTest::mouseClick(tablero, Qt::LeftButton, Qt::NoModifier, enTile);
    Esperar([&] { return messages.size() >= 3; });
    EXPECT_EQ(messages.mid(0, 2), (QStringList{QString::fromUtf8("¿Confirma Pedido de esta Línea?"), QString::fromUtf8("¿Confirma Pedido de esta Línea?")}));
    EXPECT_TRUE(messages.value(2).startsWith(QStringLiteral("Pedidos de Compra creados:"))) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT C.ComProveedor, L.Producto, L.Unidades FROM DocumentosComprasCab C JOIN DocumentosComprasLin L "
                                  "ON (L.Empresa = C.Empresa AND L.TipoDoc = C.TipoDoc AND L.Numero = C.Numero) WHERE C.Empresa = %1 "
                                  "AND C.Numero <> 'PO1' ORDER BY C.ComProveedor")
                       .arg(e)),
              (QStringList{"101|P1|15", "102|P2|3"}))
        << J(messages);
    EXPECT_EQ(detalle(), (QStringList{"D|P1|15|0|0", "D|P2|4|3|0"}));
    CerrarVista(w->report->Preview());

    // The orders count as to receive: nothing is left to replenish.
    Visualizar(w);
    EXPECT_EQ(detalle(), QStringList()) << J(messages);
    if (w->report->Preview()) CerrarVista(w->report->Preview());

    // 9 of P1 delivered in January (its stock now 6): over 30 days of
    // history and 21 to 31 March (factor 1.4286) 6 are expected to sell,
    // so that beside the urgent 9 (30 − 6 − 15 to receive) 15 are to buy.
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Fecha) VALUES (%1, 'AV1', 1, %2)").arg(e).arg(Fecha(QDate(2026, 1, 15))));
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Almacen, Unidades, Cantidad) VALUES "
                        "(%1, 'AV1', 10000, 'P1', 'W1', 9, 9)")
             .arg(e));
    Opcion(w, "Calcular Ventas Previstas", QStringLiteral("Si"));
    Opcion(w, "según Período Histórico", QStringLiteral("01/01/2026..31/01/2026"));
    Opcion(w, "Calcular nescesidades hasta Fecha", QStringLiteral("31/03/2026"));
    Opcion(w, "Mostrar", QStringLiteral("Todos"));
    Visualizar(w);
    const QStringList previstas =
        LineasInforme(w->report, {"Productos_Codigo", "CALCULO_STOCK_StockActual", "_StockAReponerUrgente", "_StockAReponerPrevisto"});
    EXPECT_EQ(previstas.mid(0, 2), (QStringList{"D|P1|6|9|15", "D|P2|4|0|0"})) << J(messages);
    if (w->report->Preview()) CerrarVista(w->report->Preview());
    // Only with movement in the history period: P2 sold nothing.
    Opcion(w, "Mostrar", QStringLiteral("Solo con Movimiento (en el Periodo Previsión)"));
    Visualizar(w);
    EXPECT_EQ(detalle(), (QStringList{"D|P1|6|15|9"})) << J(messages);
    if (w->report->Preview()) CerrarVista(w->report->Preview());
    CerrarVentana(form.get(), w);
}

} // namespace
