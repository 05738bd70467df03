// The variant grids on both backends: the stock grid of a product opened
// by its code shows its variants with per-warehouse figures, subtotals and
// the grand total, changes its view from the caption bar's menu (a picture
// of it is saved); opened with the card's product component it shares it;
// the price grid needs the right to change prices and leaves the list
// read-only to a user who may not change products; the selector keeps the
// quantities across a change of view and returns attribute order.
#include "productsWindowsFixture.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmVariantes.h"
#include "products/ui/qzPR002VS.h"
#include "products/ui/qzPR002VT.h"
#include "products/ui/qzPR002VU.h"
#include "stock/stockSchema.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

using namespace products;

class VariantWindows : public ProductsWindowsTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        ProductsWindowsTest::MoreTables(c);
        CreateViews(c, stock::StockViews());
    }
    QString MoreTablesName() const override { return ProductsWindowsTest::MoreTablesName() + QStringLiteral(" VariantWindows"); }
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        Session().UserCanChangePrices = true;
        Session().UserProductsRight = 0;
        for (const char* a : {"Central", "Norte"})
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '%1')").arg(QLatin1String(a)));
        Producto(QStringLiteral("CAM"), QStringLiteral("Camiseta"), QString(), QStringLiteral("7"));
        Exec(QStringLiteral("UPDATE Productos SET Atributo1 = 'Talla', Atributo2 = 'Color' WHERE Codigo = 'CAM'"));
        for (const char* v : {"S", "M"}) Valor(1, v);
        for (const char* v : {"Rojo", "Azul"}) Valor(2, v);
        Move("Central", "S", "Rojo", 0, "10");
        Move("Central", "S", "Rojo", 1, "3");
        Move("Norte", "S", "Azul", 0, "2.5");
        Move("Norte", "M", "Rojo", 0, "4");
    }
    void Valor(int n, const char* valor)
    {
        Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES (1, 'CAM', %1, '%2')")
                 .arg(n)
                 .arg(QLatin1String(valor)));
    }
    void Move(const char* almacen, const char* a1, const char* a2, int tipo, const char* unidades)
    {
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Atributo1, Atributo2, Tipo, Unidades, "
                            "Cantidad, Origen, Recalcular) VALUES (1, 'CAM', '%1', '%2', '%3', %4, %5, %5, 0, 1)")
                 .arg(QLatin1String(almacen), QLatin1String(a1), QLatin1String(a2))
                 .arg(tipo)
                 .arg(QLatin1String(unidades)));
    }
    template <class W>
    W* OpenFor(const QString& className, const QString& codigo, QObject* caller = nullptr)
    {
        TkxModuleForm* window = CreateModule(className, caller);
        auto* w = dynamic_cast<W*>(window);
        if (!w) return nullptr;
        w->Link().InputValue = codigo;
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static QStringList Filas(TqzPR002BaseV* w, const QString& cols)
    {
        QStringList rows;
        TDataSet* ds = w->Variantes()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QString row = ds->FieldByName(QStringLiteral("Variante"))->AsString().trimmed();
            for (const QString& f : cols.split(u';')) row += u'|' + ds->FieldByName(f)->AsString();
            rows << row;
        }
        return rows;
    }
};

TEST_F(VariantWindows, StockGridShowsSubtotalsAndChangesItsView)
{
    auto* w = OpenFor<TqzPR002VS>(QStringLiteral("TqzPR002VS"), QStringLiteral("CAM"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Stocks Variantes - CAM")));
    const QString cols = QStringLiteral("StockTotal;Almacen_Central;Almacen_Norte");
    // Hand sums: S = 10 - 3 + 2.5 = 9.5; M = 4; total 13.5.
    EXPECT_EQ(Filas(w, cols), (QStringList{"M|4|0|4", "Azul|0|0|0", "Rojo|4|0|4", "S|9.5|7|2.5", "Azul|2.5|0|2.5",
                                           "Rojo|7|7|0", "T O T A L E S ..........|13.5|7|6.5"}));
    EXPECT_EQ(w->CaptionBar()->text(), QStringLiteral("Ver: por Talla y Color"));
    // The warehouse columns are in the grid.
    QStringList columns;
    for (int i = 0; i < w->Grid()->Columns().Count(); ++i) columns << w->Grid()->Columns().Item(i)->FieldName();
    EXPECT_TRUE(columns.contains(QStringLiteral("Almacen_Norte"))) << columns.join(u',').toStdString();

    const QList<QAction*> views = w->MenuVer()->actions();
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[1]->text(), QStringLiteral("por Color y Talla"));
    views[1]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w->CaptionBar()->text(), QStringLiteral("Ver: por Color y Talla"));
    EXPECT_EQ(Filas(w, cols), (QStringList{"Azul|2.5|0|2.5", "M|0|0|0", "S|2.5|0|2.5", "Rojo|11|7|4", "M|4|0|4",
                                           "S|7|7|0", "T O T A L E S ..........|13.5|7|6.5"}));

    w->resize(640, 360);
    QApplication::processEvents();
    const QImage shot = KxCheckedShot(w);
    const QString file = KxTestFilePath(QStringLiteral("qzPR002VS.png"));
    ASSERT_TRUE(shot.save(file, "PNG"));
    EXPECT_EQ(KxControlsShownProblems(shot, w, {w->Grid(), w->CaptionBar()}), QString());
}

// A grid layout stored before a warehouse was opened still shows the new
// warehouse's column.
TEST_F(VariantWindows, StoredLayoutGetsTheColumnOfANewWarehouse)
{
    auto* w = OpenFor<TqzPR002VS>(QStringLiteral("TqzPR002VS"), QStringLiteral("CAM"));
    ASSERT_NE(w, nullptr);
    w->Grid()->Columns().Move(0, 1);
    w->Grid()->OnLayoutChanged(w->Grid());
    w->close();
    FlushDeletes();
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'Sur')"));
    Move("Sur", "M", "Azul", 0, "6");
    w = OpenFor<TqzPR002VS>(QStringLiteral("TqzPR002VS"), QStringLiteral("CAM"));
    ASSERT_NE(w, nullptr);
    QStringList columns;
    for (int i = 0; i < w->Grid()->Columns().Count(); ++i) columns << w->Grid()->Columns().Item(i)->FieldName();
    // The stored order (total first) stays; the new warehouse comes last.
    EXPECT_EQ(columns, (QStringList{"StockTotal", "Variante", "Almacen_Central", "Almacen_Norte", "Almacen_Sur"}));
    EXPECT_EQ(Filas(w, QStringLiteral("Almacen_Sur")).first(), QStringLiteral("M|6"));
}

// Opened with the card's product component the grid shares it and follows
// its navigation; the stock list of the next product is loaded.
TEST_F(VariantWindows, SharesTheCardsProduct)
{
    Producto(QStringLiteral("ZZZ"), QStringLiteral("Otro"));
    std::unique_ptr<TdcProductos> card(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
    card->SelectByPK(QStringLiteral("CAM"));
    auto* w = OpenFor<TqzPR002VS>(QStringLiteral("TqzPR002VS"), QString(), card.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dcProductos, card.get());
    EXPECT_TRUE(w->SharedDataSet());
    EXPECT_EQ(w->Variantes()->DataSet()->RecordCount(), 7);
    w->Navigate(2);
    QApplication::processEvents();
    EXPECT_EQ(card->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("ZZZ"));
    EXPECT_EQ(Filas(w, QStringLiteral("StockTotal")), (QStringList{"T O T A L E S ..........|0"}));
    EXPECT_EQ(w->CaptionBar()->text(), kSinVariantes);
    w->close();
    FlushDeletes();
}

// The price grid needs the right to change prices; for a user who may not
// change products the list refuses edits.
TEST_F(VariantWindows, PriceGridFollowsTheRights)
{
    Session().UserCanChangePrices = false;
    bool refused = false;
    try {
        refused = OpenFor<TqzPR002VT>(QStringLiteral("TqzPR002VT"), QStringLiteral("CAM")) == nullptr;
    } catch (const EkxBase&) {
        refused = true;
    }
    EXPECT_TRUE(refused);

    Session().UserCanChangePrices = true;
    auto* vt = OpenFor<TqzPR002VT>(QStringLiteral("TqzPR002VT"), QStringLiteral("CAM"));
    ASSERT_NE(vt, nullptr);
    TDataSet* ds = vt->Variantes()->DataSet();
    ASSERT_TRUE(ds->Locate(QStringLiteral("Clave"), QStringLiteral("S:Rojo")));
    ds->Edit();
    ds->FieldByName(QStringLiteral("PrecioVentaConIVA"))->SetAsString(QStringLiteral("12.10"));
    ds->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT ClaveVariante, PrecioVenta FROM ProductosVariantesPrecios")),
              (QStringList{"S:Rojo|10"}));
    vt->close();
    FlushDeletes();

    // The stock grid of a read-only user: nothing can be edited.
    Session().UserProductsRight = 1;
    auto* vs = OpenFor<TqzPR002VS>(QStringLiteral("TqzPR002VS"), QStringLiteral("CAM"));
    ASSERT_NE(vs, nullptr);
    TDataSet* stock = vs->Variantes()->DataSet();
    ASSERT_TRUE(stock->Locate(QStringLiteral("Clave"), QStringLiteral("S:Rojo")));
    EXPECT_THROW(stock->Edit(), EAbort);
}

// The selector: the line's variant gets its quantity, a quantity typed
// survives a change of view, and the chosen variants come back with their
// values in attribute order.
TEST_F(VariantWindows, SelectorKeepsQuantitiesAndReturnsAttributeOrder)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzPR002VU"));
    auto* w = dynamic_cast<TqzPR002VU*>(window);
    ASSERT_NE(w, nullptr);
    w->Link().InputValue = QStringLiteral("CAM");
    w->SetDatosLinea(QStringLiteral("M"), QStringLiteral("Azul"), QString(), 3);
    w->ShowModule();
    QApplication::processEvents();
    TDataSet* ds = w->Variantes()->DataSet();
    ASSERT_TRUE(ds->Locate(QStringLiteral("Clave"), QStringLiteral("S:Rojo")));
    ds->Edit();
    ds->FieldByName(QStringLiteral("Unidades"))->SetAsFloat(2);
    ds->Post();
    w->MenuVer()->actions()[1]->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(ds->Locate(QStringLiteral("Clave"), QStringLiteral("S:Rojo")));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("V1"))->AsString(), QStringLiteral("Rojo"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Unidades"))->AsFloat(), 2);
    QStringList chosen;
    for (const TVarianteSeleccionada& s : w->Seleccion())
        chosen << s.Atributo1 + u'|' + s.Atributo2 + u'|' + QString::number(s.Unidades);
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{"M|Azul|3", "S|Rojo|2"}));
    // " Conforme " accepts.
    QAction* conforme = w->findChild<QAction*>(QStringLiteral("actConforme"));
    ASSERT_NE(conforme, nullptr);
    conforme->trigger();
    EXPECT_EQ(w->ModalResult(), 1);
    FlushDeletes();
}

// The selector's " Conforme " is an entry of the window's bar: a quantity
// typed into a cell and the click on it close the window accepted, with
// the quantity taken.
TEST_F(VariantWindows, SelectorAcceptsFromItsConformeEntry)
{
    auto* w = OpenFor<TqzPR002VU>(QStringLiteral("TqzPR002VU"), QStringLiteral("CAM"));
    ASSERT_NE(w, nullptr);
    QPointer<TqzPR002VU> guard(w);
    QToolButton* conforme = nullptr;
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->isVisible() && b->text() == QStringLiteral(" Conforme ")) conforme = b;
    ASSERT_NE(conforme, nullptr);
    // The cursor starts on the first variant, M Azul (sizes and colours in
    // ascending order), in the "Unidades" column.
    TkxDBGrid* grid = w->Grid();
    const QRect cell = grid->visualRect(grid->currentIndex());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
    QApplication::processEvents();
    QTest::mouseClick(conforme, Qt::LeftButton, Qt::NoModifier, conforme->rect().center());
    ASSERT_TRUE(guard);
    EXPECT_EQ(w->ModalResult(), 1);
    EXPECT_FALSE(w->isVisible());
    QStringList chosen;
    for (const TVarianteSeleccionada& s : w->Seleccion())
        chosen << s.Atributo1 + u'|' + s.Atributo2 + u'|' + QString::number(s.Unidades);
    EXPECT_EQ(chosen, (QStringList{"M|Azul|2"}));
    FlushDeletes();
}

} // namespace
