// The access-rights editor over a small catalogue: what it shows, the tick
// of a sub-area, the flip of a module, entries that cannot be granted, the
// keyboard, and the question on closing.
#include "app/ui/kxMenuAccess.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModuls.h"
#include "framework/windows/kxModulsFactory.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        Session() = TkxSession();
        // The entries of this catalogue have their windows (any window will do).
        for (const char* code : {"X001", "X002", "X004", "X010", "Y001", "Z001"}) RegisterTestWindow(QString::fromLatin1(code));
        c.Add(0, {}, QStringLiteral("&Almacén"), 0, 1, 1);
        c.Add(1, {}, QStringLiteral("A1"), 0, 1, 1);
        c.Add(2, QStringLiteral("X001"), QStringLiteral("Entrar"), 0, 1, 1);
        c.Add(2, {}, QStringLiteral("-"), 0, 1, 1);
        c.Add(2, QStringLiteral("X002"), QStringLiteral("Buscar"), 0, 1, 1);
        c.Add(2, QStringLiteral("X004"), QStringLiteral("Restringido"), 1, 1, 1);
        c.Add(1, {}, QStringLiteral("-"), 0, 1, 1);
        c.Add(1, {}, QStringLiteral("A2"), 0, 1, 1);
        c.Add(2, QStringLiteral("X010"), QStringLiteral("Solo restringido"), 1, 1, 1);
        c.Add(0, {}, QStringLiteral("Ventas"), 0, 1, 1);
        c.Add(1, {}, QStringLiteral("B1"), 0, 1, 1);
        c.Add(2, QStringLiteral("Y001"), QStringLiteral("Entrar"), 0, 1, 1);
        c.Add(0, {}, QStringLiteral("Sistema"), 0, 1, 1);
        c.Add(1, {}, QStringLiteral("C1"), 0, 1, 1);
        c.Add(2, QStringLiteral("Z001"), QStringLiteral("Entrar"), 0, 1, 1);
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(m_presenter);
        Session() = TkxSession();
    }
    std::unique_ptr<TMenuAccess> NewEditor()
    {
        auto editor = std::make_unique<TMenuAccess>();
        editor->AfterConstruction();
        editor->LoadCatalogue(c);
        editor->BuildAreas();
        return editor;
    }
    static void RegisterTestWindow(const QString& code)
    {
        if (!IsModuleClassRegistered(QStringLiteral("Tqz") + code)) RegisterModuleClass<TkxModuleForm>(QStringLiteral("Tqz") + code);
    }
    // The access bytes of the editor's copy, in catalogue order.
    static std::string Bytes(const TMenuAccess& e)
    {
        QString bytes;
        for (int i = 0; i < e.Catalogue().Count(); ++i) bytes += QString::number(e.Catalogue()[i]->Access);
        return bytes.toStdString();
    }
    static void Press(QWidget* w, int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    QTemporaryDir dir;
    TkxModulesCollection c;
    QStringList asked;
    int answer = mrYes;

private:
    TkxMessagePresenter m_presenter;
};

TEST_F(Editor, TheCopyStartsWithNothingGrantedAndShowsTheFirstArea)
{
    auto e = NewEditor();
    EXPECT_EQ(Bytes(*e), "000000000000000");
    EXPECT_EQ(e->Catalogue().Count(), c.Count());
    EXPECT_EQ(e->Catalogue()[5]->Restricted, 1);
    EXPECT_EQ(e->AreaCaptions(), (QStringList{"Almacén", "Ventas", "Sistema"}));
    EXPECT_EQ(e->CurrentArea(), 0);
    EXPECT_EQ(e->SubAreaCaptions(), (QStringList{"A1", "-", "A2"}));
    EXPECT_FALSE(e->ModuleListShown());
    EXPECT_FALSE(e->SubAreaTicked(0));
    EXPECT_FALSE(e->Changed());
}

TEST_F(Editor, TickingASubAreaGrantsItsModulesButNotTheRestrictedOnes)
{
    auto e = NewEditor();
    e->TickSubArea(0);
    EXPECT_EQ(Bytes(*e), "001010000000000");
    EXPECT_TRUE(e->SubAreaTicked(0));
    EXPECT_TRUE(e->Changed());
    // The module list of that sub-area opens.
    EXPECT_EQ(e->ShownSubArea(), 0);
    EXPECT_EQ(e->ModuleCaptions(), (QStringList{"Entrar", "-", "Buscar", "Restringido"}));
    EXPECT_EQ(e->LockedModules(), QList<int>{3});
    // Ticked again: every module off.
    e->TickSubArea(0);
    EXPECT_EQ(Bytes(*e), "000000000000000");
    EXPECT_FALSE(e->SubAreaTicked(0));
}

TEST_F(Editor, ASubAreaOfRestrictedModulesOnlyChangesNothing)
{
    auto e = NewEditor();
    e->TickSubArea(2);
    EXPECT_EQ(Bytes(*e), "000000000000000");
    EXPECT_FALSE(e->Changed());
}

TEST_F(Editor, AModuleFlipsUnlessItIsRestrictedOrASeparator)
{
    auto e = NewEditor();
    e->OpenSubArea(0);
    e->FlipModule(2);
    EXPECT_EQ(Bytes(*e), "000010000000000");
    EXPECT_TRUE(e->ModuleTicked(2));
    EXPECT_TRUE(e->SubAreaTicked(0));
    e->FlipModule(3); // restricted
    e->FlipModule(1); // separator
    EXPECT_EQ(Bytes(*e), "000010000000000");
    e->FlipModule(2);
    EXPECT_EQ(Bytes(*e), "000000000000000");
    EXPECT_TRUE(e->Changed());
}

TEST_F(Editor, EntriesWithoutTheirWindowAreDisabledWithATooltipUntilTheWindowIsRegistered)
{
    // W001 has its window, W901 and W902 not yet; W901 was granted before.
    c.Clear();
    RegisterTestWindow(QStringLiteral("W001"));
    c.Add(0, {}, QStringLiteral("Pruebas"), 0, 0, 1);
    c.Add(1, {}, QStringLiteral("P1"), 0, 0, 1);
    c.Add(2, QStringLiteral("W001"), QStringLiteral("Hecha"), 0, 0, 1);
    c.Add(2, QStringLiteral("W901"), QStringLiteral("Por hacer"), 0, 0, 1);
    c.Add(1, {}, QStringLiteral("P2"), 0, 0, 1);
    c.Add(2, QStringLiteral("W902"), QStringLiteral("Por hacer"), 0, 0, 1);
    auto e = NewEditor();
    e->Catalogue()[3]->Access = 1;
    auto* modules = e->findChild<QTableWidget*>(QStringLiteral("gridModules"));
    auto* subAreas = e->findChild<QTableWidget*>(QStringLiteral("gridSubAreas"));
    ASSERT_NE(modules, nullptr);
    ASSERT_NE(subAreas, nullptr);

    // A sub-area with nothing built: disabled with the tooltip, it does not open.
    EXPECT_TRUE(e->SubAreaAvailable(0));
    EXPECT_FALSE(e->SubAreaAvailable(1));
    EXPECT_EQ(subAreas->item(1, 1)->toolTip(), QStringLiteral("No disponible en esta versión"));
    EXPECT_FALSE(subAreas->item(1, 1)->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(subAreas->item(0, 1)->toolTip().isEmpty());
    e->OpenSubArea(1);
    EXPECT_FALSE(e->ModuleListShown());

    e->OpenSubArea(0);
    ASSERT_TRUE(e->ModuleListShown());
    EXPECT_EQ(e->UnavailableModules(), QList<int>{1});
    for (int column : {0, 1}) {
        EXPECT_EQ(modules->item(1, column)->toolTip(), QStringLiteral("No disponible en esta versión")) << column;
        EXPECT_FALSE(modules->item(1, column)->flags() & Qt::ItemIsEnabled) << column;
        EXPECT_TRUE(modules->item(0, column)->flags() & Qt::ItemIsEnabled) << column;
        EXPECT_TRUE(modules->item(0, column)->toolTip().isEmpty()) << column;
    }
    // Its grant stays as loaded: neither a flip nor the sub-area's tick changes it.
    e->FlipModule(1);
    EXPECT_EQ(Bytes(*e), "000100");
    e->FlipModule(0);
    EXPECT_EQ(Bytes(*e), "001100");
    e->TickSubArea(0); // ticked: its modules go off, all but W901
    EXPECT_EQ(Bytes(*e), "000100");
    e->TickSubArea(0);
    EXPECT_EQ(Bytes(*e), "001100");

    const QString shot = KxScreenshotPath(QStringLiteral("kxMenuAccess_unavailable.png"));
    e->resize(520, 260);
    ASSERT_TRUE(KxSaveCheckedShot(e.get(), shot));

    // Registered at run time: the entry can be granted at once.
    RegisterTestWindow(QStringLiteral("W901"));
    e->CloseModuleList();
    e->OpenSubArea(0);
    EXPECT_TRUE(e->UnavailableModules().isEmpty());
    EXPECT_TRUE(modules->item(1, 1)->flags() & Qt::ItemIsEnabled);
    e->FlipModule(1);
    EXPECT_EQ(Bytes(*e), "001000");
}

TEST_F(Editor, TheCallersGrantsShowAsTicks)
{
    auto e = NewEditor();
    e->Catalogue()[11]->Access = 1; // Ventas / B1 / Y001
    e->ChooseArea(1);
    EXPECT_EQ(e->SubAreaCaptions(), QStringList{"B1"});
    EXPECT_TRUE(e->SubAreaTicked(0));
    e->OpenSubArea(0);
    EXPECT_TRUE(e->ModuleTicked(0));
    EXPECT_FALSE(e->Changed());
}

TEST_F(Editor, KeysWrapOverAreasAndRowsSkippingSeparators)
{
    auto e = NewEditor();
    auto* subAreas = e->findChild<QTableWidget*>("gridSubAreas");
    auto* modules = e->findChild<QTableWidget*>("gridModules");
    ASSERT_NE(subAreas, nullptr);
    ASSERT_NE(modules, nullptr);
    Press(subAreas, Qt::Key_Left);
    EXPECT_EQ(e->CurrentArea(), 2);
    Press(subAreas, Qt::Key_Right);
    EXPECT_EQ(e->CurrentArea(), 0);
    EXPECT_EQ(e->SubAreaRow(), 0);
    Press(subAreas, Qt::Key_Down); // over the separator
    EXPECT_EQ(e->SubAreaRow(), 2);
    Press(subAreas, Qt::Key_Down); // from the last to the first
    EXPECT_EQ(e->SubAreaRow(), 0);
    Press(subAreas, Qt::Key_Up);   // from the first to the last
    EXPECT_EQ(e->SubAreaRow(), 2);
    Press(subAreas, Qt::Key_Up);
    EXPECT_EQ(e->SubAreaRow(), 0);
    // Enter opens the list; Enter on a module flips it; Escape closes the list.
    Press(subAreas, Qt::Key_Return);
    EXPECT_EQ(e->ShownSubArea(), 0);
    EXPECT_EQ(e->ModuleRow(), 0);
    Press(modules, Qt::Key_Down);
    EXPECT_EQ(e->ModuleRow(), 2);
    Press(modules, Qt::Key_Return);
    EXPECT_EQ(Bytes(*e), "000010000000000");
    Press(modules, Qt::Key_Escape);
    EXPECT_FALSE(e->ModuleListShown());
    // Enter on the open sub-area closes its list.
    e->OpenSubArea(0);
    Press(subAreas, Qt::Key_Return);
    EXPECT_FALSE(e->ModuleListShown());
}

TEST_F(Editor, ClosingAsksOnlyAfterChangesAndYesAccepts)
{
    const struct {
        bool change;
        int answer;
        bool asks;
        bool accepted;
    } cases[] = {{false, mrYes, false, false}, {true, mrYes, true, true}, {true, mrNo, true, false}};
    for (const auto& k : cases) {
        asked.clear();
        answer = k.answer;
        auto e = NewEditor();
        if (k.change) {
            e->OpenSubArea(0);
            e->FlipModule(0);
        }
        EXPECT_TRUE(e->CloseQuery());
        EXPECT_EQ(asked.size(), k.asks ? 1 : 0);
        if (k.asks) {
            EXPECT_EQ(asked.value(0), QStringLiteral("¿Desea guardar los cambios efectuados?"));
        }
        EXPECT_EQ(e->Accepted(), k.accepted);
    }
}

TEST_F(Editor, ThePositionIsRememberedAcrossWindows)
{
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(200, 150);
    main.show();
    SetModuleMdiArea(area);
    auto open = [&] {
        auto* e = new TMenuAccess();
        e->AfterConstruction();
        e->LoadCatalogue(c);
        e->BuildAreas();
        e->ShowModule();
        QCoreApplication::processEvents();
        return e;
    };
    TMenuAccess* first = open();
    ASSERT_NE(first->SubWindow(), nullptr);
    // Taller than the client area even at the smallest its layout allows:
    // moved to the area's top, so that its title bar stays reachable.
    EXPECT_EQ(first->SubWindow()->pos().y(), 0);
    // A kept place opens as it was where the client area holds it (a
    // window never opens outside the client area).
    main.resize(760, 560);
    QCoreApplication::processEvents();
    first->SubWindow()->setGeometry(40, 50, 640, 420);
    first->SaveUserSettings();
    EXPECT_TRUE(TkxApplicationRegistry(MenuAccessRegistryKey()).ValueExists(QStringLiteral("Position")));
    TMenuAccess* second = open();
    EXPECT_EQ(second->SubWindow()->geometry(), QRect(40, 50, 640, 420));
    // A kept size too small for the areas and their panel grows to hold
    // them, from the kept place.
    second->SubWindow()->setGeometry(40, 50, 90, 60);
    second->SaveUserSettings();
    TMenuAccess* third = open();
    QMdiSubWindow* sub = third->SubWindow();
    EXPECT_EQ(sub->pos(), QPoint(40, 50));
    EXPECT_GT(sub->width(), 90);
    EXPECT_GT(sub->height(), 60);
    EXPECT_EQ(KxCutControlsProblems(sub), QString());
    for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetModuleMdiArea(nullptr);
}

} // namespace
