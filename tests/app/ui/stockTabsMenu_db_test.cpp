// The stock tabs as a user meets them, through the menus, keys and clicks
// only, on a new database whose first company the program made: in
// "Almacén > Entradas/Salidas > Entrar" an entry of 10 of P1 and then an
// exit of 15 warn of the stock; "&Ver Stocks" opens "Stocks" on P1, "  por
// Almacén  " first (P1 has neither variants nor batches): every active
// warehouse once (the inactive one never) with the stock of the journal's
// warehouse, 10, and nothing in the others; "Stock Mínimo" typed for a
// warehouse without the product's row makes the row; the tab "  por
// Lotes  " lists the batches of P1 that are not at 0. The window's pictures
// are checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/stockWalkSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "products/ui/qzPR032.h"
#include "stock/ui/qzPR310.h"
#include "support/ui/kxTestShots.h"

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class StockTabsMenu : public KxStockMenuWalk {};

TEST_F(StockTabsMenu, TheStockWarningOpensTheStockTabs)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Productos({{"P1", "Tornillos", "Normal", "1"}});
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, 'W2', 'Norte', 1), "
                        "(%1, 'WOFF', 'Cerrado', 0)")
             .arg(e));
    Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 13, 1, %2, 'E0000')")
             .arg(e)
             .arg(Fecha(QDate(2000, 1, 1))));
    // Batches of P1 elsewhere: L1 with 4 in W2, L2 back to 0.
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, NumeroSerie) VALUES "
                        "(%1, 'P1', 'W2', %2, 0, 4, 'L1'), (%1, 'P1', 'W2', %2, 0, 2, 'L2'), (%1, 'P1', 'W2', %2, 1, 2, 'L2')")
             .arg(e)
             .arg(Fecha(QDate(2026, 3, 1))));

    auto* w = dynamic_cast<stock::TqzPR310*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Entradas/Salidas"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Motivo"), QStringLiteral("Recuento"));
    TkxBaseDBGrid* grid = Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    Clic(grid->viewport(), QPoint(30, 10));
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("P1"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("10"));
    Tecla(Qt::Key_Down);
    const QStringList almacen = Rows(QStringLiteral("SELECT Almacen FROM DiarioMovProductosLin WHERE Empresa = %1").arg(e));
    ASSERT_EQ(almacen.size(), 1) << J(messages);

    // The exit of 15 warns; "&Ver Stocks" opens the stock tabs on P1.
    QStringList aviso;
    ResponderOpciones(form.get(), QStringLiteral("&Ver Stocks"), aviso);
    TabHasta(grid, QStringLiteral("Tipo Mov."));
    Teclear(QStringLiteral("Salida"));
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("P1"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("15"));
    Tecla(Qt::Key_Down);
    products::TqzPR032* tabs = nullptr;
    Esperar([&] {
        for (QMdiSubWindow* sub : form->MdiArea()->subWindowList())
            if (auto* t = dynamic_cast<products::TqzPR032*>(sub->widget())) tabs = t;
        return tabs != nullptr;
    });
    ASSERT_NE(tabs, nullptr) << J(aviso) << J(messages);
    EXPECT_EQ(J(aviso.mid(1)), "&Ver Stocks|&Cancelar|&Continuar con la salida");
    // The exit was not saved.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosLin WHERE Empresa = %1").arg(e)), QStringList{"1"});
    EXPECT_EQ(tabs->Title(), QStringLiteral("Stocks"));
    EXPECT_EQ(tabs->TabIndex(), 0);
    auto* porAlmacen = dynamic_cast<products::TqzPR032S*>(tabs->DockedModule());
    ASSERT_NE(porAlmacen, nullptr);
    TkxBaseDBGrid* g = Rejilla(porAlmacen);
    ASSERT_NE(g, nullptr);
    QStringList filas = KxFilasRejilla(g, {QStringLiteral("Almacén"), QStringLiteral("Stock Actual")});
    EXPECT_TRUE(filas.contains(almacen.first() + QStringLiteral("|10"))) << J(filas);
    EXPECT_TRUE(filas.contains(QStringLiteral("W2|4"))) << J(filas);
    EXPECT_FALSE(J(filas).find("WOFF") != std::string::npos) << J(filas);
    KxSaveCheckedShot(tabs, KxTestFilePath(QStringLiteral("pr032_walk_por_almacen.png")), {});

    // "Stock Mínimo" of W2, which has no row of P1: the row is made.
    ClicFila(g, QStringLiteral("Almacén"), QStringLiteral("W2"));
    TabHasta(g, QStringLiteral("Stock Mínimo"));
    Teclear(QStringLiteral("7"));
    Tecla(Qt::Key_Tab);
    Tecla(Qt::Key_Up);
    QTest::qWait(100);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Almacen, StockMinimo FROM ProductosStocks WHERE Empresa = %1 AND Producto = 'P1' "
                                  "AND Almacen = 'W2'")
                       .arg(e)),
              QStringList{"W2|7"})
        << J(messages);

    // "  por Lotes  ": L1 with its 4; L2, at 0, is not listed.
    Clic(tabs->TabSet(), tabs->TabSet()->tabRect(1).center());
    QTest::qWait(100);
    auto* porLotes = dynamic_cast<products::TqzPR032L*>(tabs->DockedModule());
    ASSERT_NE(porLotes, nullptr);
    TkxBaseDBGrid* gl = Rejilla(porLotes);
    ASSERT_NE(gl, nullptr);
    filas = KxFilasRejilla(gl, {QStringLiteral("Lote"), QStringLiteral("Almacén"), QStringLiteral("Stock")});
    EXPECT_TRUE(filas.contains(QStringLiteral("L1|W2|4"))) << J(filas);
    EXPECT_TRUE(filas.contains(QStringLiteral("|") + almacen.first() + QStringLiteral("|10"))) << J(filas);
    EXPECT_EQ(J(filas).find("L2"), std::string::npos) << J(filas);
    KxSaveCheckedShot(tabs, KxTestFilePath(QStringLiteral("pr032_walk_por_lotes.png")), {});
    Clic(tabs->TabSet(), tabs->TabSet()->tabRect(2).center());
    QTest::qWait(100);
    EXPECT_NE(tabs->DockedModule(), nullptr);
    KxSaveCheckedShot(tabs, KxTestFilePath(QStringLiteral("pr032_walk_por_variantes.png")), {});
    // Ctrl+F4 closes it.
    QPointer<QWidget> ventana(tabs);
    Tecla(Qt::Key_F4, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_TRUE(!ventana || !ventana->isVisible());
}

} // namespace
