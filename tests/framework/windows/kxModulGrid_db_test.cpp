// The grid window over a real table, once per backend: opened by class name
// from the main window, it adds, edits, posts and deletes through the main
// window's commands; the user's column layout is written when a drag ends
// (once, not at every step) and comes back at the next opening; a first
// opening shows the default columns; Enter picks a design from the list of
// views. A picture of the window inside the main window is saved.
#include "framework/windows/kxModulGrid.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBSeaF.h"
#include "framework/windows/kxDBSear.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxModelList.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestTables.h"
#include "support/ui/kxTestMainWindow.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QStatusBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using T = TFieldType;

// A static, because GetParams hands out its address and the component goes on using it after this
// function returns.
const TkxTableDecl& RejillaTable()
{
    static const TkxTableDecl t = KxTestTable(QStringLiteral("PruebaRejilla"),
                                              {NotNull(SchemaColumn("Codigo", T::Integer)),
                                               SchemaColumn("Nombre", T::String, 40), SchemaColumn("Ciudad", T::String, 30)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

class TdcPruebaRejilla : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &RejillaTable(); }
    // Nombre gets no label of its own here; only the two captions that need accents are set.
    void DefineFields() override
    {
        DeclaredField(QStringLiteral("Codigo"))->SetDisplayLabel(QStringLiteral("Código"));
        DeclaredField(QStringLiteral("Ciudad"))->SetDisplayLabel(QStringLiteral("Población"));
    }
};

class TqzTSTGRID : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    TdcPruebaRejilla* dc = nullptr;
    // Counts the calls to OpenRecord, which in this class does nothing else.
    int opened = 0;

    void mfOnCreate() override
    {
        dc = CreateDataComponent<TdcPruebaRejilla>(this, Connection());
        DataSets().Add(dc->Query());
        SetDataSet(dc->Query());
        // Ciudad is in the table but left out here, so a first opening must show two columns and
        // not three.
        SetDefaultColumns(QStringLiteral("Codigo;Nombre"));
        SetTitle(QStringLiteral("Rejilla de prueba"));
    }
    void OpenData() override { dc->SelectAll(QStringLiteral("Codigo")); }
    void OpenRecord() override { ++opened; }
    int mainChanges = 0;
    void MainDataChange() override { ++mainChanges; }
};

// The main window, the connection and the recorded questions come from the base fixture. This
// class adds its table, its window class and three rows.
class GridWindowDbTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return {RejillaTable()}; }
    void RegisterWindows() override { RegisterModuleClass<TqzTSTGRID>(QStringLiteral("TqzTSTGRID")); }
    void SetUp() override
    {
        answer = mrOk;
        TkxMainWindowTest::SetUp();
        // The list menu test depends on this: without the right to design, actDesign must be
        // hidden.
        Session().UserCanDesign = false;
        const char* rows[][3] = {{"1", "Ana", "Madrid"}, {"2", "Blas", "Teruel"}, {"3", "Carmen", "Vigo"}};
        // The three arguments are put in together, so the first row becomes (1, 1, 'Ana',
        // 'Madrid').
        for (const auto& r : rows)
            conn->ExecuteDirect(QStringLiteral("INSERT INTO PruebaRejilla (Empresa, Codigo, Nombre, Ciudad) VALUES (1, %1, '%2', '%3')")
                                    .arg(QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])));
    }
    // The main window's "open by class name": the class typed in its dialog.
    TqzTSTGRID* OpenFromMainWindow()
    {
        // OpenByClassName blocks in a modal dialog, so the typing is queued beforehand and runs
        // inside the dialog's own event loop. Queued after the call, it would come too late.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(QStringLiteral("TqzTSTGRID"));
            dialog->accept();
        });
        main->OpenByClassName(QString());
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        // Gives null when no window opened or it is of another class, which is why the callers
        // assert the result first.
        return sub ? dynamic_cast<TqzTSTGRID*>(sub->widget()) : nullptr;
    }
    QStringList Column(const QString& sql) { return Rows(sql); }
    // Reads the field names in the order of the grid's columns, so a moved column shows up here.
    static QStringList Layout(TkxDBGrid* grid)
    {
        QStringList l;
        for (int i = 0; i < grid->Columns().Count(); ++i) l << grid->Columns()[i]->FieldName();
        return l;
    }
    // Reads the layout back from the database through a new component, so it shows what was really
    // written and not what the window holds in memory. The key is company 1, the window class and
    // user 5, which must match the session. With nothing stored it returns an empty string.
    QString StoredGrid()
    {
        TdcFormsUser vars(conn.get());
        vars.SelectForCompany(1, QStringLiteral("TqzTSTGRID"), 5);
        return vars.ReadMemo(QStringLiteral("Grid"), QString());
    }

};

TEST_F(GridWindowDbTest, OpensFromTheMainWindowAddsEditsPostsAndDeletes)
{
    TqzTSTGRID* w = OpenFromMainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rejilla de prueba"));
    EXPECT_EQ(Layout(w->Grid()), (QStringList{"Codigo", "Nombre"})); // first opening: the default columns
    EXPECT_EQ(w->Grid()->DataSet(), w->dc->Query());
    EXPECT_EQ(w->dc->Query()->RecordCount(), 3);
    // Opening may already have raised the counter, so the test compares with this value instead of
    // expecting a fixed number.
    const int changes = w->mainChanges;
    w->dc->Next(); // the main-change source follows the main dataset
    EXPECT_GT(w->mainChanges, changes);

    // New and save through the main window's commands.
    main->Action(QStringLiteral("actDataSetInsert"))->trigger();
    ASSERT_EQ(w->dc->GetState(), TDataSetState::Insert);
    w->dc->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(4);
    w->dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Dora"));
    main->Action(QStringLiteral("actDataSetPost"))->trigger();
    EXPECT_EQ(Column(QStringLiteral("SELECT Nombre FROM PruebaRejilla WHERE Codigo = 4 AND Empresa = 1")), QStringList{"Dora"});

    // Edit in the grid's cell: the row of code 2, its name.
    w->Grid()->setFocus();
    // Makes row 2 current. The edit and the delete further down both act on it, as the codes left
    // at the end show.
    ASSERT_TRUE(w->dc->Query()->Locate(QStringLiteral("Codigo"), 2));
    w->Grid()->SetSelectedField(w->dc->FieldByName(QStringLiteral("Nombre")));
    w->actEdit->trigger();
    w->dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Blas Ruiz"));
    main->Action(QStringLiteral("actDataSetPost"))->trigger();
    EXPECT_EQ(Column(QStringLiteral("SELECT Nombre FROM PruebaRejilla WHERE Codigo = 2")), QStringList{"Blas Ruiz"});

    // Delete the current row after "¿Borrar?".
    w->Grid()->setFocus();
    // The answer has to be ready before the command is triggered, because the question is asked
    // while trigger is still running.
    answers = {mrYes};
    main->Action(QStringLiteral("actDataSetDelete"))->trigger();
    EXPECT_EQ(asked.last(), QStringLiteral("¿Borrar?"));
    // Codes 1, 2 and 3 plus the new 4, less the deleted 2.
    EXPECT_EQ(Column(QStringLiteral("SELECT Codigo FROM PruebaRejilla ORDER BY Codigo")), (QStringList{"1", "3", "4"}));

    // Refresh requeries the table: a row added by someone else appears.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO PruebaRejilla (Empresa, Codigo, Nombre) VALUES (1, 8, 'Otro')"));
    main->Action(QStringLiteral("actRefresh"))->trigger();
    EXPECT_EQ(w->dc->Query()->RecordCount(), 4);

    // Without the delete right the main window's command is refused too.
    Session().UserCanDelete = false;
    // Empties the list so that the comparison below sees the refusal alone, without the earlier
    // delete question.
    asked.clear();
    main->Action(QStringLiteral("actDataSetDelete"))->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("No tiene permiso para realizar esta acción")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM PruebaRejilla")), QStringList{"4"});

    // The picture of the window inside the main window.
    w->dc->First();
    QApplication::processEvents();
    const QString file = KxTestFilePath(QStringLiteral("kxModulGrid.png"));
    // Blas Ruiz isn't among the names because that row was deleted above.
    const QImage shot = KxCheckedShot(main.get(), {"Ana", "Carmen", "Dora", "Otro"});
    ASSERT_TRUE(shot.save(file, "PNG"));
    // The four rows left show their code and name, the first one highlighted.
    EXPECT_EQ(KxCellsShownProblems(shot, main.get(), w->Grid(), {0, 1, 2, 3}, {0, 1}).toStdString(), "");
}

TEST_F(GridWindowDbTest, ResizingAColumnWritesTheLayoutOnceWhenTheDragEndsAndItComesBack)
{
    TqzTSTGRID* w = OpenFromMainWindow();
    ASSERT_NE(w, nullptr);
    int layouts = 0;
    // Keeps the window's own handler. The wrapper below counts the call and passes it on; without
    // that second step nothing would be saved. It refers to locals of this test, so the window
    // must be closed before the test ends.
    auto store = w->Grid()->OnLayoutChanged;
    w->Grid()->OnLayoutChanged = [&](TkxCustomDBGrid* g) {
        ++layouts;
        store(g);
    };
    QHeaderView* titles = w->Grid()->horizontalHeader();
    const int before = w->Grid()->Columns()[1]->Width();
    // The last pixel inside the second title, where the header takes a press as a resize. A title
    // starting at 100 and 80 wide gives 179.
    const int edge = titles->sectionViewportPosition(1) + titles->sectionSize(1) - 1;
    const int y = titles->height() / 2;
    QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    // Six moves of 10 pixels end at edge + 60, the same point where the button is released.
    for (int step = 1; step <= 6; ++step) {
        // A move has no button of its own, but the held left button must be passed as well or the
        // header wouldn't see a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(edge + step * 10, y), titles->viewport()->mapToGlobal(QPointF(edge + step * 10, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(titles->viewport(), &move);
    }
    EXPECT_EQ(layouts, 0); // nothing is written while the edge moves
    EXPECT_TRUE(StoredGrid().isEmpty());
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, y));
    EXPECT_EQ(layouts, 1);
    const int after = w->Grid()->Columns()[1]->Width();
    // The drag is 60 pixels; asking for more than 40 leaves room for the few that may be lost at
    // the start.
    EXPECT_GT(after, before + 40);
    EXPECT_TRUE(StoredGrid().contains(QStringLiteral("Width = %1").arg(after))) << StoredGrid().toStdString();

    // A moved column too, at once; then the layout comes back next time.
    titles->moveSection(1, 0);
    EXPECT_EQ(Layout(w->Grid()), (QStringList{"Nombre", "Codigo"}));
    // The first window has to be destroyed before the second opens, so that the layout seen below
    // can come only from the database.
    w->SubWindow()->close();
    FlushDeletes();
    w = OpenFromMainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Layout(w->Grid()), (QStringList{"Nombre", "Codigo"}));
    // Nombre now stands at index 0, so its width is looked up there although it was measured at
    // index 1.
    EXPECT_EQ(w->Grid()->Columns()[0]->Width(), after);
}

TEST_F(GridWindowDbTest, ListMenuCopiesTheGridMenuAndAnEmbeddedWindowHasNeither)
{
    TqzTSTGRID* w = OpenFromMainWindow();
    ASSERT_NE(w, nullptr);
    QStringList captions;
    // Separators carry no caption and would add empty entries to the list.
    for (QAction* a : w->ListMenuItem()->actions())
        if (!a->isSeparator()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Diseñar", "Seleccionar Todo", "Mostrar Columna...", "Imprimir...", "Buscar..."}));
    EXPECT_EQ(w->ListMenuItem()->title(), QStringLiteral(" &Lista"));
    EXPECT_TRUE(w->actFind->isEnabled());
    // The menu still lists "Diseñar" among its actions; it is the action's visibility that depends
    // on the design right.
    EXPECT_FALSE(w->actDesign->isVisible());
    // "Seleccionar Todo" of "&Lista" runs the grid's own command.
    for (QAction* a : w->ListMenuItem()->actions())
        if (a->text() == QStringLiteral("Seleccionar Todo")) a->trigger();
    EXPECT_EQ(w->Grid()->SelectedRows().Count(), 3);

    // The last argument asks for an embedded window. It has no parent and no subwindow, so the
    // test has to free it itself.
    TkxModuleForm* embedded = CreateModule(QStringLiteral("TqzTSTGRID"), nullptr, true);
    auto* e = dynamic_cast<TqzTSTGRID*>(embedded);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ListMenuItem(), nullptr);
    // isHidden looks at the bar's own state. The window is never shown, so a check with isVisible
    // would prove nothing.
    EXPECT_TRUE(e->BottomBar()->isHidden());
    FreeModule(embedded);
}

TEST_F(GridWindowDbTest, DoubleClickAndEnterRunOpenRecordAndBrowseModeIsReadOnly)
{
    TqzTSTGRID* w = OpenFromMainWindow();
    ASSERT_NE(w, nullptr);
    // Mode 1 is the browsing mode: the grid turns read-only and Enter opens the record instead of
    // editing a cell.
    w->SetGridMode(1);
    EXPECT_TRUE(w->Grid()->ReadOnly());
    // Browsing highlights the row in light yellow ($C4FFFF: red 255, green 255, blue 196).
    EXPECT_EQ(w->Grid()->palette().color(QPalette::Highlight), QColor(255, 255, 196));
    w->Grid()->setFocus();
    QTest::keyClick(w->Grid(), Qt::Key_Return);
    EXPECT_EQ(w->opened, 1);
    // Called directly, without a mouse event, to show that it reaches OpenRecord just as the Enter
    // key did.
    w->GridDblClick();
    EXPECT_EQ(w->opened, 2);
    // A read-only window browsing closes without questions, even mid-edit.
    w->dc->Edit();
    w->dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Cambio"));
    w->SetReadOnly(1);
    asked.clear();
    // Turns null by itself when the subwindow is destroyed, so the check below proves deletion and
    // not mere hiding. FlushDeletes is needed first because the delete is deferred.
    QPointer<QMdiSubWindow> sub = w->SubWindow();
    sub->close();
    FlushDeletes();
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(GridWindowDbTest, ListOfViewsPicksTheDesignWithEnter)
{
    TkxDCFormStore store(conn.get());
    for (const char* name : {"Vista A", "Vista B", "Vista C"})
        ASSERT_TRUE(store.WriteDesign(QStringLiteral("TqzVE302"), QString::fromLatin1(name), QStringLiteral("object X end"), 2));
    // Same class but type 3, so the list, which asks for type 2, must leave it out and count 3
    // records of the 4 written.
    ASSERT_TRUE(store.WriteDesign(QStringLiteral("TqzVE302"), QStringLiteral("Otra clase"), QStringLiteral("x"), 3));
    auto* list = dynamic_cast<TkxModelList*>(CreateModule(QStringLiteral("TkxModelList")));
    ASSERT_NE(list, nullptr);
    list->FormClassName = QStringLiteral("TqzVE302");
    list->DesignType = 2;
    // Written in lower case on purpose: the list must still start on "Vista B", which Enter then
    // returns.
    list->DesignName = QStringLiteral("vista b");
    list->Link().SetMode(QStringLiteral("LOOKUP"));
    // Queued before ShowModuleModal, which blocks until the window is closed. With the list as
    // context, the call is dropped if the list is destroyed first.
    QTimer::singleShot(0, list, [list] {
        list->Grid()->setFocus();
        QTest::keyClick(list->Grid(), Qt::Key_Return);
    });
    EXPECT_EQ(list->ShowModuleModal(), mrOk);
    EXPECT_EQ(list->Link().ResultValue.ToString(), QStringLiteral("Vista B"));
    // The window's data can still be read after the modal run has ended, up to the FreeModule
    // below.
    EXPECT_EQ(list->GetGridDataSet()->RecordCount(), 3);
    FreeModule(list);
}

TEST_F(GridWindowDbTest, FindSearchesTheGridAndThenFindNextGoesOn)
{
    TqzTSTGRID* w = OpenFromMainWindow();
    ASSERT_NE(w, nullptr);
    w->Grid()->setFocus();
    // There is nothing to repeat before a first search, so the action starts disabled and is
    // enabled by the search below.
    EXPECT_FALSE(w->actFindNext->isEnabled());
    main->Action(QStringLiteral("actFind"))->trigger();
    ASSERT_NE(w->Search(), nullptr);
    EXPECT_EQ(w->Search()->DataSet, w->dc->Query());
    TkxDBSearchForm* form = ExistingSearchForm();
    ASSERT_NE(form, nullptr);
    // The letter is in both Ana and Blas, so the first search stops on row 1 and the next on row
    // 2. Blas has it in the middle, so the match isn't tied to the start of the text.
    form->edtText->setText(QStringLiteral("a"));
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_EQ(w->dc->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Ana"));
    EXPECT_TRUE(w->actFindNext->isEnabled());
    w->actFindNext->trigger();
    EXPECT_EQ(w->dc->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Blas"));
    form->close();
}

// A pick window with its "OK" menu and a totals bar that reports its size.
class TqzTSTPICK : public TqzTSTGRID {
public:
    using TqzTSTGRID::TqzTSTGRID;
    int resized = 0;
    // The inherited version goes first because it creates dc and sets the dataset that the menu,
    // the totals bar and the grid mode are added to.
    void mfOnCreate() override
    {
        TqzTSTGRID::mfOnCreate();
        AddOkMenu();
        SetTotalsVisible(true);
        SetGridMode(1);
    }
    void ResizeTotals() override { ++resized; }
    // In LOOKUP mode it hands back the code of the current row and ends the modal run with mrOk;
    // in other modes it only counts. The result is stored before the modal result is set, so it is
    // there when the caller resumes.
    void OpenRecord() override
    {
        ++opened;
        if (Link().Mode() == QStringLiteral("LOOKUP")) {
            Link().ResultValue = dc->FieldByName(QStringLiteral("Codigo"))->Value();
            SetModalResult(mrOk);
        }
    }
};

TEST_F(GridWindowDbTest, OkMenuPicksTheRowAndTheTotalsBarFollowsItsSize)
{
    // Registered here because the fixture's RegisterWindows covers only TqzTSTGRID.
    RegisterModuleClass<TqzTSTPICK>(QStringLiteral("TqzTSTPICK"));
    auto* w = dynamic_cast<TqzTSTPICK*>(CreateModule(QStringLiteral("TqzTSTPICK")));
    ASSERT_NE(w, nullptr);
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    QToolButton* ok = w->Toolbar()->findChild<QToolButton*>(QStringLiteral("OkMenuItem"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("   OK   "));
    // These checks need the window on screen, so they run inside the modal loop. Locate moves to
    // code 3 before the click, so OK runs OpenRecord once on that row and the result is 3.
    QTimer::singleShot(0, w, [w, ok] {
        EXPECT_TRUE(w->panTotales->isVisible());
        EXPECT_GT(w->resized, 0);
        w->dc->Query()->Locate(QStringLiteral("Codigo"), 3);
        ok->click();
    });
    EXPECT_EQ(w->ShowModuleModal(), mrOk);
    EXPECT_EQ(w->Link().ResultValue.ToInt(), 3);
    EXPECT_EQ(w->opened, 1);
    FreeModule(w);
}

} // namespace
