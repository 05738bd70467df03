/*
 * Checks where a page control puts its pages and how it travels as stored text. The geometry is
 * tested first as a plain calculation on rectangles, then on shown controls, whose measured strip
 * and page container must overlap by one pixel. The text tests write a control with its pages and
 * labels, read it back and compare, and also read a design given literally. The last ones move and
 * free a page, and draw a filled control to an image.
 */
#include "framework/windows/kxComCtrls.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/windows/kxStdCtrls.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QDir>
#include <QImage>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The container of the pages.
QStackedWidget* Pages(const TkxPageControl& control)
{
    // QTabWidget keeps its pages in a stacked widget of its own. The search stops at direct
    // children, so a stack placed inside a page is not taken for it.
    return control.findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

TEST(PageControlRule, PagesFillTheClientRectangleOverTheStripEdge)
{
    // Client 0..300 x 0..200 (edges exclusive); the display rectangles are
    // what each tab position leaves free of a 20-pixel strip.
    const QRect client(0, 0, 300, 200);
    struct Case {
        QTabWidget::TabPosition position;
        QRect display;
        // Expected edges left, top, right, bottom (exclusive), from the rule.
        int left, top, right, bottom;
    };
    // Each position takes one edge from the display rectangle, less one: North top 20 - 1 = 19,
    // West left 20 - 1 = 19, South bottom 180 - 1 = 179, East right 280 - 1 = 279. The other edges
    // are the client's, except South's top, which moves up to -1 and so keeps the height at 180.
    const Case cases[] = {
        {QTabWidget::North, QRect(0, 20, 300, 180), 0, 19, 300, 200},
        {QTabWidget::South, QRect(0, 0, 300, 180), 0, -1, 300, 179},
        {QTabWidget::West, QRect(20, 0, 280, 200), 19, 0, 300, 200},
        {QTabWidget::East, QRect(0, 0, 280, 200), 0, 0, 279, 200},
        // An inset display rectangle only lends the one edge.
        {QTabWidget::North, QRect(4, 24, 292, 172), 0, 23, 300, 200},
    };
    for (const Case& c : cases) {
        const QRect r = PageControlPagesRect(client, c.display, c.position);
        EXPECT_EQ(r.left(), c.left) << c.position;
        EXPECT_EQ(r.top(), c.top) << c.position;
        // QRect::right() is the last column inside, so the exclusive edge is summed instead: 0 +
        // 300 = 300 for the first case, where right() gives 299.
        EXPECT_EQ(r.left() + r.width(), c.right) << c.position;
        EXPECT_EQ(r.top() + r.height(), c.bottom) << c.position;
    }
}

// Registers the classes before each test of the fixture, so registering must bear repetition
// within one process. Reading stored text needs it, as the classes are only names there.
class PageControl : public ::testing::Test {
protected:
    void SetUp() override { RegisterStandardControlClasses(); }
};

TEST_F(PageControl, TabsOnTopShowPagesEdgeToEdgeOnePixelOverTheStrip)
{
    TkxPageControl control;
    auto* one = new TTabSheet(&control);
    one->SetCaption(u"Generales"_s);
    auto* two = new TTabSheet(&control);
    two->SetCaption(u"Varios"_s);
    control.resize(320, 200);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));

    // Both rectangles are in the control's coordinates, and bottom() is inclusive: a strip of rows
    // 0 to 19 has bottom 19, which is the row where the pages must start.
    const QRect strip = control.tabBar()->geometry();
    const QRect pages = Pages(control)->geometry();
    EXPECT_EQ(pages.left(), 0);
    EXPECT_EQ(pages.right(), control.width() - 1);
    EXPECT_EQ(pages.bottom(), control.height() - 1);
    EXPECT_EQ(pages.top(), strip.bottom()); // the strip's last row
    // The page itself fills its container.
    EXPECT_EQ(one->geometry(), QRect(QPoint(0, 0), pages.size()));

    // A resize keeps the rule.
    control.resize(400, 260);
    QCoreApplication::processEvents();
    EXPECT_EQ(Pages(control)->geometry().right(), 399);
    EXPECT_EQ(Pages(control)->geometry().bottom(), 259);
}

TEST_F(PageControl, TabsOnTheLeftOverlapTheStripByOnePixel)
{
    TkxPageControl control;
    new TTabSheet(&control);
    // Set before the first show, so the first layout is already the vertical one. The shared pixel
    // is now a column, the strip's last and the pages' first.
    control.SetTabPositionValue(TkxPageControl::tpLeft);
    control.resize(320, 200);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    const QRect strip = control.tabBar()->geometry();
    const QRect pages = Pages(control)->geometry();
    EXPECT_EQ(pages.left(), strip.right());
    EXPECT_EQ(pages.top(), 0);
    EXPECT_EQ(pages.right(), 319);
    EXPECT_EQ(pages.bottom(), 199);
}

TEST_F(PageControl, PagesAreChildrenOfTheStoredDesign)
{
    TkxPageControl control;
    control.setObjectName(u"PageControl"_s);
    for (const QString& caption : {u"Generales"_s, u"Varios"_s, u"Libres"_s}) {
        auto* page = new TTabSheet(&control);
        // Constructing the sheet has already added it to the control, so count() starts at 1 and
        // the names run from TabSheet1 to TabSheet3.
        page->setObjectName(u"TabSheet"_s + QString::number(control.count()));
        page->SetCaption(caption);
        auto* label = new TkxLabel(page);
        label->setObjectName(u"kxLabel"_s + QString::number(control.count()));
        label->SetCaption(caption + u':');
    }
    // Page() counts from 0, so this is TabSheet2. Choosing a page other than the first shows that
    // the active page was really stored.
    control.SetActivePage(control.Page(1));
    control.SetTabPositionValue(TkxPageControl::tpBottom);
    control.SetHotTrack(true);

    const QString text = ComponentToText(&control);
    EXPECT_TRUE(text.contains(u"  ActivePage = TabSheet2\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"  TabPosition = tpBottom\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"  HotTrack = True\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"  object TabSheet1: TTabSheet\r\n    Caption = 'Generales'\r\n"
                              u"    object kxLabel1: TkxLabel\r\n"_s))
        << text.toStdString();

    std::unique_ptr<QObject> read(TextToComponent(text));
    auto* copy = qobject_cast<TkxPageControl*>(read.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->count(), 3);
    EXPECT_EQ(copy->tabText(0), u"Generales"_s);
    EXPECT_EQ(copy->tabText(2), u"Libres"_s);
    EXPECT_EQ(copy->Page(2)->objectName(), u"TabSheet3"_s);
    EXPECT_EQ(copy->Page(2)->PageControl(), copy);
    EXPECT_EQ(copy->ActivePage(), copy->Page(1));
    EXPECT_EQ(copy->TabPositionValue(), TkxPageControl::tpBottom);
    EXPECT_TRUE(copy->HotTrack());
    auto* label = copy->Page(1)->findChild<TkxLabel*>(u"kxLabel2"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), u"Varios:"_s);
    // Writing the copy again must give the same text, which also covers stored properties that
    // have no check of their own above.
    EXPECT_EQ(ComponentToText(copy), text);
}

TEST_F(PageControl, ReadsTheStandardDesignsPageControl)
{
    // ActivePage names TabSheet1 before that sheet appears in the text, so the name can only be
    // resolved once the pages have been read.
    const QString text = u"object PageControl: TkxPageControl\r\n"
                         u"  ActivePage = TabSheet1\r\n"
                         u"  HotTrack = True\r\n"
                         u"  object TabSheet1: TTabSheet\r\n"
                         u"    Caption = 'Generales'\r\n"
                         u"  end\r\n"
                         u"  object TabSheet2: TTabSheet\r\n"
                         u"    Caption = 'Varios'\r\n"
                         u"  end\r\n"
                         u"end\r\n"_s;
    std::unique_ptr<QObject> read(TextToComponent(text));
    auto* control = qobject_cast<TkxPageControl*>(read.get());
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->count(), 2);
    EXPECT_EQ(control->ActivePage()->objectName(), u"TabSheet1"_s);
    EXPECT_EQ(control->tabText(1), u"Varios"_s);
}

TEST_F(PageControl, APageLeavesItsControlWhenFreedOrMoved)
{
    TkxPageControl first, second;
    auto* page = new TTabSheet(&first);
    page->SetCaption(u"Uno"_s);
    // Moving takes the page out of the first control and carries its caption along as the tab
    // text. Deleting it must then drop the tab from the second.
    page->SetPageControl(&second);
    EXPECT_EQ(first.count(), 0);
    ASSERT_EQ(second.count(), 1);
    EXPECT_EQ(second.tabText(0), u"Uno"_s);
    delete page;
    EXPECT_EQ(second.count(), 0);
}

} // namespace

namespace {

// What a user sees: a designed record window's page control with labels,
// a button and a speed button on its first page.
TEST_F(PageControl, Screenshot)
{
    QWidget form;
    form.resize(420, 220);
    auto* control = new TkxPageControl(&form);
    control->setGeometry(0, 0, 420, 220);
    control->SetHotTrack(true);
    TTabSheet* first = nullptr;
    for (const QString& caption : {u"Generales"_s, u"Varios"_s, u"Libres"_s}) {
        auto* page = new TTabSheet(control);
        page->SetCaption(caption);
        if (!first) first = page;
    }
    int y = 16;
    std::vector<TkxLabel*> labels;
    for (const QString& caption : {u"Código:"_s, u"Nombre:"_s, u"Población:"_s}) {
        auto* label = new TkxLabel(first);
        labels.push_back(label);
        // The boxes stand at y 16, 40 and 64. The checks at the end recompute these places as 16 +
        // 24 * i, so both must change together.
        label->setGeometry(20, y, 100, 17);
        label->SetAlignment(TkxLabel::taRightJustify);
        label->SetCaption(caption);
        y += 24;
    }
    auto* button = new TkxButton(first);
    button->SetCaption(u"Aceptar"_s);
    button->setGeometry(200, 130, 90, 25);
    auto* speed = new TkxSpeedButton(first);
    speed->SetCaption(u"Ver ficha"_s);
    speed->setGeometry(300, 130, 90, 25);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QString path = KxScreenshotPath(u"kxStdCtrls_screenshot.png"_s);
    const QImage shot = KxCheckedShot(&form);
    EXPECT_TRUE(shot.save(path, "PNG"));
    // The first page shows: its captions and buttons drawn in place.
    EXPECT_EQ(KxControlsShownProblems(shot, &form, {labels[0], labels[1], labels[2], button, speed}).toStdString(), "");
    // The captions are right-justified in the 100 pixels placed for them:
    // text at the right end of each box, none at its left end.
    for (int i = 0; i < 3; ++i) {
        const QRect box(first->mapTo(&form, QPoint(20, 16 + 24 * i)), QSize(100, 17));
        // Cutting 80 off the left leaves the last 20 columns, which must hold more than 5 dark
        // pixels. Cutting 75 off the right leaves the first 25, which must hold none.
        EXPECT_GT(KxDarkPixels(shot, box.adjusted(80, 0, 0, 0), 0), 5) << labels[i]->Caption().toStdString();
        EXPECT_EQ(KxDarkPixels(shot, box.adjusted(0, 0, -75, 0), 0), 0) << labels[i]->Caption().toStdString();
    }
}

} // namespace
