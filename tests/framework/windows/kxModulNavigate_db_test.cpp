// The "Explorar" window base: the option sheet and Enter run the summary,
// Enter or a double click on a line opens its items, the Refresh command
// refills the table, the heights and widths the user set come back on the
// next opening, and a failing summary leaves the cursor and the grid as
// they were.
#include "framework/windows/kxModulNavigate.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "support/ui/kxTestMainWindow.h"

#include <QPushButton>
#include <QSplitter>
#include <QTest>

namespace {

// Lists as many lines as the option "Lineas" says; opening a line keeps its code.
class TqzTSTNAV : public TkxModuleNavigateForm {
public:
    using TkxModuleNavigateForm::TkxModuleNavigateForm;
    // Goes up at the start of OpenData, so a summary that throws is counted too.
    int opens = 0;
    QList<int> opened;
    bool fail = false;
    // The option starts at 3, so a window opened without touching the sheet lists three lines.
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Pruebas: Explorar"));
        OptionSheet->Add(QStringLiteral("Líneas"), QStringLiteral("Lineas"), ntInteger)->SetValue(3);
    }
    // Stands in for a real summary. It reads the option on each call, so a value set between two
    // runs changes the number of lines of the next one.
    void OpenData() override
    {
        ++opens;
        // Throws before the first AppendLine, so a failing run adds no line of its own.
        if (fail) throw EkxException(QStringLiteral("fallo"));
        const int n = OptionSheet->FindNode(QStringLiteral("Lineas"))->GetAsInteger();
        // Line i gets the code i * 10 and the date i January 2026, so three lines carry the codes
        // 10, 20 and 30. With 0 the loop does not run and the table stays empty. The day comes
        // from i, so more than 31 lines would give invalid dates.
        for (int i = 1; i <= n; ++i)
            AppendLine(i * 10, QStringLiteral("Tipo %1").arg(i), i * 100, Variant(Money::FromUnits(125000)),
                       Variant(QDateTime(QDate(2026, 1, i), QTime())));
    }
    // Reads the code from the table's current record, so the result depends on where the cursor
    // stands when the line is opened.
    void OpenItem() override { opened << Table()->FieldByName(QStringLiteral("Codigo"))->AsInteger(); }
};

class NavigateWindowDbTest : public TkxMainWindowTest {
protected:
    // The name given here has to be the one OpenNav asks for.
    void RegisterWindows() override { RegisterModuleClass<TqzTSTNAV>(QStringLiteral("TqzTSTNAV")); }
    TqzTSTNAV* OpenNav() { return Open<TqzTSTNAV>(QStringLiteral("TqzTSTNAV")); }
};

TEST_F(NavigateWindowDbTest, TheSummaryTableHasTheFieldsInOrder)
{
    auto* w = OpenNav();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* name;
        const char* label;
        const char* format;
        int width;
        bool visible;
    };
    // An empty format and a width of -1 mean "not compared": the loop below skips those two checks
    // for such a field.
    const Case cases[] = {
        {"Codigo", "Codigo", "", -1, false},
        {"Descripcion", "Tipo", "", 30, true},
        {"Registros", "Nº Registros", "#,##0;; ", 8, true},
        {"Unidades", "Unidades", "#,##0.####;; ", 10, false},
        {"Importe", "Importe", "#,##0.00##;; ", 15, true},
        {"Fecha", "Última Fecha", "", 12, true},
        {"Libre", "Libre", "", -1, false},
    };
    const QList<TField*>& fields = w->Table()->Fields();
    // Stops the test on a different number of fields, because the loop indexes both lists with the
    // same i.
    ASSERT_EQ(fields.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        TField* f = fields[int(i)];
        EXPECT_EQ(f->FieldName(), QString::fromUtf8(cases[i].name));
        EXPECT_EQ(f->DisplayLabel(), QString::fromUtf8(cases[i].label));
        if (*cases[i].format) {
            EXPECT_EQ(f->DisplayFormat(), QString::fromUtf8(cases[i].format));
        }
        if (cases[i].width >= 0) {
            EXPECT_EQ(f->DisplayWidth(), cases[i].width);
        }
        EXPECT_EQ(f->Visible(), cases[i].visible);
    }
    // The first field is Codigo, the code by which a line is opened; it is hidden but may not be
    // left empty.
    EXPECT_TRUE(fields[0]->Required());
    EXPECT_TRUE(w->Table()->Active());
    // Empty until the first "Explorar": the grid is hidden.
    EXPECT_TRUE(w->gridQuery->isHidden());
}

TEST_F(NavigateWindowDbTest, EnterOnTheSheetSummarisesAndEnterOnALineOpensIt)
{
    auto* w = OpenNav();
    ASSERT_NE(w, nullptr);
    // The key goes to the sheet itself, not to the button, and has to run the summary exactly
    // once.
    QTest::keyClick(w->OptionSheet, Qt::Key_Return);
    EXPECT_EQ(w->opens, 1);
    EXPECT_EQ(w->Table()->RecordCount(), 3);
    EXPECT_FALSE(w->gridQuery->isHidden());
    EXPECT_EQ(w->gridQuery->DataSet(), w->Table());
    // The cursor is back on the first line after filling, although the lines were appended one
    // after another.
    EXPECT_EQ(w->Table()->RecNo(), 1);
    // Moves from the first line (code 10) to the second, so Enter on the grid has to report 20.
    w->Table()->Next();
    QTest::keyClick(w->gridQuery, Qt::Key_Return);
    EXPECT_EQ(w->opened, QList<int>{20});
    // "Explorar" refills: still three lines, not six.
    w->btnExecute->click();
    EXPECT_EQ(w->opens, 2);
    EXPECT_EQ(w->Table()->RecordCount(), 3);
    Screenshot(QStringLiteral("kxModulNavigate"));
}

TEST_F(NavigateWindowDbTest, NoLinesLeaveAnEmptyVisibleGridAndRefreshRefills)
{
    auto* w = OpenNav();
    ASSERT_NE(w, nullptr);
    w->OptionSheet->FindNode(QStringLiteral("Lineas"))->SetValue(0);
    // A summary without lines still counts as done: the grid appears, with no records in it.
    w->RefreshData();
    EXPECT_FALSE(w->gridQuery->isHidden());
    EXPECT_EQ(w->Table()->RecordCount(), 0);
    w->OptionSheet->FindNode(QStringLiteral("Lineas"))->SetValue(2);
    // Command 4 is Refresh. It goes through OpenData again, so the count reaches 2 and the new
    // option value, 2 lines, takes effect.
    w->ExecuteCommand(4);
    EXPECT_EQ(w->opens, 2);
    EXPECT_EQ(w->Table()->RecordCount(), 2);
    // Other commands go to the module window (none of them refills).
    w->ExecuteCommand(0);
    EXPECT_EQ(w->opens, 2);
}

TEST_F(NavigateWindowDbTest, AFailingSummaryRestoresTheCursorAndKeepsTheGrid)
{
    auto* w = OpenNav();
    ASSERT_NE(w, nullptr);
    w->RefreshData();
    w->fail = true;
    // The exception has to reach the caller. The checks after it show that the wait cursor is
    // gone, that the grid still has its table and that the table's controls are enabled again.
    EXPECT_THROW(w->RefreshData(), EkxException);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w->gridQuery->DataSet(), w->Table());
    EXPECT_FALSE(w->Table()->ControlsDisabled());
    w->fail = false;
    // A normal run after the failed one fills three lines, so the failure left nothing behind that
    // blocks the next summary.
    w->RefreshData();
    EXPECT_EQ(w->Table()->RecordCount(), 3);
}

TEST_F(NavigateWindowDbTest, TheOptionPanelHeightAndCaptionWidthComeBack)
{
    auto* w = OpenNav();
    ASSERT_NE(w, nullptr);
    const QList<int> sizes = w->Splitter->sizes();
    const int total = sizes[0] + sizes[1];
    // The second pane gets the rest of the old total, so the sum stays the same and the splitter
    // has no reason to scale the 140 to another value.
    w->Splitter->setSizes({140, total - 140});
    w->OptionSheet->SetCaptionWidth(180);
    // Lets pending layout and resize events run before the sizes are read back.
    QApplication::processEvents();
    // Checks the starting point: if the splitter had not taken 140, the comparison after reopening
    // would say nothing about what was kept.
    ASSERT_EQ(w->Splitter->sizes()[0], 140);
    w->close();
    // The first window has to be finished with before the second opens, so that the values below
    // come from what was kept on closing and not from a live window.
    FlushDeletes();
    auto* again = OpenNav();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Splitter->sizes()[0], 140);
    EXPECT_EQ(again->OptionSheet->CaptionWidth(), 180);
}

} // namespace
