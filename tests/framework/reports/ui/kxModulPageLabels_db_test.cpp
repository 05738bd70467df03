// The label window over a label report of the sales lines, once per
// backend: one copies row per selected record, each row bound to its own
// record; nothing to print; the question above 100 labels; the start
// position back to 1 on every view loaded; the window closing after a run
// to the printer; the free-label window's differences; and a sheet of
// labels printed for real (pdftotext counts every label, pdftoppm renders
// the first page).
#include "framework/reports/ui/kxModulPageLabels.h"
#include "framework/reports/ui/kxModulPrintFreeLabel.h"

#include "PageWindowTestData.h"

#include "framework/reports/LineReportTestData.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/data/kxClass.h"
#include "framework/windows/kxModInputUtils.h"
#include "support/ui/kxTestShots.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using namespace pagewindowtest;

const QString kLabels = QStringLiteral("TqzETQVENTAS");
const QString kFree = QStringLiteral("TqzETQLIBRE");

class TqzEtiquetasVentas : public TkxModulePageLabels {
public:
    using TkxModulePageLabels::TkxModulePageLabels;
    TqrVentasLabels* report = nullptr;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Etiquetas de albaranes"));
        report = new TqrVentasLabels(this, MainConnection());
        report->Layout = LabelDesign();
        report->CopiesOfLine = {{2, 2}, {4, 2}};
        // An unselected record stays in RecordsToPrint with 0 copies but gets no row in the sheet,
        // so row and record indexes differ by one.
        report->Unselected = {1};
        SetReport(report);
    }
};

// The free label: the memo's text becomes one record with one copy (none
// when the memo is empty).
class TqzEtiquetaLibre : public TkxModulePrintFreeLabel {
public:
    using TkxModulePrintFreeLabel::TkxModulePrintFreeLabel;
    TqrVentasLabels* report = nullptr;
    // Copies given to the one record; read in BeforeRun, so a test can change it until the click.
    int labels = 1;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Etiqueta libre"));
        report = new TqrVentasLabels(this, MainConnection());
        report->Layout = LabelDesign();
        SetReport(report);
        MemoLabel->setPlainText(QStringLiteral("Calle Mayor 1"));
    }
    // Builds the records anew from the memo on each run. Without the Clear, a second run would add
    // to the records of the first.
    void BeforeRun() override
    {
        report->RecordsToPrint.Clear();
        if (MemoLabel->toPlainText().isEmpty()) return;
        TkxRecordToPrint* r = report->RecordsToPrint.Add();
        r->Text = Variant(MemoLabel->toPlainText());
        r->SetCopies(labels);
    }
};

class ModulePageLabelsDbTest : public PageWindowDbTest {
protected:
    // The base fixture is set up first; the two classes are then registered, because Open finds a
    // window by its class id.
    void SetUp() override
    {
        PageWindowDbTest::SetUp();
        RegisterModuleClass<TqzEtiquetasVentas>(kLabels);
        RegisterModuleClass<TqzEtiquetaLibre>(kFree);
    }
    // Null when the class id yields another type or the window has no subwindow, so callers assert
    // before use.
    template <class W> W* Open(const QString& classId)
    {
        auto* w = dynamic_cast<W*>(OpenModule(classId));
        return w && w->SubWindow() ? w : nullptr;
    }
    // The group that holds the copies rows. The free-label window has none, so there this lookup
    // gives null.
    static TkxDataSheetNode* Master(TkxModulePageLabels* w)
    {
        return w->OptionSheet->FindNode(QStringLiteral("__MasterNode"));
    }
    // The label report's option "Iniciar en Posición".
    static TkxInputField* StartOption(TkxModulePageBase* w)
    {
        // ADD_FAILURE marks the test as failed but lets it go on, as a function that returns a
        // value cannot use the fatal assertions. The null is then handled by both callers: setting
        // does nothing and reading gives -1, which no test expects.
        TkxInputField* option = w->Report()->Options.FindByName(QStringLiteral("StartPosition"));
        if (!option) ADD_FAILURE() << "the label report has no option StartPosition";
        return option;
    }
    static void SetStartPosition(TkxModulePageBase* w, int value)
    {
        if (TkxInputField* option = StartOption(w)) option->SetValue(Variant(value));
    }
    static int StartPosition(TkxModulePageBase* w)
    {
        TkxInputField* option = StartOption(w);
        return option ? option->GetValue().ToInt() : -1;
    }
};

TEST_F(ModulePageLabelsDbTest, CopiesRowsAreTheSelectedRecordsEachBoundToItsRecord)
{
    auto* w = Open<TqzEtiquetasVentas>(kLabels);
    ASSERT_NE(w, nullptr);
    TkxDataSheetNode* master = Master(w);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->Caption(), QStringLiteral("Imprimir Etiquetas de"));
    EXPECT_EQ(master->Kind(), ntGroup);
    // Lines 2 to 5 of company 1; line 1 is not selected.
    ASSERT_EQ(w->report->RecordsToPrint.Count(), 5);
    ASSERT_EQ(master->ChildCount(), 4);
    EXPECT_EQ(master->Child(0)->Caption(), QStringLiteral("Línea 2 (Ana)"));
    EXPECT_EQ(master->Child(0)->GetValue().ToInt(), 2);
    EXPECT_EQ(master->Child(3)->Caption(), QStringLiteral("Línea 5 (O'Brien)"));
    EXPECT_EQ(w->TotalCopies(), 6);
    // Changing the first row changes line 2, not line 1.
    master->Child(0)->SetText(QStringLiteral("7"));
    master->Child(1)->SetText(QStringLiteral("-3")); // stored as 0
    w->ReadOptionsSheet();
    EXPECT_EQ(w->report->RecordsToPrint.GetItem(0)->Copies(), 0);
    EXPECT_EQ(w->report->RecordsToPrint.GetItem(1)->Copies(), 7);
    EXPECT_EQ(w->report->RecordsToPrint.GetItem(2)->Copies(), 0);
    EXPECT_EQ(w->TotalCopies(), 7 + 0 + 2 + 1);
    // The sheet shows no filter rows; the options follow the records.
    EXPECT_EQ(w->OptionSheet->FindNode(QStringLiteral("Filtros")), nullptr);
    EXPECT_NE(w->OptionSheet->FindNode(QStringLiteral("StartPosition")), nullptr);
    EXPECT_EQ(w->OptionSheet->CaptionWidth(), 300);
}

TEST_F(ModulePageLabelsDbTest, PresetFiltersChooseTheRecordsWithoutFilterRows)
{
    // Created without being shown, unlike in Open, because the filters must be in place before
    // ShowModule loads the records.
    auto* w = dynamic_cast<TqzEtiquetasVentas*>(CreateModule(kLabels));
    ASSERT_NE(w, nullptr);
    // The report declares that it can be filtered by Zona; the next line gives the window the
    // value "Sur" for that field.
    w->report->Filters.Add(QStringLiteral("LineasVenta"), QStringLiteral("Zona"));
    w->GetFieldFilters().Add(QStringLiteral("LineasVenta"), QStringLiteral("Zona"), QStringLiteral("Sur"));
    w->ShowModule();
    // Lines 4 and 5 are the south's.
    ASSERT_EQ(w->report->RecordsToPrint.Count(), 2);
    EXPECT_EQ(w->report->RecordsToPrint.GetItem(0)->KeyValues.ToInt(), 4);
    EXPECT_EQ(w->report->RecordsToPrint.GetItem(1)->KeyValues.ToInt(), 5);
    ASSERT_EQ(Master(w)->ChildCount(), 2);
    // Counts filter rows at any depth below the given node. It is a std::function because a lambda
    // held in auto could not call itself by name.
    std::function<int(TkxDataSheetNode*)> filterRows = [&](TkxDataSheetNode* n) {
        int count = 0;
        for (int i = 0; i < n->ChildCount(); ++i) count += (FilterOfRow(n->Child(i)) ? 1 : 0) + filterRows(n->Child(i));
        return count;
    };
    EXPECT_EQ(filterRows(w->OptionSheet->Root()), 0);
}

TEST_F(ModulePageLabelsDbTest, NothingToPrintStopsAndTheWindowStays)
{
    auto* w = Open<TqzEtiquetasVentas>(kLabels);
    ASSERT_NE(w, nullptr);
    TkxDataSheetNode* master = Master(w);
    // Asserted first, since with no rows the loop below would change nothing and the test would
    // prove nothing about zeros.
    ASSERT_EQ(master->ChildCount(), 4);
    for (int i = 0; i < master->ChildCount(); ++i) master->Child(i)->SetText(QStringLiteral("0"));
    w->btnPrint->click();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("No hay nada para imprimir"));
    EXPECT_EQ(w->report->Seen.Runs, 0);
    EXPECT_TRUE(IsOpen(area, w));
}

TEST_F(ModulePageLabelsDbTest, MoreThanOneHundredLabelsAreConfirmed)
{
    const struct {
        int copies;  // of line 2 (lines 3 to 5 add 4)
        int answer;
        bool asked;
        bool printed;
    } cases[] = {
        {96, mrYes, false, true},  // 100
        {97, mrNo, true, false},   // 101, declined
        {97, mrYes, true, true},   // 101, confirmed
    };
    for (const auto& c : cases) {
        auto* w = Open<TqzEtiquetasVentas>(kLabels);
        ASSERT_NE(w, nullptr);
        // Cleared after the window opens, so that only messages from this run are judged.
        messages.clear();
        answer = c.answer;
        ASSERT_EQ(Master(w)->ChildCount(), 4);
        Master(w)->Child(0)->SetText(QString::number(c.copies));
        w->btnStart->click(); // to the screen: the window stays
        const int total = c.copies + 4;
        EXPECT_EQ(!messages.isEmpty(), c.asked) << total;
        if (c.asked) {
            ASSERT_FALSE(messages.isEmpty());
            EXPECT_EQ(messages.last(), QStringLiteral("¿Confirma la Impresión de %1 Etiquetas?").arg(total));
        }
        EXPECT_EQ(w->report->Seen.Runs, c.printed ? 1 : 0) << total;
        if (c.printed) {
            EXPECT_EQ(w->report->Seen.Copies, (QList<int>{0, c.copies, 1, 2, 1}));
        }
        // Each case opens its own window; closing and flushing here keeps two from being open at
        // once.
        w->SubWindow()->close();
        Flush();
    }
}

TEST_F(ModulePageLabelsDbTest, EveryViewLoadedStartsAtTheFirstPosition)
{
    auto* w = Open<TqzEtiquetasVentas>(kLabels);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(StartPosition(w), 1);
    SetStartPosition(w, 5);
    w->SaveUserState(); // the user's values hold position 5
    // Switching to the view already active loads it again, so the saved 5 would come back if the
    // window did not reset it to 1.
    w->SwitchView(w->ActiveView());
    EXPECT_EQ(StartPosition(w), 1);
    w->SubWindow()->close();
    Flush();
    // The same check through a new window, which loads the user's view on opening.
    w = Open<TqzEtiquetasVentas>(kLabels);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(StartPosition(w), 1);
}

TEST_F(ModulePageLabelsDbTest, AViewIsTakenByNameAndItsFirstCopiesRowIsSelected)
{
    auto* w = Open<TqzEtiquetasVentas>(kLabels);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(Master(w), nullptr);
    // Rows: "Vista", the group "Imprimir Etiquetas de", its first copies row.
    EXPECT_EQ(w->OptionSheet->CurrentNode(), Master(w)->Child(0));
    // No view of this name was saved before; it still becomes the active one and is remembered for
    // the user under "ActiveModel".
    w->SwitchView(QStringLiteral("Sin guardar"));
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Sin guardar"));
    EXPECT_EQ(w->ReadUserString(QStringLiteral("ActiveModel"), QString()), QStringLiteral("Sin guardar"));
    EXPECT_EQ(w->OptionSheet->CurrentNode(), Master(w)->Child(0));
    w->SubWindow()->close();
    Flush();
}

TEST_F(ModulePageLabelsDbTest, APrinterRunClosesTheWindowAScreenRunDoesNot)
{
    auto* w = Open<TqzEtiquetasVentas>(kLabels);
    ASSERT_NE(w, nullptr);
    // Becomes null when the window is deleted, so it can be tested after Flush, when the plain
    // pointer w may dangle.
    QPointer<TqzEtiquetasVentas> alive(w);
    w->btnStart->click();
    EXPECT_EQ(w->report->Seen.Output, TkxPageReportOutput::proScreen);
    Flush();
    ASSERT_TRUE(alive);
    EXPECT_TRUE(IsOpen(area, w));
    // Enter in the sheet prints, without a print dialog.
    int dialogs = 0;
    // Counts the dialogs instead of showing one. AskPrinter is left as it is here, and the count
    // must stay at 0.
    w->RunPrintDialog = [&](QPrinter&) {
        ++dialogs;
        return true;
    };
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w->OptionSheet, &enter);
    Flush();
    EXPECT_EQ(dialogs, 0);
    // Passes both when the window is already deleted and when it is merely closed.
    EXPECT_TRUE(!alive || !IsOpen(area, alive));
}

TEST_F(ModulePageLabelsDbTest, ACancelledPrintDialogPrintsNothingAndClosesAllTheSame)
{
    auto* w = Open<TqzEtiquetasVentas>(kLabels);
    ASSERT_NE(w, nullptr);
    QPointer<TqzEtiquetasVentas> alive(w);
    // Taken before the click and read before Flush, while the closing window has not yet been
    // freed.
    TqrVentasLabels* report = w->report;
    w->AskPrinter = true;
    int dialogs = 0;
    w->RunPrintDialog = [&](QPrinter&) {
        ++dialogs;
        return false;
    };
    w->btnPrint->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(report->Seen.Runs, 0);
    Flush();
    EXPECT_TRUE(!alive || !IsOpen(area, alive));
}

TEST_F(ModulePageLabelsDbTest, ClosingWhileRunningIsRefused)
{
    auto* w = Open<TqzEtiquetasVentas>(kLabels);
    ASSERT_NE(w, nullptr);
    // Starts as true so that the test fails if OnRun is never called.
    bool closed = true;
    // OnRun is called in the middle of the run, the moment when CloseQuery must refuse. Once
    // StartRun has returned, the same call must allow closing again.
    w->report->OnRun = [&] { closed = w->CloseQuery(); };
    w->StartRun(1);
    EXPECT_FALSE(closed);
    EXPECT_EQ(messages.last(), QStringLiteral("Espere a que Etiquetas de albaranes termine."));
    EXPECT_TRUE(w->CloseQuery());
}

TEST_F(ModulePageLabelsDbTest, FreeLabelWithoutRecordsHasNothingToPrint)
{
    auto* w = Open<TqzEtiquetaLibre>(kFree);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lblMemoLabel->text(), QStringLiteral("Texto en Etiqueta:"));
    EXPECT_EQ(w->OptionSheet->FindNode(QStringLiteral("__MasterNode")), nullptr);
    EXPECT_EQ(w->OptionSheet->CaptionWidth(), 160);
    // With an empty memo BeforeRun adds no record, and the run stops with the same message as the
    // sales labels with all rows at 0.
    w->MemoLabel->clear();
    w->btnPrint->click();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("No hay nada para imprimir"));
    EXPECT_TRUE(IsOpen(area, w));
}

TEST_F(ModulePageLabelsDbTest, FreeLabelPrintsFiveHundredWithoutAQuestionAndCloses)
{
    auto* w = Open<TqzEtiquetaLibre>(kFree);
    ASSERT_NE(w, nullptr);
    QPointer<TqzEtiquetaLibre> alive(w);
    TqrVentasLabels* report = w->report;
    // Five times the limit at which the sales label window asks, so an empty message list shows
    // that this window has no such question.
    w->labels = 500;
    w->btnPrint->click();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(report->Seen.Runs, 1);
    EXPECT_EQ(report->Seen.Output, TkxPageReportOutput::proPrinter);
    EXPECT_EQ(report->Seen.Copies, QList<int>{500});
    Flush();
    EXPECT_TRUE(!alive || !IsOpen(area, alive));
}

TEST_F(ModulePageLabelsDbTest, FreeLabelKeepsTheStartPositionOfTheUser)
{
    auto* w = Open<TqzEtiquetaLibre>(kFree);
    ASSERT_NE(w, nullptr);
    SetStartPosition(w, 4);
    w->SwitchView(w->ActiveView()); // saves nothing: the option is as the user left it
    EXPECT_EQ(StartPosition(w), 4);
    // Nothing is saved by hand before closing, so the 4 found on reopening was kept by the window
    // itself. The sales label window goes back to 1 here.
    w->SubWindow()->close();
    Flush();
    w = Open<TqzEtiquetaLibre>(kFree);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(StartPosition(w), 4); // the user's values of the view
}

// A sheet of labels printed for real: lines 2 to 5 with 2, 1, 2 and 1
// copies, three labels a page. The pages the report printed go to a PDF,
// read back with pdftotext and rendered with pdftoppm.
TEST_F(ModulePageLabelsDbTest, ASheetOfLabelsPrints)
{
    auto* w = Open<TqzEtiquetasVentas>(kLabels);
    ASSERT_NE(w, nullptr);
    QPointer<TqzEtiquetasVentas> alive(w);
    TqrVentasLabels* report = w->report;
    // With FakeRun off the report prepares real pages and hands them to the PrintPages hook.
    report->FakeRun = false;
    const QString pdf = dir.filePath(QStringLiteral("etiquetas.pdf"));
    QString printed;
    // The printer is a PDF file.
    auto previous = QueryPageReportHooks().PrintPages;
    // The hook is global and this lambda refers to locals of the test, so the previous one is put
    // back straight after the click, before any assertion can leave the function.
    QueryPageReportHooks().PrintPages = [&](const TkxPreparedPages& pages, const QString&) {
        ExportPagesToPDF(pdf, &pages);
        printed = pdf;
    };
    w->btnPrint->click();
    QueryPageReportHooks().PrintPages = previous;
    // printed is set only inside the hook. If the run stopped earlier it is still empty, and the
    // messages shown to the user are printed to tell why.
    ASSERT_EQ(printed, pdf) << messages.join(u'|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString text = linereporttest::RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    const struct {
        int linea;
        int copies;
    } expected[] = {{1, 0}, {2, 2}, {3, 1}, {4, 2}, {5, 1}};
    for (const auto& e : expected)
        EXPECT_EQ(text.count(LabelText(e.linea)), e.copies) << LabelText(e.linea).toStdString() << "\n"
                                                            << text.toStdString();
    // 6 labels, 3 a page.
    EXPECT_EQ(text.count(u'\f'), 2);
    const QString base = QDir(dir.path()).filePath(QStringLiteral("pagina"));
    linereporttest::RunTool(QStringLiteral("pdftoppm"),
                            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("90"), QStringLiteral("-f"),
                             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, base});
    // pdftoppm adds the page number to the base name; with fewer than ten pages it is not padded,
    // so page 1 ends in "-1.png".
    const QString rendered = base + QStringLiteral("-1.png");
    ASSERT_TRUE(QFileInfo::exists(rendered));
    QImage page(rendered);
    ASSERT_FALSE(page.isNull());
    // Kept outside the test's own folder, under the test file path, so the rendered sheet can be
    // looked at afterwards.
    ASSERT_TRUE(page.save(KxTestFilePath(QStringLiteral("kxModulPageLabels_sheet.png")), "PNG"));
    Flush();
    EXPECT_TRUE(!alive || !IsOpen(area, alive));
}

TEST_F(ModulePageLabelsDbTest, Screenshots)
{
    auto* w = Open<TqzEtiquetasVentas>(kLabels);
    ASSERT_NE(w, nullptr);
    w->SubWindow()->resize(480, 330);
    QCoreApplication::processEvents();
    QString file = KxTestFilePath(QStringLiteral("kxModulPageLabels_screenshot.png"));
    ASSERT_TRUE(KxSaveCheckedShot(w->SubWindow(), file));
    EXPECT_FALSE(QImage(file).isNull());
    // Opened while the sales label window is still there; each shot is taken of its own subwindow,
    // not of the whole area.
    auto* f = Open<TqzEtiquetaLibre>(kFree);
    ASSERT_NE(f, nullptr);
    f->SubWindow()->resize(420, 400);
    QCoreApplication::processEvents();
    file = KxTestFilePath(QStringLiteral("kxModulPrintFreeLabel_screenshot.png"));
    ASSERT_TRUE(KxSaveCheckedShot(f->SubWindow(), file));
    EXPECT_FALSE(QImage(file).isNull());
}

} // namespace
