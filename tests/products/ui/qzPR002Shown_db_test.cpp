// The product card shows each page whole at the program's font, in a main
// window of a common screen's size: every label and every choice text
// (the price base "Coste Estandard" among them) fits its control, and every
// control lies inside the window. A picture of each page is saved.
#include "productsWindowsFixture.h"

#include "framework/data/kxSchema.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/productsOptions.h"
#include "products/ui/qzPR002.h"
#include "stock/stockSchema.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QTabWidget>

namespace {

class ProductCardShown : public ProductsWindowsTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        ProductsWindowsTest::MoreTables(c);
        CreateViews(c, stock::StockViews());
    }
    QString MoreTablesName() const override { return ProductsWindowsTest::MoreTablesName() + QStringLiteral(" ProductCardShown"); }
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        savedOptions = products::ProductsOptions();
        products::ProductsOptions().AlmacenCentral = QStringLiteral("CEN");
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'CEN', 'Central')"));
    }
    void TearDown() override
    {
        products::ProductsOptions() = savedOptions;
        ProductsWindowsTest::TearDown();
    }
    products::TProductsOptions savedOptions;
};

} // namespace

TEST_F(ProductCardShown, EveryPageShowsItsLabelsAndChoicesWhole)
{
    Producto(QStringLiteral("A"), QStringLiteral("Aceite de oliva"), QStringLiteral("8412345000018"), QStringLiteral("4.5"));
    // The tariff is worked out from the standard cost.
    Exec(QStringLiteral("UPDATE Productos SET TVBaseCalculo = 1, TVMargen = 30, TCCosteEstandard = 3 WHERE Codigo = 'A'"));
    main->resize(1280, 960);
    QApplication::processEvents();
    auto* w = dynamic_cast<products::TqzPR002*>(CreateModule(QStringLiteral("TqzPR002")));
    ASSERT_NE(w, nullptr);
    w->Link().InputValue = Variant(QStringLiteral("A"));
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
    QApplication::processEvents();
    const auto pages = w->findChildren<QTabWidget*>();
    ASSERT_FALSE(pages.isEmpty());
    QTabWidget* tabs = pages.first();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        EXPECT_EQ(KxCutControlsProblems(w).toStdString(), "");
        Screenshot(QStringLiteral("qzPR002_pagina_") + tabs->tabText(i).remove(u'&'));
    }
    // The price base shows its text.
    bool shown = false;
    for (const QLineEdit* e : w->findChildren<QLineEdit*>()) shown |= e->text() == QStringLiteral("Coste Estandard");
    EXPECT_TRUE(shown);
}
