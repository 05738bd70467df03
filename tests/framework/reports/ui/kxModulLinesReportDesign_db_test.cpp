// The design windows of list reports over the sales-lines report, once per
// backend: the page settings loaded and written back (the default margin
// stored as -1), the columns rebuilt from the chosen fields (width from the
// field's display width, totals for amounts, a re-chosen column keeping its
// settings), the grouping fields resetting the shown fields, and the
// "Totalizar" row of the column format dialog.
#include "framework/reports/ui/kxModulLinesReportDesign.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/reports/QueryReportTestData.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDualList.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QTabWidget>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace queryreporttest;
// Nodes, columns and filters are looked up by table and field together. The computed and the
// expression column have no table, so their nodes are found with an empty name instead.
const QString kTable = QStringLiteral("LineasVenta");

class LinesReportDesignDbTest : public ::testing::Test {
protected:
    // The order matters: the session is copied before it is changed, the report needs the open
    // connection, and the two extra columns must exist before a test calls Load, which makes them
    // available as nodes.
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        conn = KxConnectTestDatabase(db);
        FillLineasVenta(*conn);
        report = std::make_unique<TqrLineasVenta>(nullptr, conn.get());
        report->StandardDesign(false);
        // A computed column of the report and an expression column of the query.
        TkxQueryReportCol* margin = report->ReportColumns.Add(QStringLiteral("Margen"));
        // Margen gets a currency type and a width of 70. The column test expects both to carry
        // over: total on, width 70.
        margin->Title().SetCaption(QStringLiteral("Margen"));
        margin->ContentsType = TLineContentsType::ctCurrency;
        margin->Width = 70;
        report->ExpressionCols.AddExpression(QStringLiteral("Doble"), QStringLiteral("Unidades * 2"), QStringLiteral("Doble"));
        // The type is set by hand because the choice of defaults depends on it: an integer
        // expression gets a right-aligned whole-number format and no total.
        report->ExpressionCols.Items(0)->DataType = TFieldType::Integer;
        design.Report = report.get();
    }
    // The report was built on the connection, so it goes first. The session is global state, and
    // putting the copy back keeps company 1 from leaking into other tests.
    void TearDown() override
    {
        report.reset();
        conn.reset();
        Session() = saved;
    }
    // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that returns a
    // value. A missing node is therefore reported with its field name and nullptr still reaches
    // the caller.
    QTreeWidgetItem* Node(const QString& table, const QString& field)
    {
        QTreeWidgetItem* n = design.FindNode(table, field);
        EXPECT_NE(n, nullptr) << field.toStdString();
        return n;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TqrLineasVenta> report;
    TkxModuleLinesReportDesign design;
};

TEST_F(LinesReportDesignDbTest, NoReportIsRefused)
{
    // This window has no Report assigned, unlike the fixture's. If Run returned normally, the
    // ADD_FAILURE after it would fail the test.
    TkxModuleLinesReportDesign empty;
    try {
        empty.Run();
        ADD_FAILURE() << "no refusal";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QueryReport is nil"));
    }
}

TEST_F(LinesReportDesignDbTest, PageSettingsLoadAndStore)
{
    // A stored margin of -1 and a stored 15 both show as 15, so the spin box alone does not tell
    // them apart. Store settles it by writing 15 back as -1.
    const struct {
        TkxPrinterOrientation orientation;
        int combo;
        int margin;      // report before
        int spin;        // shown
    } cases[] = {
        {TkxPrinterOrientation::lpoDefault, 0, -1, 15},
        {TkxPrinterOrientation::lpoPortrait, 1, 30, 30},
        {TkxPrinterOrientation::lpoLandscape, 2, 15, 15},
    };
    for (const auto& c : cases) {
        report->Orientation = c.orientation;
        report->MarginLeft = c.margin;
        design.Load();
        EXPECT_EQ(design.OrientationCombo->currentIndex(), c.combo);
        EXPECT_EQ(design.MarginEdit->value(), c.spin);
    }
    design.Load();
    // The last case left the report in landscape with margin 15. Portrait and -1 after Store can
    // therefore come from nothing but the write back.
    design.OrientationCombo->setCurrentIndex(1);
    design.MarginEdit->setValue(15); // the default margin is stored as -1
    design.OblongCheck->setChecked(true);
    // Index 1 belongs to GroupByForceNewPage2. The box at index 0 stays unticked, so the checks
    // below also catch the two flags being swapped.
    design.NewPageCheck[1]->setChecked(true);
    design.ShowFiltersCheck->setChecked(false);
    design.TitleMemo->setPlainText(QStringLiteral("Uno\nDos"));
    // The colour button follows the oblong box at once, with no Store in between; unticking the
    // box further down disables it again.
    EXPECT_TRUE(design.ColorButton->isEnabled());
    design.Store();
    EXPECT_EQ(report->Orientation, TkxPrinterOrientation::lpoPortrait);
    EXPECT_EQ(report->MarginLeft, -1);
    EXPECT_TRUE(report->Oblong);
    EXPECT_FALSE(report->GroupByForceNewPage);
    EXPECT_TRUE(report->GroupByForceNewPage2);
    EXPECT_FALSE(report->ShowFilters);
    EXPECT_EQ(report->DesignTitle, (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos")}));
    // 20 is not the default, so it is stored as it stands.
    design.MarginEdit->setValue(20);
    design.OblongCheck->setChecked(false);
    EXPECT_FALSE(design.ColorButton->isEnabled());
    design.Store();
    EXPECT_EQ(report->MarginLeft, 20);
}

TEST_F(LinesReportDesignDbTest, ChosenColumnsTakeTheirWidthTotalsAndKeepWhatTheyHad)
{
    // Five characters at 8 each make 40, which falls below the minimum of 64. This picks the case
    // where the minimum wins.
    report->lineas->FieldByName(QStringLiteral("Cliente"))->SetDisplayWidth(5);
    design.Load();
    // Before the change: "Linea" and "Zona", Zona with settings of its own;
    // Zona is chosen again and keeps them.
    report->DesignColumns.Clear();
    report->DesignColumns.Add(QStringLiteral("Linea"), kTable);
    // Zona starts in second place and is chosen first, so the result also shows that the order
    // comes from the choice and not from the old design.
    TkxQueryReportCol* zona = report->DesignColumns.Add(QStringLiteral("Zona"), kTable);
    zona->Width = 33;
    zona->Title().SetCaption(QStringLiteral("Región"));
    // Takes the place of the modal dialog: it fills in the chosen nodes and returns true for
    // accepted. Node searches the tree, so Load has to come before. Linea is left out of the
    // choice and must disappear, which gives six columns.
    design.RunColumnsDialog = [&](QList<QTreeWidgetItem*>& chosen) {
        chosen = {Node(kTable, QStringLiteral("Zona")), Node(kTable, QStringLiteral("Cliente")),
                  Node(kTable, QStringLiteral("Unidades")), Node(kTable, QStringLiteral("Importe")),
                  Node(QString(), QStringLiteral("Margen")), Node(QString(), QStringLiteral("Doble"))};
        return true;
    };
    design.ModifyColumns();
    ASSERT_EQ(report->DesignColumns.Count(), 6);
    const struct {
        const char* field;
        const char* table;
        int width;
        bool total;
    } expected[] = {
        {"Zona", "LineasVenta", 33, false},   // kept
        {"Cliente", "LineasVenta", 64, false}, // 5 x 8 = 40, at least 64
        {"Unidades", "LineasVenta", -1, false},
        {"Importe", "LineasVenta", -1, true},  // BCD: totalled
        {"Margen", "", 70, true},              // computed currency column
        {"Doble", "", 64, false},              // integer expression
    };
    for (int i = 0; i < 6; ++i) {
        const TkxQueryReportCol* c = report->DesignColumns.GetItem(i);
        EXPECT_EQ(c->FieldName, QString::fromLatin1(expected[i].field));
        EXPECT_EQ(c->SourceTable, QString::fromLatin1(expected[i].table));
        // A width of -1 in the table means that the test makes no claim about that column's width.
        if (expected[i].width >= 0) {
            EXPECT_EQ(c->Width, expected[i].width) << expected[i].field;
        }
        EXPECT_EQ(c->Total, expected[i].total) << expected[i].field;
    }
    EXPECT_EQ(report->DesignColumns.GetItem(0)->Title().Caption(), QStringLiteral("Región"));
    // A field of display width 20 gets 160.
    design.RunColumnsDialog = [&](QList<QTreeWidgetItem*>& chosen) {
        chosen = {Node(kTable, QStringLiteral("Cliente"))};
        // The design is emptied inside the callback so that Cliente counts as new. Still present,
        // it would keep its 64 as Zona kept 33; as a new column it takes 20 x 8 = 160.
        report->lineas->FieldByName(QStringLiteral("Cliente"))->SetDisplayWidth(20);
        report->DesignColumns.Clear();
        return true;
    };
    design.ModifyColumns();
    EXPECT_EQ(report->DesignColumns.GetItem(0)->Width, 160);
    // The expression column's default format.
    design.RunColumnsDialog = [&](QList<QTreeWidgetItem*>& chosen) {
        // The previous step left Cliente alone in the design, so Doble is a new column again and
        // receives its defaults.
        chosen = {Node(QString(), QStringLiteral("Doble"))};
        return true;
    };
    design.ModifyColumns();
    EXPECT_EQ(report->DesignColumns.GetItem(0)->Format, QStringLiteral("#,##0;; "));
    EXPECT_EQ(report->DesignColumns.GetItem(0)->Alignment, TReportAlignment::Right);
}

TEST_F(LinesReportDesignDbTest, NewGroupingFieldsResetTheShownFields)
{
    design.Load();
    // A shown field that does not belong to the new grouping; it has to be gone after ModifyGroup.
    report->GroupByShow.Add(kTable, QStringLiteral("Cliente"));
    // Level 0 with show false asks for the grouping fields of the first group, not for its shown
    // fields. The callback changes the report itself, as the selector would, and returns true for
    // accepted.
    design.RunGroupSelector = [&](int level, bool show) {
        EXPECT_EQ(level, 0);
        EXPECT_FALSE(show);
        report->GroupBy.Clear();
        report->GroupBy.Add(kTable, QStringLiteral("Estado"));
        return true;
    };
    design.ModifyGroup(0);
    ASSERT_EQ(report->GroupByShow.Count(), 1);
    EXPECT_EQ(report->GroupByShow.Items(0)->FieldName, QStringLiteral("Estado"));
    EXPECT_EQ(design.GroupShowListBox[0]->count(), 1);
    // Even a cancelled selector resets them.
    report->GroupByShow.Add(kTable, QStringLiteral("Zona"));
    // Zona makes two shown fields. The selector changes nothing and returns false, yet the list
    // must shrink back to the one grouping field, Estado.
    design.RunGroupSelector = [](int, bool) { return false; };
    design.ModifyGroup(0);
    EXPECT_EQ(report->GroupByShow.Count(), 1);
}

TEST_F(LinesReportDesignDbTest, TotalizeOnlyForNumericColumns)
{
    using namespace kxModulLinesReportDesign;
    report->DesignColumns.Clear();
    TkxQueryReportCol* text = report->DesignColumns.Add(QStringLiteral("Cliente"), kTable);
    TkxQueryReportCol* amount = report->DesignColumns.Add(QStringLiteral("Importe"), kTable);
    TkxQueryReportCol* computed = report->DesignColumns.Add(QStringLiteral("Margen"));
    // Binding comes after all three columns are added and before SetTotalize, whose outcome
    // depends on the type behind the column.
    report->DesignColumns.BindSourceFields();
    // Index 0 is no total, while 1 and 2 both switch Total on. The text column refuses: set to 1,
    // it still shows 0. The cases run in order on the same columns, so amount set to 0 after 2
    // proves that a total can be taken away again.
    const struct {
        TkxQueryReportCol* column;
        int set;
        int shown;
        bool total;
    } cases[] = {
        {text, 1, 0, false},    {amount, 1, 1, true},  {amount, 2, 2, true},
        {amount, 0, 0, false},  {computed, 2, 2, true}, {computed, 0, 0, false},
    };
    for (const auto& c : cases) {
        SetTotalize(*c.column, c.set);
        EXPECT_EQ(c.column->Total, c.total) << c.column->FieldName.toStdString() << c.set;
        EXPECT_EQ(TotalizeIndex(*c.column), c.shown) << c.column->FieldName.toStdString() << c.set;
    }

    // The dialog: "Totalizar" disabled for the text column, written back on a change of column.
    amount->Total = false;
    TDlgCustomReportCols dialog;
    dialog.Report = report.get();
    dialog.Load();
    EXPECT_EQ(dialog.ColumnsList->count(), 3);
    // Load leaves the first column selected, the text one, so the row is disabled before any
    // click.
    EXPECT_FALSE(dialog.Sheet->FindNode(QStringLiteral("Totalizar"))->Enabled);
    dialog.ColumnsList->setCurrentRow(1);
    EXPECT_TRUE(dialog.Sheet->FindNode(QStringLiteral("Totalizar"))->Enabled);
    // Both edits live in the sheet until the selection moves. Going to row 2 writes them into
    // amount: index 2 becomes the average and 120 the width.
    dialog.Sheet->FindNode(QStringLiteral("Totalizar"))->SetValue(Variant(2));
    dialog.Sheet->FindNode(QStringLiteral("Anchura"))->SetValue(Variant(120));
    dialog.ColumnsList->setCurrentRow(2);
    EXPECT_TRUE(amount->Total);
    EXPECT_EQ(amount->TotalOperation, TkxQueryReportTotalOperation::lptAverage);
    EXPECT_EQ(amount->Width, 120);
}

TEST_F(LinesReportDesignDbTest, Screenshot)
{
    design.Load();
    design.Pages->setCurrentIndex(1);
    design.resize(520, 380);
    design.show();
    // Lets Qt deal with the pending layout and paint events before the window is captured.
    QCoreApplication::processEvents();
    const QString file = KxTestFilePath(QStringLiteral("kxModulLinesReportDesign_screenshot.png"));
    // ASSERT, because reading the file back makes no sense when it was not saved. QImage is null
    // for a file that is missing or cannot be decoded.
    ASSERT_TRUE(KxSaveCheckedShot(&design, file));
    EXPECT_FALSE(QImage(file).isNull());
    design.hide();
}

} // namespace
