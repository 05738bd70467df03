// The selection wizard over a real table, once per backend: ticks and the
// running total, "&Todo", the pages and their buttons, a refresh that keeps
// the ticks, printing only the ticked rows, the view actions' design right,
// and 100,000 rows ticked and handed one by one to a process unit that
// writes each one on its own connection. A picture of the grid page is saved.
#include "framework/windows/kxModulQryWizard.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxQueryViews.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestTables.h"
#include "support/ui/kxTestMainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using T = TFieldType;
// Used for the declaration, the design and the bulk insert, so that the three name the same table.
const QString kTable = QStringLiteral("PruebaSeleccion");

// Built on the first call and kept until the program ends, because GetParams hands out its
// address.
const TkxTableDecl& SeleccionTable()
{
    static const TkxTableDecl t = KxTestTable(kTable,
                                              {NotNull(SchemaColumn("Codigo", T::Integer)),
                                               SchemaColumn("Nombre", T::String, 40), SchemaColumn("Importe", T::BCD)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

class TdcPruebaSeleccion : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &SeleccionTable(); }
};

// A process that writes the code of each row it is handed, on its own connection.
class TpuMarcar : public TkxProcessUnit {
public:
    // Copies the settings of the test database into a connection that belongs to this unit, so its
    // writes do not share the connection the window reads from.
    TpuMarcar(const TkxTestDatabase& db, QObject* owner = nullptr) : TkxProcessUnit(owner)
    {
        const TkxConnectParams& p = db.Params();
        auto* c = new TkxConnection(this);
        c->SetBackend(p.Backend);
        c->SetServer(p.Server);
        c->SetPort(p.Port);
        c->SetUserName(p.UserName);
        c->SetDatabase(p.Database);
        c->SetSchema(p.Schema);
        // The password is handed over at the moment of connecting. The lambda holds its own copy,
        // so it does not depend on the parameters still being there.
        c->OnWillConnect = [pw = p.Password](QString& password) { password = pw; };
        ProcessConnection = c;
        ProcessName = QStringLiteral("Marcar");
    }
    // The row to write in the next step. OnNextItem sets both fields before each ProcessStep.
    int Codigo = 0;
    Money Importe;

protected:
    // Writes one row from the two fields. PruebaProcesados has Codigo as its primary key, so a row
    // handed over twice would be refused by the database.
    void ProcessStep() override
    {
        TkxDBCommand cmd;
        cmd.SetConnection(ProcessConnection);
        cmd.SetCommandText(QStringLiteral("INSERT INTO PruebaProcesados (Codigo, Importe) VALUES (:C, :I)"));
        cmd.ParamByName(QStringLiteral("C")).SetValue(Codigo);
        cmd.ParamByName(QStringLiteral("I")).SetValue(Importe);
        cmd.Execute();
    }
};

// The wizard under test. Its overrides supply the query, the amount of a row and the work to do at
// the end, and they count what the base class calls.
class TqzTSTSEL : public TkxModuleQueryWizard {
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    TdcPruebaSeleccion* dc = nullptr;
    // Set by the fixture's Open after the window has been made. ExecuteSelection dereferences it,
    // so a window opened in another way must set it first.
    const TkxTestDatabase* db = nullptr;
    // The answer to the question for a view name; empty stands for a user who cancels.
    QString nameToGive;
    int opened = 0;
    int handed = 0;
    // Keeps what Execute returned. It stays false when ExecuteSelection was not reached, which is
    // how a test sees that nothing was run.
    bool committed = false;

    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Marcar Pruebas"));
        dc = CreateDataComponent<TdcPruebaSeleccion>(this, MainConnection());
        DesignQueryMaker()->Sources.Add(dc);
        // A design that already has filters is kept, so columns, filter and order are not added
        // twice.
        if (DesignQueryMaker()->Filters.Count() == 0) {
            for (const char* f : {"Codigo", "Nombre", "Importe"}) DesignQueryMaker()->Columns.Add(kTable, QString::fromLatin1(f));
            DesignQueryMaker()->Filters.Add(kTable, QStringLiteral("Nombre"));
            DesignQueryMaker()->Order.Add(kTable, QStringLiteral("Codigo"));
        }
        ShowTotals = true;
    }
    // Copies the design into the working query maker, then adds the result field there, and only
    // then prepares and opens it. The field has to be in place before Prepare, which works on what
    // has been added so far.
    void BuildQuery() override
    {
        CopyDesign();
        QueryMaker()->ResultFields.Add(kTable, QStringLiteral("Codigo"));
        QueryMaker()->Prepare();
        QueryMaker()->Open();
    }
    // Gives the amount of the result set's current record, so the set must stand on the row that
    // is being ticked or summed.
    void GetRowValue(Money& value) override { value = ResultDataSet()->FieldByName(QStringLiteral("Importe"))->AsCurrency(); }
    void OpenRecord() override { ++opened; }
    // Hands the ticked rows to a process unit one at a time. The unit asks for the next item
    // through OnNextItem, and the handler moves the result set to that row and copies its values
    // into the unit.
    void ExecuteSelection() override
    {
        TpuMarcar unit(*db);
        int next = 0;
        // Captures the local variables by reference. That holds because Execute runs and returns
        // within this method, while unit and next still exist.
        unit.OnNextItem = [&](TkxProcessUnit*, bool& done) {
            // Tested before an item is fetched: with three ticks, next is 0, 1 and 2 for the rows
            // and 3 ends the run. An empty selection would be done at the first call.
            done = next >= Selection().GetCount();
            if (done) return;
            ASSERT_TRUE(Selection().GotoBookmark(Selection().GetItem(next++)));
            // Reads the record that GotoBookmark has just moved to, so these lines must stay below
            // it.
            unit.Codigo = ResultDataSet()->FieldByName(QStringLiteral("Codigo"))->AsInteger();
            unit.Importe = ResultDataSet()->FieldByName(QStringLiteral("Importe"))->AsCurrency();
            ++handed;
        };
        committed = unit.Execute(false);
    }
    // Takes the place of the dialog. Returning false for an empty name tells the caller that no
    // name was given.
    bool AskViewName(const QString&, QString& name) override
    {
        name = nameToGive;
        return !name.isEmpty();
    }
};

class SelectionWizardDbTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return {SeleccionTable()}; }
    void RegisterWindows() override { RegisterModuleClass<TqzTSTSEL>(QStringLiteral("TqzTSTSEL")); }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        // The column types come from the connection's dialect, so the same statement works on both
        // backends.
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE PruebaProcesados (Codigo %1 NOT NULL PRIMARY KEY, Importe %2)")
                                .arg(conn->Dialect().ColumnType(T::Integer), conn->Dialect().ColumnType(T::BCD)));
    }
    // Adds rows for company 1, each with a code, a name and an amount. The amounts are written as
    // SQL text with a point, such as "30.5", and must be valid, since the result of the conversion
    // is dereferenced without a test.
    void Insert(const QList<std::tuple<int, QString, QString>>& rows)
    {
        TkxQuery ins;
        ins.SetConnection(conn.get());
        ins.SetSQLText(QStringLiteral("INSERT INTO PruebaSeleccion (Empresa, Codigo, Nombre, Importe) VALUES (1, :c, :n, :i)"));
        for (const auto& [c, n, i] : rows) {
            ins.ParamByName(QStringLiteral("c")).SetValue(c);
            ins.ParamByName(QStringLiteral("n")).SetValue(n);
            ins.ParamByName(QStringLiteral("i")).SetValue(*Money::FromSqlText(i));
            ins.ExecSQL();
        }
    }
    // Returns null when the window could not be opened or has another class, so callers check it
    // before use.
    TqzTSTSEL* Open()
    {
        // OpenModule returns a more general type; the cast also turns a window of another class
        // into null.
        auto* w = dynamic_cast<TqzTSTSEL*>(OpenModule(QStringLiteral("TqzTSTSEL")));
        if (w) w->db = &db;
        QApplication::processEvents();
        return w;
    }
    // Gives the first column of the first row as text, so a count compares the same way whatever
    // integer type the backend returns. The query must give at least one row.
    QVariant Scalar(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        return q.Fields().at(0)->Value().ToString();
    }
    // Moves to the row of a code and ticks or unticks it as a click would.
    static void Toggle(TqzTSTSEL* w, int codigo)
    {
        // Leaves this helper if the code is not found, so that no other row is ticked by mistake.
        // The cursor stays on the row found.
        ASSERT_TRUE(w->ResultDataSet()->Locate(QStringLiteral("Codigo"), codigo));
        w->ToggleCurrentRow();
    }
    // Sorted, because the tests compare which rows are ticked and not the order of ticking. The
    // sort is by text, which equals the order of the numbers for the one-digit codes used here.
    static QStringList Ticked(TqzTSTSEL* w)
    {
        QStringList codes;
        for (int i = 0; i < w->Selection().GetCount(); ++i) codes << w->Selection().GetItem(i);
        codes.sort();
        return codes;
    }
    // Counts the columns without a field name, which is how the tick column differs from the data
    // columns. More than one would mean that it had been added again.
    static int TickColumns(TqzTSTSEL* w)
    {
        int n = 0;
        for (int i = 0; i < w->gridQuery->Columns().Count(); ++i)
            if (w->gridQuery->Columns()[i]->FieldName().isEmpty()) ++n;
        return n;
    }
};

TEST_F(SelectionWizardDbTest, TicksKeepARunningTotalAndTodoTicksEveryRow)
{
    Insert({{1, "Uno", "10"}, {2, "Dos", "20"}, {3, "Tres", "30.5"}, {4, "Cuatro", "1000"}});
    TqzTSTSEL* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    // The filter page is the first one: there is nothing to go back to and nothing to finish yet.
    EXPECT_TRUE(w->btnNext->isEnabled());
    EXPECT_FALSE(w->btnPrior->isEnabled());
    EXPECT_FALSE(w->btnFinish->isEnabled());
    EXPECT_TRUE(w->chkAll->isHidden());

    w->btnNext->click();
    ASSERT_EQ(w->Notebook->currentIndex(), 1);
    ASSERT_NE(w->ResultDataSet(), nullptr);
    EXPECT_EQ(w->ResultDataSet()->RecordCount(), 4);
    // Two pages: "Finalizar" on the grid page, not "Siguiente >".
    EXPECT_FALSE(w->btnNext->isEnabled());
    EXPECT_TRUE(w->btnFinish->isEnabled());
    EXPECT_FALSE(w->chkAll->isHidden());
    EXPECT_FALSE(w->panTotales->isHidden());
    ASSERT_EQ(TickColumns(w), 1);
    // The tick column stands in front of the data columns, so the texts below are read from column
    // 1 on.
    EXPECT_EQ(w->gridQuery->Columns()[0], w->CheckColumn());
    EXPECT_EQ(w->CheckColumn()->Width(), 32);
    // Every other column still shows its field's text after the tick column moved first.
    EXPECT_EQ(w->gridQuery->CellText(3, 1), QStringLiteral("4"));
    EXPECT_EQ(w->gridQuery->CellText(3, 2), QStringLiteral("Cuatro"));
    // Shown with the Spanish thousands point, and without decimals because the amount is whole.
    EXPECT_EQ(w->gridQuery->CellText(3, 3), QStringLiteral("1.000"));

    // 10 + 20 + 30.5 gives 60.5. Unticking code 2 takes its 20 off again and leaves 40.5.
    for (int c : {1, 2, 3}) Toggle(w, c);
    EXPECT_EQ(w->lblTotal->text(), QStringLiteral("60,5"));
    Toggle(w, 2);
    EXPECT_EQ(w->lblTotal->text(), QStringLiteral("40,5"));
    EXPECT_EQ(Ticked(w), (QStringList{"1", "3"}));

    // "&Todo" ticks every row; unticking one unticks "&Todo" and keeps the others.
    w->chkAll->click();
    // The two rows already ticked are not counted twice: 10 + 20 + 30.5 + 1000 is 1060.5.
    EXPECT_EQ(Ticked(w), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(w->lblTotal->text(), QStringLiteral("1.060,5"));
    // Takes off the 1000 of code 4, which brings the total back to 60.5. The box is unchecked by
    // this, so the next click on it ticks all rows again.
    Toggle(w, 4);
    EXPECT_FALSE(w->chkAll->isChecked());
    EXPECT_EQ(Ticked(w), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(w->lblTotal->text(), QStringLiteral("60,5"));
    Screenshot(QStringLiteral("kxModulQryWizard_grid"));

    // Unticking "&Todo" empties the selection.
    w->chkAll->click(); // ticks all
    w->chkAll->click(); // unticks all
    EXPECT_EQ(w->Selection().GetCount(), 0);
    EXPECT_EQ(w->lblTotal->text(), QStringLiteral("0,0")); // an empty zero section takes the positive one

    // Nothing ticked: the message, and the window stays on its page.
    asked.clear();
    w->btnFinish->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Ningun Registro Seleccionado")});
    // The message alone is not enough: the page must not change and the process must not have run.
    EXPECT_EQ(w->Notebook->currentIndex(), 1);
    EXPECT_FALSE(w->committed);
}

TEST_F(SelectionWizardDbTest, SpaceTicksAndMovesOnAndTheFinishPageKeepsTheTicks)
{
    Insert({{1, "Uno", "10"}, {2, "Dos", "20"}, {3, "Tres", "30.5"}});
    TqzTSTSEL* w = Open();
    ASSERT_NE(w, nullptr);
    // Has to be set before the grid page is entered, because the buttons of that page depend on
    // it: with a third page "Siguiente" is enabled and "Finalizar" is not.
    w->ThreePages = 1;
    w->btnNext->click();
    ASSERT_EQ(w->Notebook->currentIndex(), 1);
    EXPECT_TRUE(w->btnNext->isEnabled());
    EXPECT_FALSE(w->btnFinish->isEnabled());
    // Puts the cursor on code 1, so that the two presses of Space tick the codes 1 and 2.
    w->ResultDataSet()->First();
    w->gridQuery->setFocus();
    QTest::keyClick(w->gridQuery, Qt::Key_Space);
    EXPECT_EQ(w->ResultDataSet()->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 2); // moved on
    // Needs no move in between, since the first Space has already gone on to the second row.
    QTest::keyClick(w->gridQuery, Qt::Key_Space);
    EXPECT_EQ(Ticked(w), (QStringList{"1", "2"}));
    // Enter opens the record and leaves the ticks alone.
    QTest::keyClick(w->gridQuery, Qt::Key_Return);
    EXPECT_EQ(w->opened, 1);

    w->btnNext->click();
    ASSERT_EQ(w->Notebook->currentIndex(), 2);
    EXPECT_FALSE(w->btnNext->isEnabled());
    EXPECT_TRUE(w->btnPrior->isEnabled());
    EXPECT_TRUE(w->btnFinish->isEnabled());
    // Coming back from the last page must not start a new selection: the same two ticks, a single
    // tick column and the total of 10 + 20 are still there.
    w->btnPrior->click();
    EXPECT_EQ(w->Notebook->currentIndex(), 1);
    EXPECT_EQ(Ticked(w), (QStringList{"1", "2"}));
    EXPECT_EQ(TickColumns(w), 1);
    EXPECT_EQ(w->lblTotal->text(), QStringLiteral("30,0"));
    // Escape on the grid goes back a page; the filters page forgets "&Todo".
    w->gridQuery->setFocus();
    QTest::keyClick(w->gridQuery, Qt::Key_Escape);
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_FALSE(w->btnPrior->isEnabled());
}

TEST_F(SelectionWizardDbTest, RefreshKeepsTheTickedRowsAndRecomputesTheTotal)
{
    Insert({{1, "Uno", "10"}, {2, "Dos", "20"}, {3, "Tres", "30.5"}});
    TqzTSTSEL* w = Open();
    ASSERT_NE(w, nullptr);
    w->btnNext->click();
    for (int c : {1, 3}) Toggle(w, c);
    // 10 + 30.5, the total before the data changes.
    ASSERT_EQ(w->lblTotal->text(), QStringLiteral("40,5"));
    // Another user changes an amount and adds a row before the ticked ones.
    conn->ExecuteDirect(QStringLiteral("UPDATE PruebaSeleccion SET Importe = 100 WHERE Codigo = 3"));
    // Code 0 sorts before the others, so code 1 moves from row 0 to row 1 and code 3 from row 2 to
    // row 3. Ticks tied to row numbers would end up on the wrong records.
    Insert({{0, "Cero", "7"}});
    w->gridQuery->setFocus();
    QTest::keyClick(w->gridQuery, Qt::Key_F5);
    EXPECT_EQ(w->ResultDataSet()->RecordCount(), 4);
    EXPECT_EQ(Ticked(w), (QStringList{"1", "3"}));
    // The total is summed again from the new amounts: 10 for code 1 and 100 for code 3. The 7 of
    // the new row is not ticked and does not count.
    EXPECT_EQ(w->lblTotal->text(), QStringLiteral("110,0"));
    // The refresh must not add a second tick column.
    EXPECT_EQ(TickColumns(w), 1);
    // The ticks are drawn on the same rows: row 0 (code 0) is not ticked, row 1 (code 1) is.
    EXPECT_FALSE(w->Selection().RecordSelected(0));
    EXPECT_TRUE(w->Selection().RecordSelected(1));
}

TEST_F(SelectionWizardDbTest, PrintingTheGridPrintsTheTickedRowsOnly)
{
    Insert({{1, "Uno", "10"}, {2, "Dos", "20"}, {3, "Tres", "30.5"}});
    TqzTSTSEL* w = Open();
    ASSERT_NE(w, nullptr);
    w->btnNext->click();
    for (int c : {1, 3}) Toggle(w, c);
    // Installs the print filter on the grid; the next line makes sure of it before the filter is
    // called.
    w->DBGrid->PrepareReport();
    ASSERT_TRUE(w->DBGrid->OnPrintDataFilter);
    QStringList printed;
    TDataSet* ds = w->ResultDataSet();
    // Calls the filter by hand for each record, with accept set to true beforehand, so a row is
    // left out only if the filter refuses it. The filter judges the record the set stands on.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        bool accept = true;
        w->DBGrid->OnPrintDataFilter(nullptr, accept);
        if (accept) printed << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    }
    EXPECT_EQ(printed, (QStringList{"1", "3"}));
    w->PrintSelectedOnly = false;
    bool accept = true;
    // Code 2 is not ticked, so it is accepted now only because PrintSelectedOnly is off.
    ds->Locate(QStringLiteral("Codigo"), 2);
    w->DBGrid->OnPrintDataFilter(nullptr, accept);
    EXPECT_TRUE(accept);
}

TEST_F(SelectionWizardDbTest, ViewActionsNeedTheDesignRight)
{
    TqzTSTSEL* w = Open();
    ASSERT_NE(w, nullptr);
    // Stores the standard view before the right is taken away, so the list of views has one entry
    // to compare with afterwards.
    w->SaveView();
    // A name is ready to be given, so an action that fails below fails for want of the right and
    // not for want of a name.
    w->nameToGive = QStringLiteral("Mia");
    Session().UserCanDesign = false;
    // Goes through the four actions as member pointers, so that each one is checked for the same
    // message.
    for (auto action : {&TkxModuleQueryWizard::NewView, &TkxModuleQueryWizard::SaveViewAs,
                        &TkxModuleQueryWizard::DeleteView, &TkxModuleQueryWizard::DesignView}) {
        try {
            (w->*action)();
            ADD_FAILURE() << "a view action ran without the design right";
        } catch (const EkxException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("No tiene permisos para realizar esta acción."));
        }
    }
    // After the four refusals the list of views is unchanged, and no question came up before the
    // right was checked.
    EXPECT_EQ(w->Views().ViewNames(), QStringList{QStringLiteral("Estandard")});
    EXPECT_TRUE(asked.isEmpty());
    Session().UserCanDesign = true;
    // The same call that was refused above goes through once the right is back, and the new view
    // becomes the active one.
    w->SaveViewAs();
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Mia"));
    EXPECT_EQ(w->Views().ViewNames(), (QStringList{"Estandard", "Mia"}));
}

TEST_F(SelectionWizardDbTest, TheFilterTypedComesBackAndLimitsTheRows)
{
    Insert({{1, "Uno", "10"}, {2, "Dos", "20"}, {3, "Tres", "30.5"}});
    TqzTSTSEL* w = Open();
    ASSERT_NE(w, nullptr);
    TkxDataSheetNode* group = w->Sheet->FindNode(QStringLiteral("Filtros"));
    ASSERT_NE(group, nullptr);
    // "T*" fits Tres alone, so one of the three rows is left.
    group->Child(0)->SetValue(QStringLiteral("T*"));
    w->btnNext->click();
    ASSERT_NE(w->ResultDataSet(), nullptr);
    EXPECT_EQ(w->ResultDataSet()->RecordCount(), 1);
    w->close();
    // Finishes off the closed window, so that the next Open makes a new one and the filter has to
    // come from what was stored.
    FlushDeletes();
    w = Open();
    ASSERT_NE(w, nullptr);
    // The earlier node belonged to the window that was closed, so the group is looked up again in
    // the new one.
    group = w->Sheet->FindNode(QStringLiteral("Filtros"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Child(0)->GetValue().ToString(), QStringLiteral("T*"));
}

TEST_F(SelectionWizardDbTest, OneHundredThousandRowsAreTickedAndHandedToAProcessUnit)
{
    constexpr int kRows = 100000;
    {
        // The rows are written in one transaction, and the bulk inserter lives only inside this
        // block, so it is gone before the window opens.
        conn->BeginTrans();
        TkxBulkInserter bulk(*conn, kTable, {"Empresa", "Codigo", "Nombre", "Importe"});
        // Amounts repeat every 1000 rows: code 7 gets 7 * 125 = 875 units, which is 0.0875, and
        // code 1000 gets 0.
        for (int i = 1; i <= kRows; ++i)
            bulk.Add({1, i, QStringLiteral("Fila %1").arg(i), Money::FromUnits(int64_t(i % 1000) * 125)});
        // Sends the rows still held back in the inserter; it has to come before the commit for
        // them to be part of the transaction.
        bulk.Flush();
        conn->CommitTrans();
    }
    TqzTSTSEL* w = Open();
    ASSERT_NE(w, nullptr);
    w->btnNext->click();
    ASSERT_NE(w->ResultDataSet(), nullptr);
    // Checked first, because the figures below assume that the whole table was listed.
    ASSERT_EQ(w->ResultDataSet()->RecordCount(), kRows);
    w->chkAll->click();
    EXPECT_EQ(w->Selection().GetCount(), kRows);
    // Three rows unticked by hand.
    for (int c : {7, 50000, 99999}) Toggle(w, c);
    EXPECT_EQ(w->Selection().GetCount(), kRows - 3);
    int64_t units = 0; // the amounts written, in ten-thousandths
    // Works out the expected total independently of the wizard. 100 blocks of 62,437,500 units,
    // less 875, 0 and 124,875 for the codes 7, 50000 and 99999, give 6,243,624,250, which does not
    // fit in 32 bits.
    for (int i = 1; i <= kRows; ++i)
        if (i != 7 && i != 50000 && i != 99999) units += int64_t(i % 1000) * 125;
    EXPECT_EQ(w->SelectionTotal, Money::FromUnits(units));

    // Runs ExecuteSelection from the grid page, as this wizard has two pages, and returns when the
    // process is over, so the results can be read straight away.
    w->btnFinish->click();
    EXPECT_TRUE(w->committed);
    EXPECT_EQ(w->handed, kRows - 3);
    // Counted over the fixture's connection while the unit wrote on its own, so the rows are seen
    // here because they were committed.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM PruebaProcesados")).toString(), QString::number(kRows - 3));
    // The count could be right with the wrong rows missing, so the three unticked codes are looked
    // for by name.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM PruebaProcesados WHERE Codigo IN (7, 50000, 99999)")).toString(),
              QStringLiteral("0"));
    // Every row handed carried its own amount.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM PruebaProcesados p JOIN PruebaSeleccion s ON s.Codigo = "
                                    "p.Codigo WHERE s.Importe <> p.Importe"))
                  .toString(),
              QStringLiteral("0"));
}

} // namespace
