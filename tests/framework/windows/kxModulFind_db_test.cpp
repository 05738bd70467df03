// The find window, the query window and the go-to dialog over a real table,
// once per backend. Filters typed in the advanced sheet of a find window and
// in the sheet of a query window give the same rows as the same filters
// given to a bare query maker (expected rows written from the fixture); the
// simple search matches the text as a prefix with "%" and "_" taken
// literally; type-ahead searches once, 250 ms after the last key; the row
// limit shows 1001 rows and its notice; the bottom bar and its bevel show and
// hide together; a double click picks a row unless multi-select has no
// column; a user without the design right cannot create, save or delete
// views from the query window's menu.
// Pictures of both windows are saved.
#include "framework/windows/kxModulFind.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxQueryViews.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBSeaF.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgGoto.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxModulQry.h"
#include "framework/windows/kxModulViewDesign.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestTables.h"
#include "support/ui/kxTestMainWindow.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using T = TFieldType;

// A single static object, because GetParams hands out its address: the declaration has to outlive
// the data components that point to it.
const TkxTableDecl& BuscarTable()
{
    static const TkxTableDecl t = KxTestTable(QStringLiteral("PruebaBuscar"),
                                              {NotNull(SchemaColumn("Codigo", T::Integer)),
                                               SchemaColumn("Nombre", T::String, 40), SchemaColumn("Ciudad", T::String, 30)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

class TdcPruebaBuscar : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &BuscarTable(); }
    // The label differs from the field name; filters, columns and lookups in these tests go on
    // using "Ciudad".
    void DefineFields() override { DeclaredField(QStringLiteral("Ciudad"))->SetDisplayLabel(QStringLiteral("Población")); }
};

const QString kTable = QStringLiteral("PruebaBuscar");

// The default view of both windows: the three columns, filters on Nombre
// and Ciudad, ordered by Codigo.
void DefaultView(TkxQueryMaker& design)
{
    for (const char* f : {"Codigo", "Nombre", "Ciudad"}) design.Columns.Add(kTable, QString::fromLatin1(f));
    // The order of these two filters is relied on: TypeIntoSheet writes to the sheet's first child
    // as Nombre and to the second as Ciudad.
    design.Filters.Add(kTable, QStringLiteral("Nombre"));
    design.Filters.Add(kTable, QStringLiteral("Ciudad"));
    design.Order.Add(kTable, QStringLiteral("Codigo"));
}

// The descendant's copy of the design into the working maker.
void CopyDesignTo(const TkxQueryMaker& design, TkxQueryMaker& query, bool filters)
{
    // A simple search passes false here: the design's filters stay out and the window's own text
    // filter takes their place.
    if (filters)
        for (int i = 0; i < design.Filters.Count(); ++i) {
            const TkxQueryFilter* f = design.Filters.Items(i);
            query.Filters.Add(f->TableName, f->FieldName)->Expression = f->Expression;
        }
    // Columns and order are appended to what the maker already holds. A caller that builds
    // repeatedly with the same maker has to clear them first, as the find window does, or they
    // would be doubled.
    for (int i = 0; i < design.Columns.Count(); ++i)
        query.Columns.Add(design.Columns.Items(i)->TableName, design.Columns.Items(i)->FieldName);
    for (int i = 0; i < design.Order.Count(); ++i)
        query.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
}

// A find window over PruebaBuscar that counts its query builds and the rows picked, so that tests
// can tell a search from a pick.
class TqzTSTFIND : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    TdcPruebaBuscar* dc = nullptr;
    int builds = 0;
    int selected = 0;

    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Buscar Pruebas"));
        dc = CreateDataComponent<TdcPruebaBuscar>(this, MainConnection());
        // One data component serves as source for both makers, the design that a view stores and
        // the working one that runs; the tables and fields named in one therefore resolve in the
        // other.
        DesignQueryMaker()->Sources.Add(dc);
        QueryMaker()->Sources.Add(dc);
    }
    void DefineDefaultView() override { DefaultView(*DesignQueryMaker()); }
    void BuildQuery() override
    {
        // Counted at the start of each build, whatever began it; the type-ahead test compares this
        // number before and after its keys.
        ++builds;
        TkxQueryMaker& q = *QueryMaker();
        q.ResultFields.Clear();
        q.ResultFields.Add(kTable, QStringLiteral("Codigo"));
        // The text is matched against Nombre, and Codigo is given as the key: that is why a search
        // for "3" finds row 3 although no name begins with 3.
        if (SimpleMode()) AddSimpleSearchFilter({QStringLiteral("PruebaBuscar.Nombre")}, QStringLiteral("PruebaBuscar.Codigo"));
        // The working maker is used again for each search, so the last search's columns and order
        // are removed before the design is copied in.
        q.Columns.Clear();
        q.Order.Clear();
        CopyDesignTo(*DesignQueryMaker(), q, !SimpleMode());
        OpenQuery();
    }
    // Counts the pick and does nothing more, so the window stays as it is and one test can pick
    // several times.
    void SelectRecord() override { ++selected; }
};

// A find window that hides its bottom bar while it builds itself.
class TqzTSTFINDNOBAR : public TqzTSTFIND {
public:
    using TqzTSTFIND::TqzTSTFIND;
    void mfOnCreate() override
    {
        // The base part runs first to set up the title and the sources; the bar is then hidden
        // before the window is shown for the first time.
        TqzTSTFIND::mfOnCreate();
        SetBottomBarVisible(false);
    }
};

// A query window whose column selector and name prompt are answered by the test through
// chooseColumns and nameToGive, so neither opens a modal dialog.
class TqzTSTQRY : public TkxModuleQuery {
public:
    using TkxModuleQuery::TkxModuleQuery;
    TdcPruebaBuscar* dc = nullptr;
    QString nameToGive;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Consulta Pruebas"));
        dc = CreateDataComponent<TdcPruebaBuscar>(this, MainConnection());
        DesignQueryMaker()->Sources.Add(dc);
        // The default view goes in only when the design has no filters yet; adding it to a filled
        // design would repeat its columns and filters.
        if (DesignQueryMaker()->Filters.Count() == 0) DefaultView(*DesignQueryMaker());
    }
    void BuildQuery() override
    {
        TkxQueryMaker& q = *QueryMaker();
        // The working maker gets its source here, at build time, since mfOnCreate gives the
        // component to the design maker alone. The source has to be in place before the columns
        // that refer to it.
        q.Sources.Add(dc);
        CopyDesignTo(*DesignQueryMaker(), q, true);
        q.ResultFields.Add(kTable, QStringLiteral("Codigo"));
        q.Prepare();
        q.Open();
    }
    std::function<void(TkxQueryCols&)> chooseColumns;
    bool RunColumnsSelector() override
    {
        // With no function set, the selector behaves as if the user had cancelled it.
        if (!chooseColumns) return false;
        chooseColumns(DesignQueryMaker()->Columns);
        return true;
    }
    bool AskViewName(const QString&, QString& name) override
    {
        name = nameToGive;
        // An empty name counts as a cancelled prompt.
        return !name.isEmpty();
    }
};

// Gives the Codigo values in dataset order. A null or closed dataset gives an empty list, the same
// as a result without rows. The loop leaves the dataset at its end, so a test that depends on the
// current row must position it again afterwards.
QStringList Codes(TDataSet* ds)
{
    QStringList codes;
    if (!ds || !ds->Active()) return codes;
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    return codes;
}

class FindWindowDbTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return {BuscarTable()}; }
    void RegisterWindows() override
    {
        RegisterModuleClass<TqzTSTFIND>(QStringLiteral("TqzTSTFIND"));
        RegisterModuleClass<TqzTSTQRY>(QStringLiteral("TqzTSTQRY"));
    }
    void SetUp() override
    {
        // The base SetUp comes first because conn is used right after it.
        TkxMainWindowTest::SetUp();
        // Rows 4 and 5 differ only by "%", and rows 6 and 7 only by "_" against "x", so a wildcard
        // taken for a literal, or the reverse, changes the result. The expected code lists of the
        // tests below are written from these seven rows.
        const char* rows[][3] = {{"1", "Ana", "Madrid"},   {"2", "Andrés", "Teruel"}, {"3", "Blas", "Vigo"},
                                 {"4", "50% dto", "Madrid"}, {"5", "50 dto", "Vigo"},  {"6", "a_b", "Teruel"},
                                 {"7", "axb", "Madrid"}};
        TkxQuery ins;
        ins.SetConnection(conn.get());
        ins.SetSQLText(QStringLiteral("INSERT INTO PruebaBuscar (Empresa, Codigo, Nombre, Ciudad) VALUES (1, :c, :n, :p)"));
        for (const auto& r : rows) {
            ins.ParamByName(QStringLiteral("c")).SetValue(QString::fromUtf8(r[0]).toInt());
            ins.ParamByName(QStringLiteral("n")).SetValue(QString::fromUtf8(r[1]));
            ins.ParamByName(QStringLiteral("p")).SetValue(QString::fromUtf8(r[2]));
            ins.ExecSQL();
        }
    }
    // The rows a bare query maker gives for the two filter texts.
    QStringList MakerRows(const QString& nombre, const QString& ciudad)
    {
        // The component is created without an owner, so this method deletes it itself, once the
        // codes are copied out and the query is closed.
        TdcPruebaBuscar* dc = CreateDataComponent<TdcPruebaBuscar>(nullptr, conn.get());
        TkxQueryMaker q;
        q.Sources.Add(dc);
        q.Filters.Add(kTable, QStringLiteral("Nombre"))->Expression = nombre;
        q.Filters.Add(kTable, QStringLiteral("Ciudad"))->Expression = ciudad;
        q.Columns.Add(kTable, QStringLiteral("Codigo"));
        q.Order.Add(kTable, QStringLiteral("Codigo"));
        q.Prepare();
        q.Open();
        QStringList codes = Codes(q.GetQuery());
        q.Close();
        delete dc;
        return codes;
    }
};

// One pair of filter texts and the codes they must give; an empty text sets no condition on its
// field.
struct FilterCase {
    const char* nombre;
    const char* ciudad;
    QStringList expected;
};
// Some tests take entries by index (0, 1 and 5), so new cases belong at the end. "*b" finds a "b"
// anywhere, whatever its case: Blas, a_b and axb. "A*" with Madrid keeps Ana and axb, as Andrés
// and a_b are in Teruel. "Blas|Ana" gives 1 before 3 because the rows follow Codigo, not the order
// of the alternatives.
const FilterCase kFilterCases[] = {
    {"An*", "", {"1", "2"}},
    {"", "Madrid", {"1", "4", "7"}},
    {"*b", "", {"3", "6", "7"}},
    {"Blas|Ana", "", {"1", "3"}},
    {"", "<>Madrid", {"2", "3", "5", "6"}},
    {"A*", "Madrid", {"1", "7"}},
    {"Nadie", "", {}},
};

// Writes both filter values each time, empty ones too, so no text stays from the case before.
void TypeIntoSheet(TkxDataSheet* sheet, const FilterCase& c)
{
    TkxDataSheetNode* group = sheet->FindNode(QStringLiteral("Filtros"));
    // A failed ASSERT leaves this helper only; the calling test is marked as failed but goes on.
    ASSERT_NE(group, nullptr);
    ASSERT_GE(group->ChildCount(), 3);
    group->Child(0)->SetValue(QString::fromUtf8(c.nombre));
    group->Child(1)->SetValue(QString::fromUtf8(c.ciudad));
}

TEST_F(FindWindowDbTest, AdvancedFiltersGiveTheRowsOfTheQueryMakersFilters)
{
    auto* w = Open<TqzTSTFIND>(QStringLiteral("TqzTSTFIND"));
    ASSERT_NE(w, nullptr);
    // First opening: the class had no view, so "Estandard" was made from the default view and stored.
    EXPECT_EQ(w->ActiveView(), kxQueryViews::DefaultView);
    EXPECT_EQ(w->Views().ViewNames(), QStringList{kxQueryViews::DefaultView});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Buscar Pruebas - Estandard"));
    // False selects the advanced mode, where the sheet's filters are used in place of the single
    // text box.
    w->SetSearchMode(false);
    for (const FilterCase& c : kFilterCases) {
        SCOPED_TRACE(std::string(c.nombre) + " / " + c.ciudad);
        TypeIntoSheet(w->Sheet, c);
        w->Search();
        // Window and bare maker are each compared with the list written by hand, not just with
        // each other, so an error that both share would still show.
        EXPECT_EQ(Codes(w->gridQuery->DataSet()), c.expected);
        EXPECT_EQ(MakerRows(QString::fromUtf8(c.nombre), QString::fromUtf8(c.ciudad)), c.expected);
    }
    // The values typed stay for this user and view when the window closes.
    TypeIntoSheet(w->Sheet, kFilterCases[0]);
    // The last case of the loop finds no rows, so "An*" is searched again to have a result for the
    // picture and a value to store.
    w->Search();
    Screenshot(QStringLiteral("kxModulFind_advanced"));
    w->SaveUserSettings();
    w->close();
    // The window is really destroyed here, so what is read next comes from the database and not
    // from a living window.
    FlushDeletes();
    TdcFormsUser vars(conn.get());
    vars.Select(QStringLiteral("TqzTSTFIND"), 5);
    // The typed values are stored per window class and user, under "UserData." followed by the
    // view's name.
    EXPECT_TRUE(vars.ReadMemo(QStringLiteral("UserData.Estandard"), QString()).contains(QStringLiteral("An*")));
}

TEST_F(FindWindowDbTest, SimpleSearchMatchesAPrefixWithPercentAndUnderscoreTakenLiterally)
{
    auto* w = Open<TqzTSTFIND>(QStringLiteral("TqzTSTFIND"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->SimpleMode());
    // For the tricky texts the neighbouring row is the check: "50%" must leave out "50 dto", and
    // "a_b" must leave out "axb".
    struct Case {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"an", {"1", "2"}},          // letter case ignored
        {"50%", {"4"}},              // "%" is a percent sign
        {"a_b", {"6"}},              // "_" is an underscore
        {"50", {"4", "5"}},
        {"*dto", {"4", "5"}},        // "*" is any text
        {"3", {"3"}},                // a number is also the key
        {"x' OR '1'='1", {}},        // a quote is text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        w->edtTexto->setText(QString::fromUtf8(c.text));
        // Called directly, so the loop does not wait for the type-ahead delay.
        w->Search();
        EXPECT_EQ(Codes(w->gridQuery->DataSet()), c.expected);
    }
}

// The bottom bar shows at first, the bevel above it does not; the window
// shows or hides both, and one that hides the bar while it builds itself
// opens without it.
TEST_F(FindWindowDbTest, TheBottomBarAndItsBevelShowAndHideTogether)
{
    auto* w = Open<TqzTSTFIND>(QStringLiteral("TqzTSTFIND"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->BottomBar()->isVisible());
    EXPECT_FALSE(w->BevelBottom->isVisible());
    // The first false meets a visible bar and a hidden bevel, the state at opening; from the true
    // onwards the two move as a pair.
    for (bool flag : {false, true, false}) {
        SCOPED_TRACE(flag);
        w->SetBottomBarVisible(flag);
        EXPECT_EQ(w->BottomBar()->isVisible(), flag);
        EXPECT_EQ(w->BevelBottom->isVisible(), flag);
    }

    // Registered here and not in RegisterWindows, since this test alone opens it.
    RegisterModuleClass<TqzTSTFINDNOBAR>(QStringLiteral("TqzTSTFINDNOBAR"));
    auto* bare = Open<TqzTSTFINDNOBAR>(QStringLiteral("TqzTSTFINDNOBAR"));
    ASSERT_NE(bare, nullptr);
    // Qt reports a child as not visible while its window is hidden, so the two checks below mean
    // something only once the window itself shows.
    ASSERT_TRUE(bare->isVisible());
    EXPECT_FALSE(bare->BottomBar()->isVisible());
    EXPECT_FALSE(bare->BevelBottom->isVisible());
}

// A double click on a result row picks it; in multi-select mode it is
// ignored while the grid has no column selected.
TEST_F(FindWindowDbTest, ADoubleClickPicksTheRowUnlessMultiSelectHasNoColumn)
{
    auto* w = Open<TqzTSTFIND>(QStringLiteral("TqzTSTFIND"));
    ASSERT_NE(w, nullptr);
    w->edtTexto->setText(QStringLiteral("an"));
    w->Search();
    ASSERT_EQ(Codes(w->gridQuery->DataSet()), (QStringList{"1", "2"}));
    // Lets the grid lay itself out; the click position is taken from a cell's rectangle.
    QApplication::processEvents();
    // The rectangle is computed anew for each click because the cases change the columns. The
    // event goes to the viewport, which is where an item view takes its mouse events and what
    // visualRect's coordinates refer to.
    auto doubleClick = [&] {
        const QRect cell = w->gridQuery->visualRect(w->gridQuery->model()->index(0, 0));
        QTest::mouseDClick(w->gridQuery->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
    };
    // Only multi-select combined with no selected column blocks the pick; the last case shows that
    // the missing column alone does not.
    struct Case {
        const char* what;
        bool multiSelect;
        const char* columns; // the grid's columns; "Nada" is no field of the result
        int picked;
    };
    const Case cases[] = {
        {"single select", false, "Codigo;Nombre", 1},
        {"multi-select, a column selected", true, "Codigo;Nombre", 1},
        {"multi-select, no column selected", true, "Nada", 0},
        {"single select, no column selected", false, "Nada", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetGridColumns(QString::fromLatin1(c.columns), w->gridQuery);
        w->SetMultiSelect(c.multiSelect);
        QApplication::processEvents();
        // The count starts from zero for each case, so picks from the earlier ones do not add up.
        w->selected = 0;
        doubleClick();
        EXPECT_EQ(w->selected, c.picked);
    }
}

TEST_F(FindWindowDbTest, TypeAheadSearchesOnce250msAfterTheLastKey)
{
    auto* w = Open<TqzTSTFIND>(QStringLiteral("TqzTSTFIND"));
    ASSERT_NE(w, nullptr);
    w->edtTexto->setFocus();
    // Opening the window may already have built a query, so the test counts from here and not from
    // zero.
    const int before = w->builds;
    QTest::keyClicks(w->edtTexto, QStringLiteral("an"));
    EXPECT_EQ(w->builds, before); // not yet
    QTest::qWait(150);
    // This key comes 150 ms after the first two and starts the wait again; if it did not, the
    // search would run at 250 ms and the next check would fail.
    QTest::keyClicks(w->edtTexto, QStringLiteral("d"));
    QTest::qWait(150); // 300 ms after the first key, 150 after the last
    EXPECT_EQ(w->builds, before);
    // Now about 400 ms have passed since the last key, beyond the 250 ms, and a single search must
    // have run for the three letters.
    QTest::qWait(250);
    EXPECT_EQ(w->builds, before + 1);
    // "and" fits Andrés but no longer Ana.
    EXPECT_EQ(Codes(w->gridQuery->DataSet()), QStringList{"2"});
    QTest::qWait(400); // the text did not change: no new search
    EXPECT_EQ(w->builds, before + 1);
    Screenshot(QStringLiteral("kxModulFind_simple"));

    // Enter on an unchanged text picks the row; after a change it searches.
    QTest::keyClick(w->edtTexto, Qt::Key_Return);
    EXPECT_EQ(w->selected, 1);
    EXPECT_EQ(w->builds, before + 1);
    // The text becomes "an" and Enter follows at once, before the delay ends: the new build comes
    // from Enter, and that Enter must not pick a row as well.
    QTest::keyClick(w->edtTexto, Qt::Key_Backspace);
    QTest::keyClick(w->edtTexto, Qt::Key_Return);
    EXPECT_EQ(w->builds, before + 2);
    EXPECT_EQ(w->selected, 1);

    // Clearing the text unbinds the result.
    w->edtTexto->selectAll();
    QTest::keyClick(w->edtTexto, Qt::Key_Delete);
    // Longer than the delay, because emptying the text takes effect through the same wait as
    // typing.
    QTest::qWait(400);
    EXPECT_FALSE(w->ResultOpen());
    EXPECT_FALSE(w->gridQuery->isVisible());
}

TEST_F(FindWindowDbTest, TheRowLimitShows1001RowsAndItsNotice)
{
    // The 1500 inserts share one transaction, which spares a commit for each row.
    conn->BeginTrans();
    TkxQuery ins;
    ins.SetConnection(conn.get());
    ins.SetSQLText(QStringLiteral("INSERT INTO PruebaBuscar (Empresa, Codigo, Nombre) VALUES (1, :c, :n)"));
    // Codes 100 to 1599 make 1500 rows, well over the limit and clear of the fixture's codes 1 to
    // 7.
    for (int i = 100; i < 1600; ++i) {
        ins.ParamByName(QStringLiteral("c")).SetValue(i);
        ins.ParamByName(QStringLiteral("n")).SetValue(QStringLiteral("Zeta %1").arg(i));
        ins.ExecSQL();
    }
    conn->CommitTrans();
    auto* w = Open<TqzTSTFIND>(QStringLiteral("TqzTSTFIND"));
    ASSERT_NE(w, nullptr);
    w->edtTexto->setText(QStringLiteral("zeta"));
    w->Search();
    // 1500 rows match, but the limit of 1000 reads one row more, 1001, while the notice speaks of
    // 1000.
    EXPECT_EQ(w->gridQuery->DataSet()->RecordCount(), 1001);
    EXPECT_EQ(w->GetInfoBarText().trimmed(), QStringLiteral("Solo se muestran 1000 Registros. (Haga clic aquí para ver más)"));
    // The maximum asked through the properties box: n fetches n + 1 rows, 0 removes the limit.
    EXPECT_FALSE(w->InfoBar()->isHidden());
    // ShowProperties waits for its box, so the answer has to be queued before the call. The text
    // is captured by value because this lambda has returned by the time the timer fires.
    auto answer = [](const QString& text) {
        QTimer::singleShot(0, [text] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            auto* edit = box->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText(text);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };
    answer(QStringLiteral("50"));
    w->ShowProperties();
    EXPECT_EQ(w->gridQuery->DataSet()->RecordCount(), 51);
    EXPECT_EQ(w->GetInfoBarText().trimmed(), QStringLiteral("Solo se muestran 50 Registros. (Haga clic aquí para ver más)"));
    answer(QStringLiteral("cincuenta")); // not a number: ignored
    w->ShowProperties();
    // Still the 50 + 1 of the answer before, so a text that is no number leaves the limit alone.
    EXPECT_EQ(w->QueryMaker()->Top, 51);
    answer(QStringLiteral("0"));
    w->ShowProperties();
    EXPECT_EQ(w->gridQuery->DataSet()->RecordCount(), 1500);
    EXPECT_TRUE(w->InfoBar()->isHidden());
}

TEST_F(FindWindowDbTest, QueryWindowFiltersGiveTheSameRowsAndEscapeGoesBack)
{
    auto* w = Open<TqzTSTQRY>(QStringLiteral("TqzTSTQRY"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    for (const FilterCase& c : kFilterCases) {
        SCOPED_TRACE(std::string(c.nombre) + " / " + c.ciudad);
        // Each run ends on page 1, the result; the next case has to go back to page 0, where the
        // filters are.
        w->ShowFilterPage();
        TypeIntoSheet(w->Sheet, c);
        w->ExecuteQuery();
        EXPECT_EQ(w->Notebook->currentIndex(), 1);
        EXPECT_EQ(Codes(w->gridQuery->DataSet()), c.expected);
    }
    w->ShowFilterPage();
    // The last case gave no rows; Madrid gives three, so there is a current row to select and to
    // search from.
    TypeIntoSheet(w->Sheet, kFilterCases[1]);
    w->ExecuteQuery();
    EXPECT_TRUE(w->btnSelect->isEnabled());
    Screenshot(QStringLiteral("kxModulQry_result"));
    // Typing a letter on the result opens the dataset search instead of moving.
    w->gridQuery->setFocus();
    QApplication::processEvents();
    // The current row's key is kept because an item view would normally jump to a row beginning
    // with the typed letter; here the row must stay the same.
    const QString before = w->gridQuery->DataSet()->FieldByName(QStringLiteral("Codigo"))->AsString();
    QTest::keyClick(w->gridQuery, Qt::Key_X);
    ASSERT_NE(ExistingSearchForm(), nullptr);
    EXPECT_TRUE(ExistingSearchForm()->isVisible());
    EXPECT_EQ(w->gridQuery->DataSet()->FieldByName(QStringLiteral("Codigo"))->AsString(), before);
    // The search window is closed first, so that the Escape below reaches the grid.
    CloseSearchForm();
    // Escape on the grid returns to the filters.
    w->gridQuery->setFocus();
    // Going back to page 0 also turns the select button off, as no result row is on view any more.
    QTest::keyClick(w->gridQuery, Qt::Key_Escape);
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_FALSE(w->btnSelect->isEnabled());
    Screenshot(QStringLiteral("kxModulQry_filters"));
}

// The hidden user button empties the typed filters and goes back to them;
// a refresh reads the rows again and leaves the grid following the query.
TEST_F(FindWindowDbTest, QueryWindowUserButtonClearsTheFiltersAndRefreshKeepsTheGridLinked)
{
    auto* w = Open<TqzTSTQRY>(QStringLiteral("TqzTSTQRY"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->btnUser->isHidden());
    EXPECT_TRUE(w->btnUser->text().isEmpty());
    // "A*" with Madrid, which gives rows 1 and 7.
    TypeIntoSheet(w->Sheet, kFilterCases[5]);
    w->ExecuteQuery();
    ASSERT_EQ(Codes(w->gridQuery->DataSet()), kFilterCases[5].expected);

    // Deleted straight in the database, without the window knowing, so row 7 can disappear only if
    // the refresh really reads again.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM PruebaBuscar WHERE Codigo = 7"));
    // Command 4 is the window's refresh.
    w->ExecuteCommand(4);
    TDataSet* rows = w->gridQuery->DataSet();
    ASSERT_NE(rows, nullptr);
    // A refresh that disabled the dataset's controls without enabling them again would leave the
    // grid showing old rows; this checks that the two calls are balanced.
    EXPECT_FALSE(rows->ControlsDisabled());
    EXPECT_EQ(Codes(rows), QStringList{"1"});

    w->btnUser->click();
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_FALSE(w->btnSelect->isEnabled());
    TkxDataSheetNode* group = w->Sheet->FindNode(QStringLiteral("Filtros"));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->Child(0)->GetValue().ToString().isEmpty());
    EXPECT_TRUE(group->Child(1)->GetValue().ToString().isEmpty());
}

TEST_F(FindWindowDbTest, QueryWindowColumnsThatStayKeepTheirSettings)
{
    auto* w = Open<TqzTSTQRY>(QStringLiteral("TqzTSTQRY"));
    ASSERT_NE(w, nullptr);
    auto setColumns = [](QStringList names) {
        return [names](TkxQueryCols& cols) {
            cols.Clear();
            for (const QString& n : names) cols.Add(kTable, n);
        };
    };
    w->chooseColumns = setColumns({"Codigo", "Nombre"});
    w->ChooseColumns();
    // Keyed by the field name in lower case, so neither the grid's column order nor the letter
    // case a backend returns affects the comparison. QMap sorts its keys, hence the alphabetical
    // lists below.
    auto widths = [w] {
        QMap<QString, int> m;
        for (int i = 0; i < w->gridQuery->Columns().Count(); ++i)
            m[w->gridQuery->Columns()[i]->FieldName().toLower()] = w->gridQuery->Columns()[i]->Width();
        return m;
    };
    ASSERT_EQ(widths().keys(), (QStringList{"codigo", "nombre"}));
    // Column 1 is Nombre; a width and a caption that differ from the defaults mark it, so it can
    // be recognised after the change.
    w->gridQuery->Columns()[1]->SetWidth(222);
    w->gridQuery->Columns()[1]->Title().SetCaption(QStringLiteral("Cliente"));
    // Nombre stays, Ciudad is new and Codigo is no longer chosen, though it still comes back as
    // the key.
    w->chooseColumns = setColumns({"Nombre", "Ciudad"});
    w->ChooseColumns();
    const auto after = widths();
    ASSERT_EQ(after.keys(), (QStringList{"ciudad", "codigo", "nombre"})); // the key comes with every result
    EXPECT_EQ(after["nombre"], 222);
    TField* ciudad = w->gridQuery->DataSet()->FieldByName(QStringLiteral("Ciudad"));
    // A column that was not there before starts at the width worked out for its field.
    EXPECT_EQ(after["ciudad"], GetFieldColumnWidth(ciudad, w->gridQuery->DefaultColumnWidth(ciudad)));
    // Looked up by name, as its position may have changed with the new columns.
    int nombre = -1;
    for (int i = 0; i < w->gridQuery->Columns().Count(); ++i)
        if (w->gridQuery->Columns()[i]->FieldName().compare(QStringLiteral("Nombre"), Qt::CaseInsensitive) == 0) nombre = i;
    ASSERT_GE(nombre, 0);
    EXPECT_EQ(w->gridQuery->Columns()[nombre]->Title().Caption(), QStringLiteral("Cliente"));
    // The view keeps the chosen columns.
    TkxQueryMaker read;
    // A second maker with its own views object reads the view back from the store, so the count
    // shows what was saved and not what the window holds in memory.
    read.Sources.Add(w->dc);
    TkxQueryViews views(w->Views().Store(), QStringLiteral("TqzTSTQRY"), &read);
    ASSERT_TRUE(views.LoadView(w->ActiveView()));
    // Nombre and Ciudad: the key added to the result is not saved as a column of the view.
    EXPECT_EQ(read.Columns.Count(), 2);
    Session().UserCanDesign = false;
    EXPECT_THROW(w->ChooseColumns(), EkxException);
}

TEST_F(FindWindowDbTest, QueryWindowViewActionsNeedTheDesignRight)
{
    auto* w = Open<TqzTSTQRY>(QStringLiteral("TqzTSTQRY"));
    ASSERT_NE(w, nullptr);
    w->SaveView();
    // With a name ready, a refusal below cannot come from an empty answer to the name prompt.
    w->nameToGive = QStringLiteral("Mia");
    Session().UserCanDesign = false;
    // The four actions are called through member pointers, so each must refuse in the same way and
    // with the same message.
    for (auto action : {&TkxModuleQuery::NewView, &TkxModuleQuery::SaveViewAs, &TkxModuleQuery::DeleteView,
                        &TkxModuleQuery::DesignView}) {
        try {
            (w->*action)();
            ADD_FAILURE() << "a view action ran without the design right";
        } catch (const EkxException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("No tiene permisos para realizar esta acción."));
        }
    }
    // The refused calls neither added a view nor deleted the default one.
    EXPECT_EQ(w->Views().ViewNames(), QStringList{kxQueryViews::DefaultView});
    EXPECT_TRUE(asked.isEmpty()); // nothing asked either

    Session().UserCanDesign = true;
    w->SaveViewAs();
    // Saving under a new name also makes that view the active one.
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Mia"));
    EXPECT_EQ(w->Views().ViewNames(), (QStringList{"Estandard", "Mia"}));
    w->DeleteView();
    // value(0) gives an empty text when nothing was asked, so a missing question fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(asked.value(0), QStringLiteral("¿Esta seguro que desea borrar la Vista: Mia?"));
    EXPECT_EQ(w->Views().ViewNames(), QStringList{kxQueryViews::DefaultView});
    // Deleting the active view makes the default view active again.
    EXPECT_EQ(w->ActiveView(), kxQueryViews::DefaultView);

    // A view typed in the "Vista" row becomes the active view.
    w->SaveViewAs();
    ASSERT_EQ(w->ActiveView(), QStringLiteral("Mia"));
    TkxDataSheetNode* vista = w->Sheet->FindNode(QStringLiteral("Vista"));
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->GetValue().ToString(), QStringLiteral("Mia"));
    vista->SetValue(kxQueryViews::DefaultView);
    // Lets pending events run before the active view is checked.
    QApplication::processEvents();
    EXPECT_EQ(w->ActiveView(), kxQueryViews::DefaultView);
}

TEST_F(FindWindowDbTest, GoToDialogStartsSelectedAndGivesTheKeyTrimmed)
{
    auto* dialog = dynamic_cast<TkxFormGotoRecord*>(CreateModule(QStringLiteral("TkxFormGotoRecord")));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ir al Registro"));
    dialog->SetRecordID(QStringLiteral("17"));
    // Queued first because ShowModuleModal waits until the dialog closes; the keys are sent from
    // within its event loop.
    QTimer::singleShot(0, [dialog] {
        EXPECT_EQ(dialog->edtRecordID->selectedText(), QStringLiteral("17")); // typing replaces it
        QTest::keyClicks(dialog->edtRecordID, QStringLiteral("  42 "));
        QTest::keyClick(dialog->edtRecordID, Qt::Key_Return);
    });
    EXPECT_EQ(dialog->ShowModuleModal(), mrOk);
    // "17" was replaced by "  42 ", and the spaces on both sides are gone from the result.
    EXPECT_EQ(dialog->GetRecordID(), QStringLiteral("42"));
    // The same dialog is shown a second time, so closing it must not have destroyed it; FreeModule
    // ends it after both rounds.
    QTimer::singleShot(0, [dialog] { QTest::keyClick(dialog->edtRecordID, Qt::Key_Escape); });
    EXPECT_EQ(dialog->ShowModuleModal(), mrCancel);
    FreeModule(dialog);
}

TEST_F(FindWindowDbTest, RefreshAfterTheCurrentRowWasDeletedLandsOnTheRowBeforeIt)
{
    auto* w = Open<TqzTSTFIND>(QStringLiteral("TqzTSTFIND"));
    ASSERT_NE(w, nullptr);
    w->SetSearchMode(false);
    TypeIntoSheet(w->Sheet, kFilterCases[1]); // Madrid: 1, 4, 7
    w->Search();
    TDataSet* ds = w->gridQuery->DataSet();
    ds->First();
    ds->Next();
    ASSERT_EQ(ds->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("4"));
    // A fourth Madrid row, added behind the window's back; F5 has to bring it in.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO PruebaBuscar (Empresa, Codigo, Nombre, Ciudad) VALUES (1, 8, 'Otra', 'Madrid')"));
    w->gridQuery->setFocus();
    QTest::keyClick(w, Qt::Key_F5);
    // Asked for again after each refresh, because the grid may be bound to another dataset by
    // then.
    ds = w->gridQuery->DataSet();
    EXPECT_EQ(Codes(ds), (QStringList{"1", "4", "7", "8"}));
    conn->ExecuteDirect(QStringLiteral("DELETE FROM PruebaBuscar WHERE Codigo = 4"));
    // Codes() left the dataset at its end. Row 4 is gone from the database but still among the
    // rows already read, so it can be made current.
    ds->Locate(QStringLiteral("Codigo"), 4);
    // An empty Variant names no row to return to. The current row 4 no longer exists after the
    // read, so the window falls back to the one before it: from 1, 4, 7, 8 to 1.
    w->RefreshSearch(Variant());
    ds = w->gridQuery->DataSet();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(w->ReturnSelectedKeys(), QStringLiteral("1")); // no selection: the current row
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("1"));
    w->SetMultiSelect(true);
    // Row 8 is selected first and row 1 second, yet the keys come as "1|8": they follow the order
    // of the rows, not that of the selection.
    ds->Last();
    w->gridQuery->SetCurrentRowSelected(true);
    ds->First();
    w->gridQuery->SetCurrentRowSelected(true);
    EXPECT_EQ(w->ReturnSelectedKeys(), QStringLiteral("1|8"));
}

TEST_F(FindWindowDbTest, AFirstOpeningTakesTheFirstViewByNameAndRemembersIt)
{
    // Views stored by another user: "Zeta" filters on Ciudad only, "Beta" on Nombre only.
    TdcPruebaBuscar* dc = CreateDataComponent<TdcPruebaBuscar>(nullptr, conn.get());
    // Both views are saved from this one maker: SaveView stores what it holds at that moment, so
    // the filters are replaced between the two calls.
    TkxQueryMaker design;
    design.Sources.Add(dc);
    TkxDCFormStore store(conn.get());
    TkxQueryViews views(&store, QStringLiteral("TqzTSTFIND"), &design);
    design.Filters.Add(kTable, QStringLiteral("Ciudad"));
    // "Zeta" is saved before "Beta", so opening on "Beta" shows that the name decides and not the
    // order of saving.
    views.SaveView(QStringLiteral("Zeta"));
    design.Filters.Clear();
    design.Filters.Add(kTable, QStringLiteral("Nombre"));
    views.SaveView(QStringLiteral("Beta"));
    delete dc;

    auto* w = Open<TqzTSTFIND>(QStringLiteral("TqzTSTFIND"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Beta"));
    // The one filter of "Beta"; the window's default view, with its two filters, was not used
    // since stored views exist.
    EXPECT_EQ(w->DesignQueryMaker()->Filters.Count(), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Buscar Pruebas - Beta"));
    TdcFormsUser vars(conn.get());
    vars.Select(QStringLiteral("TqzTSTFIND"), 5);
    // The view taken on opening is written for user 5 at once, without the window being closed.
    EXPECT_EQ(vars.ReadString(kxQueryViews::ActiveModelVar, QString()), QStringLiteral("Beta"));
    EXPECT_EQ(w->Views().ViewNames(), (QStringList{"Beta", "Zeta"})); // no "Estandard" was made

    // Choosing another view from the menu loads its design.
    w->ChooseView(QStringLiteral("Zeta"));
    EXPECT_EQ(w->DesignQueryMaker()->Filters.Items(0)->FieldName, QStringLiteral("Ciudad"));
    // Designing views needs the design right.
    Session().UserCanDesign = false;
    EXPECT_THROW(w->DesignViews(), EkxException);
}

TEST_F(FindWindowDbTest, PresetFiltersSearchAtOnceInAdvancedModeAndStoreNothing)
{
    // Created without being shown, because the preset filters have to be in place before
    // ShowModule.
    auto* w = dynamic_cast<TqzTSTFIND*>(CreateModule(QStringLiteral("TqzTSTFIND")));
    ASSERT_NE(w, nullptr);
    w->GetFieldFilters().Add(kTable, QStringLiteral("Ciudad"), QStringLiteral("Vigo"));
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_FALSE(w->SimpleMode()); // whatever the stored mode (simple by default)
    // The rows of Vigo are there as soon as the window shows; the test calls no search itself.
    EXPECT_EQ(Codes(w->gridQuery->DataSet()), (QStringList{"3", "5"}));
    w->SaveUserSettings();
    w->close();
    FlushDeletes();
    TdcFormsUser vars(conn.get());
    vars.Select(QStringLiteral("TqzTSTFIND"), 5);
    // Even an explicit save stores nothing of the preset "Vigo", so it cannot turn up in the
    // user's next ordinary search.
    EXPECT_EQ(vars.Locate(QStringLiteral("UserData.Estandard")), nullptr);
    // The value 1 stands for the simple mode although the window ran in advanced mode; the default
    // of -1 would show a setting that is missing.
    EXPECT_EQ(vars.ReadInteger(QStringLiteral("SearchMode"), -1), 1); // the stored mode stays
}

TEST_F(FindWindowDbTest, ViewDesignerCopiesRenamesAndDeletesViews)
{
    auto* w = Open<TqzTSTFIND>(QStringLiteral("TqzTSTFIND"));
    ASSERT_NE(w, nullptr);
    // The designer is not shown: the test calls its button handlers directly. It works on the
    // window's own views object.
    TkxModuleViewDesign dialog(w->Views(), w);
    dialog.CurrentView = kxQueryViews::DefaultView;
    QString name;
    // Answers the name prompt with whatever name holds at that moment; it is captured by
    // reference, so each assignment below sets the next answer.
    dialog.AskName = [&](const QString&, QString& n) {
        n = name;
        return true;
    };
    dialog.FillList();
    EXPECT_EQ(dialog.GetSelectedView(), kxQueryViews::DefaultView);

    name = QStringLiteral("Copia");
    dialog.btnNewViewClick();
    EXPECT_EQ(dialog.GetSelectedView(), QStringLiteral("Copia"));
    TkxQueryMaker copy;
    copy.Sources.Add(w->dc);
    // Reads the views back through a maker of its own, so the checks see what was stored and not
    // the designer's working copy.
    TkxQueryViews read(w->Views().Store(), QStringLiteral("TqzTSTFIND"), &copy);
    ASSERT_TRUE(read.LoadView(QStringLiteral("Copia")));
    EXPECT_EQ(copy.Filters.Count(), 2); // a copy of "Estandard"
    EXPECT_EQ(copy.Columns.Count(), 3);

    name = kxQueryViews::DefaultView; // taken
    EXPECT_THROW(dialog.btnNewViewClick(), EAbort);
    EXPECT_EQ(asked.value(0), QStringLiteral("Ya existe otra vista con este nombre"));

    // A selector's change is stored at once in the selected view.
    dialog.EditOrder = [](TkxCustomQueryMaker* m) {
        m->Order.Clear();
        m->Order.Add(kTable, QStringLiteral("Nombre"), true);
        return true;
    };
    // The order is changed in the selected view "Copia", and the reload below finds it without any
    // separate save.
    dialog.btnOrderByClick();
    ASSERT_TRUE(read.LoadView(QStringLiteral("Copia")));
    ASSERT_EQ(copy.Order.Count(), 1);
    EXPECT_EQ(copy.Order.Items(0)->FieldName, QStringLiteral("Nombre"));
    // A new order is not a change of columns, so the flag stays false.
    EXPECT_FALSE(dialog.ColumnsChanged);

    // Emptied so that value(0) is the next question and not an earlier message.
    asked.clear();
    dialog.btnDeleteClick();
    EXPECT_EQ(asked.value(0), QStringLiteral("¿Esta seguro que desea borrar la Vista: Copia?"));
    EXPECT_EQ(w->Views().ViewNames(), QStringList{kxQueryViews::DefaultView});
    EXPECT_EQ(dialog.lstViews->count(), 1);
    EXPECT_EQ(dialog.GetSelectedView(), kxQueryViews::DefaultView); // the previous entry

    // Row -1 clears the list's selection, so the handler has no view to work on and must stop with
    // its message.
    dialog.lstViews->setCurrentRow(-1);
    asked.clear();
    EXPECT_THROW(dialog.btnColumnsClick(), EAbort);
    EXPECT_EQ(asked.value(0), QStringLiteral("Seleccione la vista a Modificar"));
}

} // namespace
