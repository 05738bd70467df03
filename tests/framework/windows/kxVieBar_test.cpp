#include "framework/windows/kxVieBar.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>

namespace {

// The default geometry: 185 by 21 with a raised outer bevel of 1 pixel
// leaves the rectangle (1, 1) .. (184, 20), right and bottom excluded.
const QRect DefaultClient(0, 0, 185, 21);
const QRect DefaultInner(1, 1, 183, 19);

void Enter(TkxViewBar& bar)
{
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(bar.mapToGlobal(QPoint(10, 10))));
    QApplication::sendEvent(&bar, &enter);
}

void Leave(TkxViewBar& bar)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
}

void Press(TkxViewBar& bar)
{
    const QPoint at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(bar.mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
}

// The arrow's pixels as rows of letters, one letter per colour given in
// `names`, '.' where nothing is drawn.
std::vector<std::string> Picture(const std::vector<TkxArrowPixel>& pixels, QPoint at,
                                 const std::map<QRgb, char>& names)
{
    std::vector<std::string> rows(5, std::string(8, '.'));
    for (const TkxArrowPixel& p : pixels) {
        const QPoint local = p.At - at;
        if (local.y() < 0 || local.y() >= 5 || local.x() < 0 || local.x() >= 8) {
            ADD_FAILURE() << "pixel outside the arrow at " << local.x() << "," << local.y();
            continue;
        }
        rows[size_t(local.y())][size_t(local.x())] = names.at(p.Color.rgb());
    }
    return rows;
}

// Leftmost column in [from, to) of `image`, on rows [top, bottom), whose
// pixel differs from `background`; -1 when none.
int LeftmostInk(const QImage& image, int from, int to, int top, int bottom, const QColor& background)
{
    for (int x = from; x < to; ++x)
        for (int y = top; y < bottom; ++y)
            if (image.pixelColor(x, y).rgb() != background.rgb()) return x;
    return -1;
}

} // namespace

TEST(ViewBarRulesTest, InnerRectShrinksByBevelsAndBorder)
{
    struct Case {
        const char* name;
        TkxBevelCut outer, inner;
        int bevelWidth, borderWidth;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {"defaults", TkxBevelCut::Raised, TkxBevelCut::None, 1, 0, QRect(1, 1, 183, 19)},
        {"no bevels", TkxBevelCut::None, TkxBevelCut::None, 1, 0, QRect(0, 0, 185, 21)},
        {"both bevels, width 2, border 3", TkxBevelCut::Lowered, TkxBevelCut::Raised, 2, 3, QRect(7, 7, 171, 7)},
        {"space counts as a bevel", TkxBevelCut::Space, TkxBevelCut::None, 2, 0, QRect(2, 2, 181, 17)},
        {"inner only with border", TkxBevelCut::None, TkxBevelCut::Lowered, 1, 1, QRect(2, 2, 181, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewBarInnerRect(DefaultClient, c.outer, c.inner, c.bevelWidth, c.borderWidth), c.expected);
    }
}

// Left: 5 right of the left edge; right: right - 8 - 5. Centre:
// (top + bottom - 5) / 2; top: top + 2; bottom: bottom - 5 - 2.
TEST(ViewBarRulesTest, ArrowOriginFollowsTheAlignment)
{
    struct Case {
        TkxArrowAlignment alignment;
        QPoint expected;
    };
    // Inner rectangle: left 1, right 184, top 1, bottom 20.
    const std::vector<Case> cases = {
        {vbLeftCenter, QPoint(6, 8)},  {vbLeftTop, QPoint(6, 3)},  {vbLeftBottom, QPoint(6, 13)},
        {vbRightCenter, QPoint(171, 8)}, {vbRightTop, QPoint(171, 3)}, {vbRightBottom, QPoint(171, 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        EXPECT_EQ(ViewBarArrowOrigin(DefaultInner, c.alignment), c.expected);
        EXPECT_EQ(ViewBarArrowRect(DefaultInner, c.alignment), QRect(c.expected, QSize(8, 5)));
    }
}

TEST(ViewBarRulesTest, CaptionStartsNinePixelsInPlusTheArrowOnTheLeft)
{
    struct Case {
        const char* name;
        bool arrowVisible;
        TkxArrowAlignment alignment;
        int expected;
    };
    const std::vector<Case> cases = {
        {"arrow on the left", true, vbLeftCenter, 1 + 9 + 8},
        {"arrow on the left, top", true, vbLeftTop, 1 + 9 + 8},
        {"arrow on the right", true, vbRightBottom, 1 + 9},
        {"arrow hidden", false, vbLeftCenter, 1 + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewBarCaptionLeft(DefaultInner, c.arrowVisible, c.alignment), c.expected);
    }
}

TEST(ViewBarRulesTest, ArrowColourIsTheInColourOnlyWhileHotWithAutoChange)
{
    const QColor in(Qt::yellow), out(Qt::gray);
    struct Case {
        bool hot, autoChange;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {true, true, in}, {true, false, out}, {false, true, out}, {false, false, out}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hot " << c.hot << " auto " << c.autoChange);
        EXPECT_EQ(ViewBarArrowColor(c.hot, c.autoChange, in, out), c.expected);
    }
}

TEST(ViewBarRulesTest, ArrowPixelsFlatAndThreeD)
{
    const QColor arrow(Qt::yellow), shadow(128, 128, 128), highlight(Qt::white), frame(Qt::black);
    const std::map<QRgb, char> names = {
        {arrow.rgb(), 'C'}, {shadow.rgb(), 'S'}, {highlight.rgb(), 'H'}, {frame.rgb(), 'F'}};
    const QPoint at(20, 30);

    const std::vector<std::string> flat = {
        "CCCCCCCC",
        ".CCCCCC.",
        "..CCCC..",
        "...CC...",
        "........",
    };
    EXPECT_EQ(Picture(ViewBarArrowPixels(at, arrow, false, shadow, highlight, frame), at, names), flat);

    // Top row in the button shadow colour; the shadow edge (0,0)..(3,3) and
    // the highlight edge (7,1)..(4,4) over the inner rows.
    const std::vector<std::string> threeD = {
        "SSSSSSSS",
        ".SCCCCCH",
        "..SCCCH.",
        "...SCH..",
        "....H...",
    };
    EXPECT_EQ(Picture(ViewBarArrowPixels(at, arrow, true, shadow, highlight, frame), at, names), threeD);

    // An arrow in the shadow colour gets its top row in the window frame
    // colour.
    const std::vector<std::string> shadowArrow = {
        "SFFFFFFF",
        ".SSSSSSH",
        "..SSSSH.",
        "...SSH..",
        "....H...",
    };
    EXPECT_EQ(Picture(ViewBarArrowPixels(at, shadow, true, shadow, highlight, frame), at, names), shadowArrow);
}

TEST(ViewBarRulesTest, BevelTextCopies)
{
    const QColor shadow(Qt::darkGray), highlight(Qt::white), font(Qt::black);
    struct Case {
        TTextBevel bevel;
        std::vector<TkxTextCopy> expected;
    };
    const std::vector<Case> cases = {
        {tbNone, {{QPoint(0, 0), font}}},
        {tbLowered, {{QPoint(1, 1), highlight}, {QPoint(-1, -1), shadow}, {QPoint(0, 0), font}}},
        {tbRaised, {{QPoint(1, 1), shadow}, {QPoint(-1, -1), highlight}, {QPoint(0, 0), font}}},
        {tbShadowed, {{QPoint(1, 1), shadow}, {QPoint(0, 0), font}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.bevel));
        EXPECT_EQ(BevelTextCopies(c.bevel, shadow, highlight, font), c.expected);
    }
}

// DrawBevelText against plain text: each copy is the plain text's pixels
// moved by the copy's offset, drawn in order, the text itself last.
TEST(ViewBarRulesTest, DrawBevelTextDrawsTheShiftedCopies)
{
    const QColor shadow(200, 0, 0), highlight(0, 0, 200), ink(Qt::black), paper(Qt::white);
    const QRect rect(0, 0, 60, 24);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    QFont font;
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPixelSize(14);

    auto canvas = [&] {
        QImage image(rect.size(), QImage::Format_RGB32);
        image.fill(paper);
        return image;
    };
    // The plain text, drawn at (4, 0) so that copies moved by one pixel stay
    // on the canvas.
    QImage plain = canvas();
    {
        QPainter p(&plain);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(rect.translated(4, 0), flags, QStringLiteral("Hl"));
    }
    ASSERT_NE(plain, canvas()) << "the plain text left no ink";
    auto expected = [&](const std::vector<std::pair<QPoint, QColor>>& copies) {
        QImage image = canvas();
        for (const auto& [offset, color] : copies)
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x)
                    if (plain.pixelColor(x, y) == ink) image.setPixelColor(x + offset.x(), y + offset.y(), color);
        return image;
    };
    struct Case {
        TTextBevel bevel;
        std::vector<std::pair<QPoint, QColor>> copies;
    };
    const std::vector<Case> cases = {
        {tbNone, {{QPoint(0, 0), ink}}},
        {tbLowered, {{QPoint(1, 1), highlight}, {QPoint(-1, -1), shadow}, {QPoint(0, 0), ink}}},
        {tbRaised, {{QPoint(1, 1), shadow}, {QPoint(-1, -1), highlight}, {QPoint(0, 0), ink}}},
        {tbShadowed, {{QPoint(1, 1), shadow}, {QPoint(0, 0), ink}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.bevel));
        QImage drawn = canvas();
        {
            QPainter p(&drawn);
            p.setFont(font);
            p.setPen(ink);
            DrawBevelText(QStringLiteral("Hl"), p, rect.translated(4, 0), c.bevel, shadow, highlight, flags);
        }
        EXPECT_TRUE(drawn == expected(c.copies));
    }
}

TEST(ViewBarRulesTest, CaptionAccelerator)
{
    struct Case {
        const char* caption;
        QChar expected;
    };
    const std::vector<Case> cases = {
        {"&Lista", QChar(u'L')}, {"Li&sta", QChar(u'S')}, {"A&&B", QChar()},
        {"A&&&b", QChar(u'B')},  {"Lista", QChar()},       {"Lista&", QChar()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(CaptionAccelerator(QString::fromUtf8(c.caption)), c.expected);
    }
}

TEST(ViewBarTest, Defaults)
{
    TkxViewBar bar;
    EXPECT_EQ(bar.size(), QSize(185, 21));
    EXPECT_EQ(bar.BevelOuter(), TkxBevelCut::Raised);
    EXPECT_EQ(bar.BevelInner(), TkxBevelCut::None);
    EXPECT_EQ(bar.BevelWidth(), 1);
    EXPECT_EQ(bar.BorderWidth(), 0);
    EXPECT_EQ(bar.TextBevel(), tbNone);
    EXPECT_TRUE(bar.ArrowVisible());
    EXPECT_EQ(bar.ArrowAlignment(), vbLeftCenter);
    EXPECT_TRUE(bar.Arrow3D());
    EXPECT_EQ(bar.ColorArrowIn(), QColor(Qt::yellow));
    EXPECT_EQ(bar.ColorArrowOut(), bar.BevelColorShadow());
    EXPECT_TRUE(bar.AutoChangeColorArrow());
    EXPECT_FALSE(bar.Transparent());
    EXPECT_TRUE(bar.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(bar.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(bar.ViewBarPopUpMenu(), nullptr);
}

// A click while the mouse is over the bar fires OnDropDown and opens the
// menu at the bar's bottom-left corner; a click while not hot only makes the
// bar hot; without a menu nothing opens.
TEST(ViewBarTest, ClickDropsDownTheMenuBelowTheBar)
{
    struct Case {
        const char* name;
        bool withMenu;
        bool arrowVisible;
    };
    const std::vector<Case> cases = {
        {"with menu", true, true},
        {"without menu", false, true},
        {"arrow hidden", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 100);
        auto* bar = new TkxViewBar(&window);
        bar->move(10, 20);
        bar->SetCaption(QStringLiteral("Lista"));
        bar->SetArrowVisible(c.arrowVisible);
        QMenu menu;
        menu.addAction(QStringLiteral("Seleccionar todo"));
        if (c.withMenu) bar->SetViewBarPopUpMenu(&menu);
        int dropDowns = 0;
        bool menuOpenAtDropDown = true;
        bar->OnDropDown = [&] {
            ++dropDowns;
            menuOpenAtDropDown = menu.isVisible();
        };
        window.show();

        Enter(*bar);
        EXPECT_TRUE(bar->Hot());
        Press(*bar);
        EXPECT_EQ(dropDowns, 1);
        EXPECT_FALSE(menuOpenAtDropDown) << "OnDropDown fires before the menu opens";
        EXPECT_FALSE(bar->Hot());
        EXPECT_EQ(menu.isVisible(), c.withMenu);
        if (c.withMenu) {
            EXPECT_EQ(menu.pos(), bar->mapToGlobal(QPoint(0, bar->height())));
            menu.close();
        } else {
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }

        // Not hot now: the next click makes it hot, the one after drops down.
        Press(*bar);
        EXPECT_EQ(dropDowns, 1);
        EXPECT_TRUE(bar->Hot());
        Press(*bar);
        EXPECT_EQ(dropDowns, 2);
        menu.close();
    }
}

TEST(ViewBarTest, MouseLeaveClearsHot)
{
    TkxViewBar bar;
    bar.show();
    Enter(bar);
    EXPECT_TRUE(bar.Hot());
    Leave(bar);
    EXPECT_FALSE(bar.Hot());
}

// The accelerator of the caption drops the bar down while it is enabled; a
// disabled bar ignores it, ignores mouse enter and shows the default cursor.
TEST(ViewBarTest, AcceleratorAndDisabledBar)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        QWidget window;
        window.resize(300, 100);
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new TkxViewBar(&window);
        layout->addWidget(bar);
        bar->SetCaption(QStringLiteral("&Lista"));
        bar->setEnabled(enabled);
        int dropDowns = 0;
        bar->OnDropDown = [&] { ++dropDowns; };
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
        EXPECT_EQ(dropDowns, enabled ? 1 : 0);
        EXPECT_FALSE(bar->Hot());
        QTest::keyClick(&window, Qt::Key_X, Qt::AltModifier);
        EXPECT_EQ(dropDowns, enabled ? 1 : 0) << "another key is not the accelerator";

        Enter(*bar);
        EXPECT_EQ(bar->Hot(), enabled);
        EXPECT_EQ(bar->cursor().shape(), enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
}

TEST(ViewBarTest, CaptionChangeMovesTheAccelerator)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new TkxViewBar(&window);
    layout->addWidget(bar);
    bar->SetCaption(QStringLiteral("&Lista"));
    bar->SetCaption(QStringLiteral("&Mes"));
    int dropDowns = 0;
    bar->OnDropDown = [&] { ++dropDowns; };
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(dropDowns, 0);
    QTest::keyClick(&window, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(dropDowns, 1);
}

// With Transparent on the parent's background shows through the bar; off,
// the bar fills itself with its colour. The raised bevel is light on the
// top-left and dark on the bottom-right.
TEST(ViewBarTest, TransparentShowsTheParentAndBevelsAreDrawn)
{
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        QWidget parent;
        parent.resize(185, 21);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, QColor(200, 0, 0));
        parent.setPalette(pal);
        parent.setAutoFillBackground(true);
        auto* bar = new TkxViewBar(&parent);
        bar->setGeometry(0, 0, 185, 21);
        bar->SetColor(QColor(0, 0, 200));
        bar->SetBevelColorHighLight(QColor(0, 255, 0));
        bar->SetBevelColorShadow(QColor(0, 100, 0));
        bar->SetTransparent(transparent);
        EXPECT_EQ(bar->testAttribute(Qt::WA_OpaquePaintEvent), !transparent);
        parent.show();
        const QImage image = parent.grab().toImage();
        const QColor inside = image.pixelColor(150, 10);
        EXPECT_EQ(inside, transparent ? QColor(200, 0, 0) : QColor(0, 0, 200));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 255, 0));
        EXPECT_EQ(image.pixelColor(100, 0), QColor(0, 255, 0));
        EXPECT_EQ(image.pixelColor(184, 20), QColor(0, 100, 0));
        EXPECT_EQ(image.pixelColor(100, 20), QColor(0, 100, 0));
    }
}

// Raised bevels are light on the top-left and dark on the bottom-right,
// lowered ones the other way; the border band between them is in the bar's
// colour.
TEST(ViewBarTest, BevelsAndBorderBand)
{
    const QColor light(0, 255, 0), dark(0, 100, 0), face(0, 0, 200);
    struct Case {
        const char* name;
        TkxBevelCut outer, inner;
        int border;
        std::vector<std::pair<QPoint, QColor>> pixels;
    };
    const std::vector<Case> cases = {
        {"raised outer", TkxBevelCut::Raised, TkxBevelCut::None, 0,
         {{QPoint(0, 0), light}, {QPoint(184, 20), dark}, {QPoint(1, 1), face}}},
        {"lowered outer", TkxBevelCut::Lowered, TkxBevelCut::None, 0,
         {{QPoint(0, 0), dark}, {QPoint(184, 20), light}, {QPoint(1, 1), face}}},
        {"raised outer, border 1, lowered inner", TkxBevelCut::Raised, TkxBevelCut::Lowered, 1,
         {{QPoint(0, 0), light},
          {QPoint(1, 1), face},
          {QPoint(183, 19), face},
          {QPoint(2, 2), dark},
          {QPoint(182, 18), light},
          {QPoint(3, 3), face}}},
        {"no bevels", TkxBevelCut::None, TkxBevelCut::None, 0, {{QPoint(0, 0), face}, {QPoint(184, 20), face}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TkxViewBar bar;
        bar.SetColor(face);
        bar.SetBevelColorHighLight(light);
        bar.SetBevelColorShadow(dark);
        bar.SetBevelOuter(c.outer);
        bar.SetBevelInner(c.inner);
        bar.SetBorderWidth(c.border);
        bar.SetArrowVisible(false);
        bar.show();
        const QImage image = bar.grab().toImage();
        for (const auto& [at, color] : c.pixels) {
            SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
            EXPECT_EQ(image.pixelColor(at), color);
        }
    }
}

// At most 255 characters of the caption are drawn.
TEST(ViewBarTest, CaptionIsCutAt255Characters)
{
    auto render = [](const QString& caption) {
        TkxViewBar bar;
        bar.resize(4000, 21);
        bar.SetCaption(caption);
        bar.show();
        return bar.grab().toImage();
    };
    const QString full(255, u'M');
    EXPECT_EQ(render(full), render(full + QStringLiteral("MMM")));
    EXPECT_NE(render(full.left(254)), render(full));
}

// The painted arrow takes ColorArrowIn while hot, ColorArrowOut otherwise;
// the caption starts 9 pixels in, 8 more with a visible arrow on the left.
TEST(ViewBarTest, PaintsArrowColourAndCaptionPlace)
{
    TkxViewBar bar;
    bar.SetCaption(QStringLiteral("MMMM"));
    bar.SetColor(QColor(0, 0, 200));
    bar.SetArrow3D(false);
    bar.SetColorArrowOut(QColor(10, 10, 10));
    bar.show();
    const QPoint arrow = ViewBarArrowOrigin(DefaultInner, vbLeftCenter);
    const QPoint arrowMiddle = arrow + QPoint(3, 2);

    EXPECT_EQ(bar.grab().toImage().pixelColor(arrowMiddle), QColor(10, 10, 10));
    Enter(bar);
    EXPECT_EQ(bar.grab().toImage().pixelColor(arrowMiddle), QColor(Qt::yellow));
    Leave(bar);
    EXPECT_EQ(bar.grab().toImage().pixelColor(arrowMiddle), QColor(10, 10, 10));

    // Caption: the first inked column right of the arrow, and with the arrow
    // hidden the first inked column at all, is the caption's start (a glyph
    // may begin a pixel or two inside its box).
    const int withArrow = LeftmostInk(bar.grab().toImage(), arrow.x() + 8, 120, 2, 19, QColor(0, 0, 200));
    EXPECT_GE(withArrow, 18);
    EXPECT_LE(withArrow, 20);
    bar.SetArrowVisible(false);
    const int withoutArrow = LeftmostInk(bar.grab().toImage(), 1, 120, 2, 19, QColor(0, 0, 200));
    EXPECT_GE(withoutArrow, 10);
    EXPECT_LE(withoutArrow, 12);

    // The caption is drawn in the font colour (the foreground of the
    // palette).
    QPalette pal = bar.palette();
    pal.setColor(bar.foregroundRole(), QColor(0, 210, 0));
    bar.setPalette(pal);
    const QImage image = bar.grab().toImage();
    bool found = false;
    for (int x = 10; x < 120 && !found; ++x)
        for (int y = 2; y < 19 && !found; ++y) found = image.pixelColor(x, y) == QColor(0, 210, 0);
    EXPECT_TRUE(found);
}

// The view bar as a grid panel's title bar and as a calendar month title,
// saved for a look.
TEST(ViewBarTest, Screenshot)
{
    QWidget window;
    window.resize(260, 90);
    auto* layout = new QVBoxLayout(&window);
    auto* list = new TkxViewBar(&window);
    list->SetCaption(QStringLiteral("&Lista"));
    list->setFixedHeight(21);
    layout->addWidget(list);
    auto* month = new TkxViewBar(&window);
    month->SetCaption(QStringLiteral("Diciembre 2026"));
    month->SetArrowAlignment(vbRightCenter);
    month->SetTextBevel(tbRaised);
    month->SetBevelOuter(TkxBevelCut::Lowered);
    month->setFixedHeight(21);
    layout->addWidget(month);
    auto* hot = new TkxViewBar(&window);
    hot->SetCaption(QStringLiteral("Ver"));
    hot->setFixedHeight(21);
    layout->addWidget(hot);
    window.show();
    Enter(*hot);

    const QPixmap shot = QPixmap::fromImage(KxCheckedShot(&window));
    const QString file = KxScreenshotPath(QStringLiteral("kxViewBar_screenshot.png"));
    ASSERT_TRUE(shot.save(file, "PNG"));
    EXPECT_FALSE(shot.isNull());
}
