// The main menu window over a small catalogue: the gradient fill, the
// area row with its arrows, sub-areas and modules greyed or opened by the
// user's rights, the remembered place and the dispatch of a module.
#include "app/ui/kxMainMenu.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModuls.h"
#include "framework/windows/kxModulsFactory.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPainter>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace app;

namespace {

TEST(GradientFillRect, TwentyColoursOverThirtyThreePixels)
{
    // 20 bands of 1 px from black to (190, 95, 19), then a 13 px strip in the end colour.
    QImage image(4, 33, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QColor begin(0, 0, 0), end(190, 95, 19);
    GradientFillRect(p, image.rect(), begin, 20, 0, end);
    p.end();
    for (int i = 0; i < 20; ++i) {
        // start + MulDiv(i, difference, N - 1), by hand: i * 190 / 19 = 10 i, i * 95 / 19 = 5 i, i * 19 / 19 = i.
        EXPECT_EQ(QColor(image.pixel(1, i)), QColor(10 * i, 5 * i, i)) << i;
    }
    for (int y = 20; y < 33; ++y) EXPECT_EQ(QColor(image.pixel(1, y)), end) << y;
}

TEST(GradientFillRect, ReverseDirectionsStartFromTheEndColourAndFewColoursFillPlain)
{
    QImage image(10, 3, QImage::Format_RGB32);
    QPainter p(&image);
    GradientFillRect(p, image.rect(), QColor(0, 0, 0), 2, 3, QColor(100, 100, 100));
    p.end();
    // Right to left: 2 bands of 5 px from the end colour to the begin colour.
    EXPECT_EQ(QColor(image.pixel(0, 1)), QColor(100, 100, 100));
    EXPECT_EQ(QColor(image.pixel(9, 1)), QColor(0, 0, 0));
    QImage plain(5, 5, QImage::Format_RGB32);
    QPainter q(&plain);
    GradientFillRect(q, plain.rect(), QColor(7, 8, 9), 1, 0, Qt::white);
    q.end();
    EXPECT_EQ(QColor(plain.pixel(4, 4)), QColor(7, 8, 9));
}

class Menu : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        Session() = TkxSession();
        Session().CurrentUserGroup = QStringLiteral("Ventas");
        // The entries of this catalogue have their windows (any window will do).
        for (const char* code : {"X001", "X002", "X003", "X004", "X010", "Y001", "Z001"}) RegisterTestWindow(QString::fromLatin1(code));
        // Area A: sub-areas A1 (two modules, one allowed), separator, A2 (none allowed).
        c.Add(0, {}, QStringLiteral("&Almacén"), 0, 0, 1);
        c.Add(1, {}, QStringLiteral("A1"), 0, 0, 1);
        c.Add(2, QStringLiteral("X001"), QStringLiteral("Entrar"), 0, 1, 1);
        c.Add(2, {}, QStringLiteral("-"), 0, 0, 1);
        c.Add(2, QStringLiteral("X002"), QStringLiteral("Buscar"), 0, 0, 1);
        c.Add(2, QStringLiteral("X003"), QStringLiteral("Oculto"), 0, 1, 0);
        c.Add(2, QStringLiteral("X004"), QStringLiteral("Restringido"), 1, 1, 1);
        c.Add(1, {}, QStringLiteral("-"), 0, 0, 1);
        c.Add(1, {}, QStringLiteral("A2"), 0, 0, 1);
        c.Add(2, QStringLiteral("X010"), QStringLiteral("Nada"), 0, 0, 1);
        c.Add(0, {}, QStringLiteral("Ventas"), 0, 0, 1);
        c.Add(1, {}, QStringLiteral("B1"), 0, 0, 1);
        c.Add(2, QStringLiteral("Y001"), QStringLiteral("Entrar"), 0, 1, 1);
        c.Add(0, {}, QStringLiteral("Sistema"), 0, 0, 1);
        c.Add(1, {}, QStringLiteral("C1"), 0, 0, 1);
        c.Add(2, QStringLiteral("Z001"), QStringLiteral("Entrar"), 0, 1, 1);
    }
    void TearDown() override { Session() = TkxSession(); }

    std::unique_ptr<TMainMenuForm> NewMenu()
    {
        auto menu = std::make_unique<TMainMenuForm>();
        menu->AfterConstruction();
        menu->SetCatalogue(&c);
        menu->BuildAreas();
        return menu;
    }
    static void RegisterTestWindow(const QString& code)
    {
        if (!IsModuleClassRegistered(QStringLiteral("Tqz") + code)) RegisterModuleClass<TkxModuleForm>(QStringLiteral("Tqz") + code);
    }
    static void Press(QWidget* w, int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    QTemporaryDir dir;
    TkxModulesCollection c;
};

TEST_F(Menu, AreasWithoutTheAmpersandAndArrowsWrapAround)
{
    auto menu = NewMenu();
    EXPECT_EQ(menu->AreaCaptions(), (QStringList{"Almacén", "Ventas", "Sistema"}));
    menu->OpenArea(2);
    Press(menu.get(), Qt::Key_Right);
    EXPECT_EQ(menu->CurrentArea(), 0);
    Press(menu.get(), Qt::Key_Left);
    EXPECT_EQ(menu->CurrentArea(), 2);
    EXPECT_EQ(menu->SubAreaCaptions(), QStringList{"C1"});
}

TEST_F(Menu, DownOnTheLastRowGoesToTheFirstAndUpOnTheFirstToTheLastInBothGrids)
{
    auto menu = NewMenu();
    QStringList run;
    menu->OnExecuteModule = [&](TkxModule* m) { run << m->Code; };
    menu->OpenArea(0);
    auto* subAreas = menu->findChild<QWidget*>(QStringLiteral("gridSubAreas"));
    auto* modules = menu->findChild<QWidget*>(QStringLiteral("gridModuls"));
    ASSERT_NE(subAreas, nullptr);
    ASSERT_NE(modules, nullptr);
    auto subAreaRow = [&] {
        menu->DoneModule();
        return TkxApplicationRegistry(MainMenuRegistryKey()).ReadInteger(QStringLiteral("SubAreaActual"), -9);
    };

    // Sub-areas A1, -, A2: Up on A1 goes to A2, Down on A2 back to A1,
    // which Enter then opens.
    menu->SelectSubArea(0);
    Press(subAreas, Qt::Key_Up);
    EXPECT_EQ(subAreaRow(), 2);
    Press(subAreas, Qt::Key_Down);
    EXPECT_EQ(subAreaRow(), 0);
    Press(subAreas, Qt::Key_Return);
    ASSERT_TRUE(menu->ModulePanelShown());

    // Modules Entrar, -, Buscar, Restringido: each step is checked by running
    // the row Enter is pressed on.
    struct Step {
        int key;
        const char* code;
    };
    const Step steps[] = {
        {Qt::Key_Up, "X004"},   // first to last
        {Qt::Key_Down, "X001"}, // last to first
        {Qt::Key_Down, "X002"}, // over the separator
        {Qt::Key_Up, "X001"},   // back over it
    };
    menu->SelectModule(0);
    for (const Step& s : steps) {
        Press(modules, s.key);
        Press(modules, Qt::Key_Return);
        ASSERT_FALSE(run.isEmpty());
        EXPECT_EQ(run.takeLast(), QString::fromLatin1(s.code)) << (s.key == Qt::Key_Up ? "Up" : "Down");
    }
}

TEST_F(Menu, SubAreasWithoutAnyRightAreGreyedAndDoNotOpen)
{
    auto menu = NewMenu();
    menu->OpenArea(0);
    EXPECT_EQ(menu->SubAreaCaptions(), (QStringList{"A1", "-", "A2"}));
    EXPECT_EQ(menu->GreyedSubAreas(), QList<int>{2});
    menu->OpenSubArea(2);
    EXPECT_FALSE(menu->ModulePanelShown());
}

TEST_F(Menu, ModulesShowTheVisibleOnesGreyingWhatTheUserMayNotRun)
{
    auto menu = NewMenu();
    menu->OpenArea(0);
    menu->OpenSubArea(0);
    ASSERT_TRUE(menu->ModulePanelShown());
    EXPECT_EQ(menu->ModuleCaptions(), (QStringList{"Entrar", "-", "Buscar", "Restringido"}));
    // Buscar has no access; Restringido is restricted and the user is no administrator.
    EXPECT_EQ(menu->GreyedModules(), (QList<int>{2, 3}));
    Session().CurrentUserGroup = QStringLiteral("admin");
    menu->Refresh();
    EXPECT_EQ(menu->GreyedModules(), (QList<int>{2}));
}

TEST_F(Menu, ClickingTheOpenSubAreaClosesItsPanelAndAgainReopensIt)
{
    auto menu = NewMenu();
    menu->OpenArea(0);
    menu->OpenSubArea(0);
    EXPECT_TRUE(menu->ModulePanelShown());
    menu->OpenSubArea(0);
    EXPECT_FALSE(menu->ModulePanelShown());
    menu->OpenSubArea(0);
    EXPECT_TRUE(menu->ModulePanelShown());
    Press(menu.get(), Qt::Key_Escape);
    EXPECT_FALSE(menu->ModulePanelShown());
}

TEST_F(Menu, RunningARowHandsItsEntryToTheMainWindow)
{
    auto menu = NewMenu();
    QStringList run;
    menu->OnExecuteModule = [&](TkxModule* m) { run << m->Code; };
    menu->OpenArea(0);
    menu->OpenSubArea(0);
    menu->RunModule(0);
    menu->RunModule(1); // a separator: nothing
    menu->RunModule(2);
    EXPECT_EQ(run, (QStringList{"X001", "X002"}));
}

TEST_F(Menu, EntriesWithoutTheirWindowAreDisabledWithATooltipAndOpenOnceRegistered)
{
    // V001 has its window, V901 and V902 not yet; SI201 is one of the main
    // window's own commands, which need no window class.
    c.Clear();
    RegisterTestWindow(QStringLiteral("V001"));
    c.Add(0, {}, QStringLiteral("Pruebas"), 0, 0, 1);
    c.Add(1, {}, QStringLiteral("Hechas y por hacer"), 0, 0, 1);
    c.Add(2, QStringLiteral("V001"), QStringLiteral("Hecha"), 0, 1, 1);
    c.Add(2, {}, QStringLiteral("-"), 0, 0, 1);
    c.Add(2, QStringLiteral("V901"), QStringLiteral("Por hacer"), 0, 1, 1);
    c.Add(2, QStringLiteral("SI201"), QStringLiteral("Cambiar Contraseña"), 0, 1, 1);
    c.Add(1, {}, QStringLiteral("Solo por hacer"), 0, 0, 1);
    c.Add(2, QStringLiteral("V902"), QStringLiteral("Por hacer"), 0, 1, 1);
    auto menu = NewMenu();
    menu->resize(560, 300);
    // The handler opens the window as the main window does.
    QStringList opened;
    menu->OnExecuteModule = [&](TkxModule* m) {
        TkxModuleForm* window = CreateModule(QStringLiteral("Tqz") + m->Code);
        opened << window->ClassName();
        FreeModule(window);
    };
    const QString unavailable = QStringLiteral("No disponible en esta versión");

    menu->OpenArea(0);
    EXPECT_EQ(menu->GreyedSubAreas(), QList<int>{1});
    EXPECT_EQ(menu->SubAreaToolTip(1), unavailable);
    EXPECT_TRUE(menu->SubAreaToolTip(0).isEmpty());
    menu->OpenSubArea(1);
    EXPECT_FALSE(menu->ModulePanelShown());

    menu->OpenSubArea(0);
    ASSERT_TRUE(menu->ModulePanelShown());
    EXPECT_EQ(menu->GreyedModules(), QList<int>{2});
    EXPECT_EQ(menu->ModuleToolTip(2), unavailable);
    EXPECT_TRUE(menu->ModuleToolTip(0).isEmpty());
    EXPECT_TRUE(menu->ModuleToolTip(3).isEmpty());
    // The mouse resting on the row shows the tooltip (rows of 20 px, separator 10 px).
    auto* modules = menu->findChild<QWidget*>(QStringLiteral("gridModuls"));
    ASSERT_NE(modules, nullptr);
    const QPoint onRow(20, 20 + 10 + 10);
    QHelpEvent help(QEvent::ToolTip, onRow, modules->mapToGlobal(onRow));
    QCoreApplication::sendEvent(modules, &help);
    EXPECT_EQ(QToolTip::text(), unavailable);
    QToolTip::hideText();

    const QString shot = KxScreenshotPath(QStringLiteral("kxMainMenu_unavailable.png"));
    ASSERT_TRUE(KxSaveCheckedShot(menu.get(), shot));

    menu->RunModule(0);
    menu->RunModule(2);
    EXPECT_EQ(opened, QStringList{QStringLiteral("TqzV001")});

    // Registered at run time: the entry opens at once.
    RegisterTestWindow(QStringLiteral("V901"));
    menu->Refresh();
    EXPECT_TRUE(menu->GreyedModules().isEmpty());
    EXPECT_TRUE(menu->ModuleToolTip(2).isEmpty());
    menu->RunModule(2);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("TqzV001"), QStringLiteral("TqzV901")}));
}

TEST_F(Menu, TheRememberedPlaceIsRestoredAndAHiddenPanelStaysClosed)
{
    QMdiArea area;
    area.resize(1000, 700);
    SetModuleMdiArea(&area);
    {
        TkxApplicationRegistry reg(MainMenuRegistryKey());
        reg.WriteInteger(QStringLiteral("AreaActual"), 1);
        reg.WriteInteger(QStringLiteral("SubAreaActual"), 0);
        reg.WriteInteger(QStringLiteral("ModulActual"), 0);
    }
    {
        auto* menu = NewMenu().release();
        menu->ShowModule();
        EXPECT_EQ(menu->CurrentArea(), 1);
        EXPECT_TRUE(menu->ModulePanelShown());
        EXPECT_EQ(menu->ModuleCaptions(), QStringList{"Entrar"});
        menu->OpenArea(0);
        FreeModule(menu);
    }
    {
        TkxApplicationRegistry reg(MainMenuRegistryKey());
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("AreaActual"), 9), 0);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("ModulActual"), 9), -1);
    }
    {
        // Out of range falls back to the first area; -1 keeps the panel closed.
        TkxApplicationRegistry(MainMenuRegistryKey()).WriteInteger(QStringLiteral("AreaActual"), 7);
        auto* menu = NewMenu().release();
        menu->ShowModule();
        EXPECT_EQ(menu->CurrentArea(), 0);
        EXPECT_FALSE(menu->ModulePanelShown());
        FreeModule(menu);
    }
    SetModuleMdiArea(nullptr);
}

} // namespace
