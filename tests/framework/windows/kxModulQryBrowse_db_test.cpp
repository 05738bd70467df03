// The query browse window over a real table, once per backend: the filters
// give the rows a bare query maker gives (expected rows from the fixture),
// the rows are edited in place through the data component (its field rule
// and the rights check hold), and no way out of the result page drops an
// edit without the user's answer.
#include "framework/windows/kxModulQryBrowse.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDBSeaF.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "support/ui/kxTestMainWindow.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

using T = TFieldType;

// The declaration is built on the first call and lives until the program ends, so the address
// handed out in GetParams stays valid. Empresa is not in this column list, although the inserts of
// the fixture fill it.
const TkxTableDecl& TarifaTable()
{
    static const TkxTableDecl t = KxTestTable(QStringLiteral("PruebaTarifa"),
                                              {NotNull(SchemaColumn("Codigo", T::Integer)), SchemaColumn("Nombre", T::String, 40),
                                               SchemaColumn("Precio", T::BCD)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

// One constant for the rule and for the test that expects its message, so that the two cannot
// drift apart.
const QString kNegative = QStringLiteral("El precio no puede ser negativo");

// The data component under the browse window: it names the table and adds one rule on a field,
// which has to hold for edits made through the window's rows as well.
class TdcPruebaTarifa : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &TarifaTable(); }
    void DefineFields() override
    {
        // Runs when a value is set. An empty price passes, and the null test comes first so that a
        // null is not converted to Money. Zero passes too; -1 is below Money() and raises the
        // stop.
        DeclaredField(QStringLiteral("Precio"))->OnValidate = [](TField* f) {
            if (!f->IsNull() && f->Value().ToMoney() < Money()) RaiseStop(kNegative);
        };
    }
};

class TqzTSTBRW : public TkxModuleQueryBrowse {
public:
    using TkxModuleQueryBrowse::TkxModuleQueryBrowse;
    // Null until mfOnCreate has run.
    TdcPruebaTarifa* dc = nullptr;
    int doubleClicks = 0;
    // The component is made first because the query maker takes it as its source and BuildQuery
    // loads its rows.
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Revisar Pruebas"));
        dc = CreateDataComponent<TdcPruebaTarifa>(this, MainConnection());
        DesignQueryMaker()->Sources.Add(dc);
        // A design that already has filters is left alone, so the filter and the order are not
        // added a second time.
        if (DesignQueryMaker()->Filters.Count() == 0) {
            DesignQueryMaker()->Filters.Add(QStringLiteral("PruebaTarifa"), QStringLiteral("Nombre"));
            DesignQueryMaker()->Order.Add(QStringLiteral("PruebaTarifa"), QStringLiteral("Codigo"));
        }
        // Codigo is not among the columns shown but is still a field of the result, which is how
        // Codes can read it.
        SetDefaultColumns(QStringLiteral("Nombre;Precio"));
    }
    // Loads the rows into the component's own dataset, so edits in the grid pass through its field
    // rules and its rights check.
    void BuildQuery() override { LoadComponentQuery(dc); }
    void ResultDoubleClick() override { ++doubleClicks; }
};

// Lists the codes in the set's order. A missing or closed set and an empty one both give an empty
// list. It walks the set and leaves the cursor on the first record, so a position held before is
// lost.
QStringList Codes(TDataSet* ds)
{
    QStringList codes;
    if (!ds || !ds->Active()) return codes;
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    ds->First();
    return codes;
}

class QueryBrowseDbTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return {TarifaTable()}; }
    void RegisterWindows() override { RegisterModuleClass<TqzTSTBRW>(QStringLiteral("TqzTSTBRW")); }
    void SetUp() override
    {
        // Has to come first: the inserts below need the connection and the table that it prepares.
        TkxMainWindowTest::SetUp();
        // The names are chosen for the filter cases: two begin with "Mes", two end in "illa", and
        // one contains a quote, which is doubled when the statement is put together.
        const char* rows[][3] = {{"1", "Mesa", "10"}, {"2", "Mesilla", "20"}, {"3", "Silla", "5"}, {"4", "O'Brien", "7"}};
        for (const auto& r : rows)
            Exec(QStringLiteral("INSERT INTO PruebaTarifa (Empresa, Codigo, Nombre, Precio) VALUES (1, %1, '%2', %3)")
                     .arg(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]).replace(u'\'', QStringLiteral("''")),
                          QString::fromUtf8(r[2])));
        // Another company's row is never listed.
        Exec(QStringLiteral("INSERT INTO PruebaTarifa (Empresa, Codigo, Nombre, Precio) VALUES (2, 1, 'Mesa', 1)"));
    }
    TqzTSTBRW* OpenBrowse() { return Open<TqzTSTBRW>(QStringLiteral("TqzTSTBRW")); }
    // Fills the name filter and runs the query. Child 0 is that filter because the design adds
    // just one. The ASSERT leaves this helper, not the test that called it.
    void Search(TqzTSTBRW* w, const QString& nombre)
    {
        TkxDataSheetNode* group = w->Sheet->FindNode(QStringLiteral("Filtros"));
        ASSERT_NE(group, nullptr);
        group->Child(0)->SetValue(nombre);
        w->ExecuteQuery();
    }
    // Reads the price with a query of its own, so it gives what is stored in the table and not
    // what the window's dataset still holds as a pending edit. The row must exist.
    Money StoredPrice(int codigo)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT Precio FROM PruebaTarifa WHERE Empresa = 1 AND Codigo = %1").arg(codigo));
        q.Open();
        return q.FieldByName(QStringLiteral("Precio"))->Value().ToMoney();
    }
};

TEST_F(QueryBrowseDbTest, FiltersListTheComponentsRowsInAnEditingGrid)
{
    auto* w = OpenBrowse();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->btnSelect->isHidden());
    EXPECT_FALSE(w->btnFiltros->isEnabled());
    struct Case {
        const char* nombre;
        QStringList expected;
    };
    // "Mes*" finds Mesa and Mesilla, "*illa" finds Mesilla and Silla, and an empty filter lists
    // the four rows of company 1. "O'Brien" shows that a quote typed by the user does not break
    // the statement, and "Nada" that no match is an empty list and not an error.
    const Case cases[] = {
        {"Mes*", {"1", "2"}}, {"*illa", {"2", "3"}}, {"", {"1", "2", "3", "4"}}, {"O'Brien", {"4"}}, {"Nada", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nombre);
        // The search of the previous round left the window on the result page, so it goes back to
        // the filters first.
        w->ShowFilterPage();
        Search(w, QString::fromUtf8(c.nombre));
        EXPECT_EQ(w->Notebook->currentIndex(), 1);
        // The result is the component's dataset itself, not a copy, which the edit tests depend
        // on.
        EXPECT_EQ(w->ResultDataSet(), w->dc->DataSet());
        EXPECT_EQ(Codes(w->ResultDataSet()), c.expected);
    }
    Search(w, QString());
    // On the result page the two buttons change roles: on opening, the way back to the filters was
    // the disabled one.
    EXPECT_FALSE(w->btnExecute->isEnabled());
    EXPECT_TRUE(w->btnFiltros->isEnabled());
    EXPECT_FALSE(w->gridQuery->ReadOnly());
    EXPECT_TRUE(w->gridQuery->EditorMode());
    // No stored layout: the default columns, in their order.
    ASSERT_EQ(w->gridQuery->Columns().Count(), 2);
    EXPECT_EQ(w->gridQuery->Columns().Item(0)->FieldName(), QStringLiteral("Nombre"));
    EXPECT_EQ(w->gridQuery->Columns().Item(1)->FieldName(), QStringLiteral("Precio"));
    Screenshot(QStringLiteral("kxModulQryBrowse"));
}

TEST_F(QueryBrowseDbTest, GoingBackWithAnEditAsksAndYesPostsCancelStays)
{
    auto* w = OpenBrowse();
    ASSERT_NE(w, nullptr);
    Search(w, QStringLiteral("Mesa"));
    TDataSet* ds = w->ResultDataSet();
    ds->Edit();
    ds->FieldByName(QStringLiteral("Precio"))->SetValue(Money::FromInt(11));
    // The first click is answered with Cancel: page, edit state and dataset have to stay as they
    // were.
    answer = mrCancel;
    w->btnFiltros->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("¿Desea guardar los cambios pendientes?"));
    // The question carries the title of the window that asks it.
    EXPECT_EQ(captions[0], QStringLiteral("Revisar Pruebas"));
    EXPECT_EQ(w->Notebook->currentIndex(), 1);
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    EXPECT_EQ(w->ResultDataSet(), ds);
    answer = mrYes;
    // The edit is still pending, so the second click asks again. With Yes the row is posted before
    // the page changes, and the stored price goes from 10 to 11.
    w->btnFiltros->click();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_EQ(StoredPrice(1), Money::FromInt(11));
}

TEST_F(QueryBrowseDbTest, EscapeOnTheGridGoesBackAndNoDropsTheEdit)
{
    auto* w = OpenBrowse();
    ASSERT_NE(w, nullptr);
    Search(w, QStringLiteral("Silla"));
    TDataSet* ds = w->ResultDataSet();
    ds->Edit();
    ds->FieldByName(QStringLiteral("Precio"))->SetValue(Money::FromInt(99));
    // With No the window goes back all the same, and the 99 is thrown away: the table still has 5.
    answer = mrNo;
    w->gridQuery->setFocus();
    QTest::keyClick(w->gridQuery, Qt::Key_Escape);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_EQ(StoredPrice(3), Money::FromInt(5));
    // Without an edit no question is asked.
    Search(w, QStringLiteral("Silla"));
    w->gridQuery->setFocus();
    QTest::keyClick(w->gridQuery, Qt::Key_Escape);
    // Still 1, the question from the first Escape: the second one found nothing pending and went
    // straight back.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
}

TEST_F(QueryBrowseDbTest, ClosingAsksAndCancelKeepsTheWindowOpen)
{
    // The pointer turns null when the window is destroyed, so it can be tested after close() where
    // a plain pointer would dangle.
    QPointer<TqzTSTBRW> w = OpenBrowse();
    ASSERT_NE(w, nullptr);
    Search(w, QStringLiteral("Mesilla"));
    TDataSet* ds = w->ResultDataSet();
    ds->Edit();
    ds->FieldByName(QStringLiteral("Precio"))->SetValue(Money::FromInt(21));
    answer = mrCancel;
    w->close();
    // Carries out deletions that are waiting. Without it a window already marked for deletion
    // would still look alive in the next check.
    FlushDeletes();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(asked.size(), 1);
    answer = mrYes;
    w->close();
    FlushDeletes();
    // Either outcome counts as closed: the window is destroyed, or it still exists but is hidden.
    // The null test comes first so that a dead window is not asked.
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    EXPECT_EQ(StoredPrice(2), Money::FromInt(21));
}

TEST_F(QueryBrowseDbTest, TheSaveCommandPostsAndStaysOnTheResult)
{
    auto* w = OpenBrowse();
    ASSERT_NE(w, nullptr);
    Search(w, QStringLiteral("Mesa"));
    TDataSet* ds = w->ResultDataSet();
    ds->Edit();
    ds->FieldByName(QStringLiteral("Precio"))->SetValue(Money::FromInt(12));
    // Command 1 is the explicit save, so it posts without a question and leaves the page and the
    // dataset as they are.
    w->ExecuteCommand(1);
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(w->Notebook->currentIndex(), 1);
    EXPECT_EQ(StoredPrice(1), Money::FromInt(12));
    EXPECT_TRUE(asked.isEmpty());
    // Refresh reads the rows again; navigation moves.
    Search(w, QString());
    // Command 10 goes to the last of the four rows and command 7 back to the first. The pointer
    // ds, taken before the second search, is still good because the result is the component's own
    // dataset.
    w->ExecuteCommand(10);
    EXPECT_EQ(ds->RecNo(), 4);
    w->ExecuteCommand(7);
    EXPECT_EQ(ds->RecNo(), 1);
    // Changes the row in the database without the window knowing, so the new name can appear only
    // if command 4 really reads again.
    Exec(QStringLiteral("UPDATE PruebaTarifa SET Nombre = 'Mesa Grande' WHERE Empresa = 1 AND Codigo = 1"));
    w->ExecuteCommand(4);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Mesa Grande"));
}

TEST_F(QueryBrowseDbTest, TheComponentsRulesAndRightsHoldInTheGrid)
{
    auto* w = OpenBrowse();
    ASSERT_NE(w, nullptr);
    Search(w, QStringLiteral("Mesa"));
    TDataSet* ds = w->ResultDataSet();
    ds->Edit();
    try {
        // The rule raises out of SetValue, so the value is refused at once and not when the record
        // is posted.
        ds->FieldByName(QStringLiteral("Precio"))->SetValue(Money::FromInt(-1));
        ADD_FAILURE() << "a negative price was taken";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), kNegative);
    }
    // A refused value does not end the edit: the record is still being edited and the price is
    // still the 10 that was read.
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Precio"))->Value().ToMoney(), Money::FromInt(10));
    // Leaves the edit state, so that the delete below starts from a record that is not being
    // changed.
    ds->Cancel();
    // Deleting needs the user's delete right.
    Session().UserCanDelete = false;
    try {
        ds->Delete();
        ADD_FAILURE() << "deleted without the right";
    } catch (const EkxBase& e) {
        // Compares the beginning of the message, since more text may follow it. If the comparison
        // fails, the full message is printed.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No tiene permiso para realizar esta acción"))) << e.Message().toStdString();
    }
    // The refused delete has to leave the row in the set as well.
    EXPECT_EQ(Codes(ds), QStringList{QStringLiteral("1")});
}

// Ctrl+B from the cell editor searches; a double click reaches the hook.
TEST_F(QueryBrowseDbTest, FindWorksFromTheCellEditorAndDoubleClickReachesTheHook)
{
    auto* w = OpenBrowse();
    ASSERT_NE(w, nullptr);
    Search(w, QString());
    w->activateWindow();
    w->gridQuery->setFocus();
    // Opens the cell editor, so that the keyboard focus may lie in a child of the grid and not in
    // the grid itself. The check below takes both.
    w->gridQuery->SetEditorMode(true);
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(focus == w->gridQuery || w->gridQuery->isAncestorOf(focus));
    // Command 3 opens the search form. It has to find the grid although the focus may be in its
    // cell editor.
    w->ExecuteCommand(3);
    ASSERT_NE(ExistingSearchForm(), nullptr);
    EXPECT_TRUE(ExistingSearchForm()->isVisible());
    CloseSearchForm();
    const QModelIndex cell = w->gridQuery->model()->index(1, 1);
    // Emits the signal directly, which tests the way from the grid to the hook without depending
    // on where the cell is drawn.
    emit w->gridQuery->doubleClicked(cell);
    EXPECT_EQ(w->doubleClicks, 1);
}

} // namespace
