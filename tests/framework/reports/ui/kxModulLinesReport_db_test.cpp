// The list-report window over a small sales-lines table, once per backend:
// saved views in _Modules (Type 3) and each user's filter texts and options
// per view; runs from the window to the screen, a PDF (read back with
// pdftotext), an .xlsx (read back with openpyxl) and a text file, with a
// saved view applied; the export name proposed without the characters a
// file name cannot hold, and a text export keeping the extension chosen;
// printing with no printer installed, and to a file from the print dialog.
#include "framework/reports/ui/kxModulLinesReport.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/reports/LineReportTestData.h"
#include "framework/reports/QueryReportTestData.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/ReportEnginePrint.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModInputUtils.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestQuestions.h"
#include "framework/reports/ui/kxTestPrinters.h"
#include "support/ui/kxTestShots.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace queryreporttest;
using linereporttest::RunTool;
using linereporttest::XlsxRows;

// The name the window class is registered under. OpenModule finds it by this name, and its stored
// views are read with the same key.
const QString kClass = QStringLiteral("TqzLISTVENTAS");
const QString kTable = QStringLiteral("LineasVenta");

// A minimal list-report window around the sales-lines report, with the report left public so that
// the tests can change the design directly and save it as a view.
class TqzListVentas : public TkxModuleLinesReport {
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    // Set in mfOnCreate. The window is passed to the report as its owner, so a test must fetch
    // this pointer again after reopening the window.
    TqrLineasVenta* report = nullptr;
    // Needs the main connection to be set already. The report gets its design and its option first
    // and is handed to the window last, so SetReport receives it complete.
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Ventas por zona"));
        report = new TqrLineasVenta(this, MainConnection());
        report->StandardDesign(false);
        TkxInputField* only = report->Options.Add(QStringLiteral("Sólo totales"), QStringLiteral("SoloTotales"), ifBoolean);
        // Starts as false, so a true value in a reopened window can only come from the user's
        // saved values.
        only->SetValue(Variant(false));
        SetReport(report);
    }
};

class ModuleLinesReportDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(config.isValid());
        // Points the configuration folder at a temporary directory, so that what the tests write
        // there stays away from the real user's settings. It has to happen before anything looks
        // the folder up.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        saved = Session();
        Session().CurrentCompany = 1;
        // The slash and the colon are there on purpose, as a file name cannot hold them. Each
        // becomes a space, so "Frutas S/A: Norte" is proposed as "Frutas S A  Norte", with two
        // spaces where the colon stood before a space.
        Session().CurrentCompanyName = QStringLiteral("Frutas S/A: Norte");
        // Filter texts and options are kept per user. One test saves as user 4 and reopens as user
        // 5 to see that nothing carries over.
        Session().CurrentUserNumber = 4;
        Session().UserCanDesign = true;
        // The callback creates the framework tables on the new connection; the saved views need
        // them.
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        FillLineasVenta(*conn);
        SetMainConnection(conn.get());
        FrameworkReportsUiLibrary().Register();
        SetPdfOpenHandler(nullptr);
        RegisterModuleClass<TqzListVentas>(kClass);
        // No message box appears: the text is recorded and the current value of answer is
        // returned. The callback captures the fixture, so TearDown has to put the previous
        // presenter back.
        previousPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return answer;
        });
        main = std::make_unique<QMainWindow>();
        // The main window owns the area, which is why a plain pointer is enough and why the area
        // must not be used after main is reset.
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(900, 600);
        main->show();
        SetModuleMdiArea(area);
    }
    // Windows are closed while the connection and the session of the test are still there, because
    // closing saves the user's values. The main window, the presenter and the connection follow,
    // and the session comes last.
    void TearDown() override
    {
        // The tests' preview callbacks capture local variables of the test body, which are gone by
        // now.
        QueryLineReportHooks().ShowPreview = nullptr;
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        Flush();
        SetModuleMdiArea(nullptr);
        main.reset();
        Flush();
        SetMessagePresenter(previousPresenter);
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    static void Flush()
    {
        // Qt's processEvents does not carry out deferred deletions, so they are sent explicitly.
        // Without this a closed window would still exist when the next step runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    TqzListVentas* Open()
    {
        // A null result means that the class was not found under its name or that the window got
        // no MDI sub-window. Tests check it with ASSERT before going on.
        auto* w = dynamic_cast<TqzListVentas*>(OpenModule(kClass));
        if (!w || !w->SubWindow()) return nullptr;
        // Exported files are noted instead of being opened in an outside program.
        w->OpenExportedFile = [this](const QString& f) { opened << f; };
        w->RunFileDialog = [this](TkxReportFileDialog& dlg) {
            // The request is copied before the answer is written into it, so a test can still see
            // the proposed name and title. An empty chosenFile plays the part of a cancelled
            // dialog.
            asked = dlg;
            dlg.FileName = chosenFile;
            dlg.TextFilter = chosenText;
            return !chosenFile.isEmpty();
        };
        return w;
    }
    // Closing saves the user's values, and Flush then carries out the pending deletion. Treat w as
    // gone after this call and open the window again.
    void Close(TqzListVentas* w)
    {
        w->SubWindow()->close();
        Flush();
    }
    // The filter row of that field, or nullptr.
    static TkxDataSheetNode* FilterRow(TqzListVentas* w, const QString& field)
    {
        TkxDataSheetNode* row = nullptr;
        // A std::function, since the lambda has to call itself for the nested rows. The walk does
        // not stop at a match, so with two rows for one field the last one would be returned.
        std::function<void(TkxDataSheetNode*)> walk = [&](TkxDataSheetNode* n) {
            for (int i = 0; i < n->ChildCount(); ++i) {
                TkxDataSheetNode* c = n->Child(i);
                const TkxQueryFilter* f = FilterOfRow(c);
                // Rows such as the view or an option have no filter behind them, hence the null
                // check before the field is compared.
                if (f && f->FieldName == field) row = c;
                walk(c);
            }
        };
        walk(w->OptionSheet->Root());
        return row;
    }
    // Types a filter text into the row of that field.
    static void SetFilterRow(TqzListVentas* w, const QString& field, const QString& text)
    {
        // The ASSERT leaves only this helper; the calling test carries on after the failure. The
        // text goes into the sheet row, not into the filter's Expression, which is how a user
        // would enter it.
        TkxDataSheetNode* row = FilterRow(w, field);
        ASSERT_NE(row, nullptr) << field.toStdString();
        row->SetText(text);
    }
    // Stores a view with the standard design and the filters on Zona and
    // Cliente (a view is what gives a window its filter rows).
    void SeedView(const QString& name)
    {
        TqzListVentas* w = Open();
        ASSERT_NE(w, nullptr);
        // The name has to be set before saving, because SaveActiveView writes under the active
        // name.
        w->SetActiveView(name);
        w->report->StandardDesign(false);
        w->report->Filters.Add(kTable, QStringLiteral("Zona"));
        w->report->Filters.Add(kTable, QStringLiteral("Cliente"));
        w->SaveActiveView();
        Close(w);
    }
    QString ViewObject(const QString& name)
    {
        TkxDCFormStore store(conn.get());
        TkxDCFormStore::Design d;
        return store.ReadDesign(kClass, name, kLineReportViewType, d) ? d.Object : QStringLiteral("<none>");
    }

    TkxSession saved;
    QTemporaryDir dir, config;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    TkxMessagePresenter previousPresenter;
    QStringList messages;
    // Questions are accepted unless a test sets mrNo.
    int answer = mrYes;
    QString chosenFile;
    bool chosenText = false;
    TkxReportFileDialog asked;
    QStringList opened;
};

TEST_F(ModuleLinesReportDbTest, WithoutViewsTheReportKeepsItsColumnsAndSavingCreatesEstandard)
{
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    // The name is already active although nothing is stored under it yet; the first SaveActiveView
    // creates the record.
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Estandard"));
    EXPECT_EQ(w->report->DesignColumns.Count(), 6);
    EXPECT_EQ(w->report->Filters.Count(), 0);
    EXPECT_EQ(ViewObject(QStringLiteral("Estandard")), QStringLiteral("<none>"));
    // Rows: "Vista", the filters group, its two filters and "[Más Filtros...]", the option.
    EXPECT_NE(w->OptionSheet->FindNode(QStringLiteral("Vista")), nullptr);
    w->SaveActiveView();
    EXPECT_TRUE(ViewObject(QStringLiteral("Estandard")).contains(QStringLiteral("LineasVenta")));
}

TEST_F(ModuleLinesReportDbTest, ViewDesignRoundTripsThroughModules)
{
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    TqrLineasVenta* r = w->report;
    r->DesignColumns.Clear();
    // The quotes inside the caption check that the stored text escapes them and gives them back
    // unchanged.
    r->DesignColumns.Add(QStringLiteral("Cliente"), kTable)->Title().SetCaption(QStringLiteral("Cliente 'final'"));
    TkxQueryReportCol* imp = r->DesignColumns.Add(QStringLiteral("Importe"), kTable);
    imp->Total = true;
    imp->TotalOperation = TkxQueryReportTotalOperation::lptAverage;
    imp->Width = 90;
    imp->Alignment = TReportAlignment::Right;
    imp->Format = QStringLiteral("#,##0.00;; ");
    r->GroupBy.Clear();
    r->GroupBy.Add(kTable, QStringLiteral("Cliente"));
    r->GroupByShow.Clear();
    r->GroupByShow.Add(kTable, QStringLiteral("Cliente"));
    r->GetOrder().Clear();
    // The third argument asks for descending order and is read back as Descendent.
    r->GetOrder().Add(kTable, QStringLiteral("Importe"), true);
    r->DesignTitle = {QStringLiteral("Primera línea"), QStringLiteral("Segunda")};
    r->DesignFont.Name = QStringLiteral("DejaVu Sans");
    r->DesignFont.Size = 9;
    r->DesignFont.Italic = true;
    r->Orientation = TkxPrinterOrientation::lpoLandscape;
    r->Oblong = true;
    r->OblongColor = 0xC0DCC0;
    r->MarginLeft = 30;
    r->ShowFilters = false;
    r->GroupByForceNewPage = true;
    r->Filters.Add(kTable, QStringLiteral("Zona"));
    r->Filters.Add(kTable, QStringLiteral("Cliente"));
    // A name other than the default one. Open takes no view name, so the reopened window has to
    // find this view by itself.
    w->SetActiveView(QStringLiteral("Por Cliente"));
    w->SaveActiveView();
    Close(w);

    w = Open();
    ASSERT_NE(w, nullptr);
    // The earlier report went away with its window, so r must be pointed at the new one before
    // anything is compared.
    r = w->report;
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Por Cliente"));
    ASSERT_EQ(r->DesignColumns.Count(), 2);
    EXPECT_EQ(r->DesignColumns.GetItem(0)->FieldName, QStringLiteral("Cliente"));
    EXPECT_EQ(r->DesignColumns.GetItem(0)->Title().Caption(), QStringLiteral("Cliente 'final'"));
    const TkxQueryReportCol* back = r->DesignColumns.GetItem(1);
    EXPECT_EQ(back->SourceTable, kTable);
    EXPECT_TRUE(back->Total);
    EXPECT_EQ(back->TotalOperation, TkxQueryReportTotalOperation::lptAverage);
    EXPECT_EQ(back->Width, 90);
    EXPECT_EQ(back->Alignment, TReportAlignment::Right);
    EXPECT_EQ(back->Format, QStringLiteral("#,##0.00;; "));
    ASSERT_EQ(r->GroupBy.Count(), 1);
    EXPECT_EQ(r->GroupBy.Items(0)->FieldName, QStringLiteral("Cliente"));
    ASSERT_EQ(r->GetOrder().Count(), 1);
    EXPECT_TRUE(r->GetOrder().Items(0)->Descendent);
    EXPECT_EQ(r->DesignTitle, (QStringList{QStringLiteral("Primera línea"), QStringLiteral("Segunda")}));
    EXPECT_EQ(r->DesignFont.Name, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(r->DesignFont.Size, 9);
    EXPECT_TRUE(r->DesignFont.Italic);
    EXPECT_FALSE(r->DesignFont.Bold);
    EXPECT_EQ(r->Orientation, TkxPrinterOrientation::lpoLandscape);
    EXPECT_TRUE(r->Oblong);
    EXPECT_EQ(r->OblongColor, 0xC0DCC0u);
    EXPECT_EQ(r->MarginLeft, 30);
    EXPECT_FALSE(r->ShowFilters);
    EXPECT_TRUE(r->GroupByForceNewPage);
    // This flag was never set. With its neighbour true, the check shows that the two are stored
    // separately; the unset bold next to the italic does the same for the font.
    EXPECT_FALSE(r->GroupByForceNewPage2);
    // The view's filter list: the two filters of the window.
    ASSERT_EQ(r->Filters.Count(), 2);
    EXPECT_EQ(r->Filters.Items(1)->FieldName, QStringLiteral("Cliente"));
}

TEST_F(ModuleLinesReportDbTest, UserFilterTextsComeBackUntilTheFirstFilterThatDiffers)
{
    SeedView(QStringLiteral("Estandard"));
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    SetFilterRow(w, QStringLiteral("Zona"), QStringLiteral("Norte"));
    SetFilterRow(w, QStringLiteral("Cliente"), QStringLiteral("Ana"));
    // An option is saved along with the filter texts, so both kinds of value are covered by one
    // closing.
    w->report->Options.FindByName(QStringLiteral("SoloTotales"))->SetValue(Variant(true));
    Close(w); // closing saves the user's values of the view

    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->report->Filters.Items(0)->Expression, QStringLiteral("Norte"));
    EXPECT_EQ(w->report->Filters.Items(1)->Expression, QStringLiteral("Ana"));
    EXPECT_TRUE(w->report->Options.FindByName(QStringLiteral("SoloTotales"))->GetValue().ToBool());
    // The view's first filter now is another field: nothing is restored.
    w->report->Filters.Clear();
    w->report->Filters.Add(kTable, QStringLiteral("Cliente"));
    w->report->Filters.Add(kTable, QStringLiteral("Zona"));
    w->SaveActiveView();
    w->RestoreUserState();
    EXPECT_TRUE(w->report->Filters.Items(0)->Expression.isEmpty());
    EXPECT_TRUE(w->report->Filters.Items(1)->Expression.isEmpty());
    // The sheet's rows stood for the filters replaced above: show the view
    // again before the window reads its rows on closing.
    w->LoadActiveView();
    // Another user sees none of them.
    Close(w);
    // The user changes after the window is closed. Done earlier, the closing would have saved the
    // values under user 5.
    Session().CurrentUserNumber = 5;
    w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->report->Filters.Items(0)->Expression.isEmpty());
}

TEST_F(ModuleLinesReportDbTest, SavedViewAppliedToPdfXlsxAndTextRuns)
{
    // A view "Norte": customer and amount totalled, no grouping.
    SeedView(QStringLiteral("Norte"));
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    w->report->DesignColumns.Clear();
    w->report->DesignColumns.Add(QStringLiteral("Cliente"), kTable);
    // Two columns and no groups leave a single grand total, which makes the sum easy to find in
    // each output.
    w->report->DesignColumns.Add(QStringLiteral("Importe"), kTable)->Total = true;
    w->report->GroupBy.Clear();
    w->report->GroupByShow.Clear();
    w->SaveActiveView();
    Close(w);

    w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ActiveView(), QStringLiteral("Norte"));
    // The zone is typed into the sheet and is not part of the saved view. Every run below has to
    // apply the view and this text together.
    SetFilterRow(w, QStringLiteral("Zona"), QStringLiteral("Norte"));

    // PDF: the proposed name is cleaned; the chosen folder is remembered.
    chosenFile = QDir(dir.path()).filePath(QStringLiteral("norte.pdf"));
    // StartRun asks for the file through the replaced dialog, and the file is complete when the
    // call returns, so it can be read at once.
    w->StartRun(int(TkxLineReportOutput::lroPDF));
    EXPECT_EQ(asked.Title, QStringLiteral("Guardar Archivo PDF en"));
    EXPECT_EQ(asked.ProposedName, QStringLiteral("Ventas por zona - Frutas S A  Norte.pdf"));
    ASSERT_TRUE(QFileInfo::exists(chosenFile));
    const QString pdf = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chosenFile, QStringLiteral("-")});
    EXPECT_TRUE(pdf.contains(QStringLiteral("Luis"))) << pdf.toStdString();
    // The PDF prints the amount with a decimal comma, while the workbook holds the number itself,
    // which is read back as 114.75.
    EXPECT_TRUE(pdf.contains(QStringLiteral("114,75"))) << pdf.toStdString(); // 10.50 + 4.25 + 100.00
    // O'Brien belongs to the zone Sur, so finding him here would mean that the filter was ignored.
    EXPECT_FALSE(pdf.contains(QStringLiteral("O'Brien"))) << pdf.toStdString();
    EXPECT_EQ(TkxApplicationRegistry(kxModulLinesReport::PDFKey).ReadString(QStringLiteral("Carpeta")),
              QFileInfo(chosenFile).absolutePath());

    // Workbook, read back with openpyxl.
    chosenFile = QDir(dir.path()).filePath(QStringLiteral("norte"));
    w->StartRun(int(TkxLineReportOutput::lroExcel));
    EXPECT_EQ(asked.Title, QStringLiteral("Exportar a Archivo Excel"));
    EXPECT_EQ(asked.ProposedName, QStringLiteral("Ventas por zona - Frutas S A  Norte.xlsx"));
    const QString xlsx = chosenFile + QStringLiteral(".xlsx");
    ASSERT_TRUE(QFileInfo::exists(xlsx));
    // The list holds the workbook alone, so the PDF run before it did not go through
    // OpenExportedFile.
    EXPECT_EQ(opened, QStringList{xlsx});
    const QString cells = XlsxRows(xlsx).join(u'\n');
    EXPECT_TRUE(cells.contains(QStringLiteral("'Luis'"))) << cells.toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("114.75"))) << cells.toStdString();
    EXPECT_FALSE(cells.contains(QStringLiteral("O'Brien"))) << cells.toStdString();

    // Text with the extension the user chose.
    chosenFile = QDir(dir.path()).filePath(QStringLiteral("norte.csv"));
    // The run is still started as Excel. The text filter picked in the dialog turns it into a text
    // run, which RunMode shows afterwards, and norte.csv keeps its name with no .xls added.
    chosenText = true;
    w->StartRun(int(TkxLineReportOutput::lroExcel));
    EXPECT_EQ(w->RunMode, int(TkxLineReportOutput::lroTextFile));
    ASSERT_TRUE(QFileInfo::exists(chosenFile));
    EXPECT_FALSE(QFileInfo::exists(chosenFile + QStringLiteral(".xls")));
    const QString text = QString::fromUtf8(linereporttest::ReadAll(chosenFile));
    EXPECT_TRUE(text.contains(QStringLiteral("Luis"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("O'Brien"))) << text.toStdString();
    EXPECT_EQ(TkxApplicationRegistry(kxModulLinesReport::ExportKey).ReadString(QStringLiteral("Carpeta")),
              QFileInfo(chosenFile).absolutePath());

    // A cancelled dialog runs nothing.
    chosenFile.clear();
    opened.clear();
    w->StartRun(int(TkxLineReportOutput::lroExcel));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ModuleLinesReportDbTest, ScreenRunShowsTheLinesOfTheView)
{
    SeedView(QStringLiteral("Estandard"));
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    SetFilterRow(w, QStringLiteral("Zona"), QStringLiteral("Sur"));
    // A QPointer turns null if the viewer is deleted, so the check further down cannot touch a
    // dead window.
    QPointer<TLineReportViewer> viewer;
    // Takes over the preview: it shows the engine's result in a viewer owned by the main window
    // and hands that viewer back to the run.
    QueryLineReportHooks().ShowPreview = [&](TkxQueryLineReport&, TLineReport& engine) -> QObject* {
        viewer = new TLineReportViewer(main.get());
        viewer->resize(600, 300);
        viewer->SetReport(&engine);
        return viewer.data();
    };
    // Enter on the sheet is "&Visualizar".
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w->OptionSheet, &enter);
    EXPECT_EQ(w->RunMode, int(TkxLineReportOutput::lroScreen));
    QCoreApplication::processEvents();
    ASSERT_FALSE(viewer.isNull());
    QStringList seen;
    // All cells are joined into one text, so the checks do not depend on the row or column a name
    // lands in. The outcome is the reverse of the PDF test: Sur has O'Brien and not Luis.
    QAbstractItemModel* m = viewer->Model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) seen << m->index(r, c).data().toString();
    const QString all = seen.join(u'|');
    EXPECT_TRUE(all.contains(QStringLiteral("O'Brien"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Luis"))) << all.toStdString();
}

// "&Imprimir" > "Impresora" on a machine without any printer does not stop
// at a printer that cannot open: it says so and offers the screen and a
// PDF, and runs the one chosen; closing the question runs nothing.
TEST_F(ModuleLinesReportDbTest, PrintingWithoutPrintersOffersTheScreenAndAPdf)
{
    SeedView(QStringLiteral("Estandard"));
    // Replaces the list of installed printers with an empty one, so the result does not depend on
    // the machine running the test.
    const KxInstalledPrinters none;
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    // Counts how often the print dialog is reached. It must still be 0 at the end, as the question
    // takes its place in all three cases.
    int dialogs = 0;
    w->RunPrintDialog = [&](QPrinter&) {
        ++dialogs;
        return false;
    };
    QPointer<TLineReportViewer> viewer;
    QueryLineReportHooks().ShowPreview = [&](TkxQueryLineReport&, TLineReport& engine) -> QObject* {
        viewer = new TLineReportViewer(main.get());
        viewer->SetReport(&engine);
        return viewer.data();
    };
    // The answer is the index of the option: 0 for the screen, 1 for the PDF, -1 for a closed
    // question. The screen comes last because its viewer stays open, and a later case would
    // wrongly find one.
    const struct {
        const char* name;
        int answer;
        bool pdf;
        bool screen;
    } cases[] = {
        {"PDF chosen", 1, true, false},
        {"question closed", -1, false, false},
        {"screen chosen", 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is part of the file name, as in "sin impresora 1.pdf", so a PDF written by
        // one case cannot satisfy or spoil the check of another.
        chosenFile = QDir(dir.path()).filePath(QStringLiteral("sin impresora %1.pdf").arg(c.answer));
        // Created anew for each case, so Asked starts empty and its size of 1 refers to this run.
        TkxScriptedQuestions questions;
        questions.Answers = {c.answer};
        w->StartRun(int(TkxLineReportOutput::lroPrinter));
        QCoreApplication::processEvents();
        ASSERT_EQ(questions.Asked.size(), 1);
        EXPECT_TRUE(questions.Asked[0].Options);
        EXPECT_EQ(questions.Asked[0].Message,
                  QStringLiteral("No hay ninguna impresora instalada. Puede ver el informe en pantalla o guardarlo en PDF."));
        EXPECT_EQ(questions.Asked[0].OptionTexts, (QStringList{QStringLiteral("Ver en pantalla"), QStringLiteral("Guardar en PDF")}));
        EXPECT_EQ(QFileInfo::exists(chosenFile), c.pdf);
        EXPECT_EQ(!viewer.isNull(), c.screen);
        if (c.pdf) {
            const QString pdf = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chosenFile, QStringLiteral("-")});
            // No filter text was entered here, so customers of all zones are expected in the file.
            EXPECT_TRUE(pdf.contains(QStringLiteral("O'Brien"))) << pdf.toStdString();
        }
    }
    EXPECT_EQ(dialogs, 0);
}

// "Imprimir a archivo" in the print dialog writes that PDF, printer or not.
TEST_F(ModuleLinesReportDbTest, PrintingToAFileFromThePrintDialogWritesThePdf)
{
    SeedView(QStringLiteral("Estandard"));
    // One printer is pretended to exist, so the run reaches the print dialog instead of the
    // question about missing printers.
    const KxInstalledPrinters office({QStringLiteral("Oficina")});
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    const QString file = QDir(dir.path()).filePath(QStringLiteral("impreso.pdf"));
    // Does what a print dialog does when printing to a file: it sets the format and the file name
    // on the printer it was given and returns true. The run must then print with those settings.
    w->RunPrintDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    w->StartRun(int(TkxLineReportOutput::lroPrinter));
    // Comparing with an empty list makes a failure print the messages that did appear.
    EXPECT_EQ(messages, QStringList());
    ASSERT_TRUE(QFileInfo::exists(file));
    // A rough lower limit that rules out an empty file; the text checks below look at the content,
    // a heading from each end of the table and customers from both zones.
    EXPECT_GT(QFileInfo(file).size(), 1000);
    const QString pdf = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    for (const QString& text : {QStringLiteral("Zona"), QStringLiteral("Importe"), QStringLiteral("Luis"), QStringLiteral("O'Brien")})
        EXPECT_TRUE(pdf.contains(text)) << text.toStdString() << "\n" << pdf.toStdString();
}

TEST_F(ModuleLinesReportDbTest, ViewCommandsNeedTheDesignRight)
{
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    // The right is taken away after the window is open, so the commands have to check it when they
    // are called and not just when the window is built.
    Session().UserCanDesign = false;
    // The four commands share one signature, so a list of member pointers runs them through the
    // same check. A command that returns without throwing reaches ADD_FAILURE.
    for (auto op : {&TkxModuleLinesReport::NewView, &TkxModuleLinesReport::SaveViewAs, &TkxModuleLinesReport::DeleteView,
                    &TkxModuleLinesReport::Design}) {
        try {
            (w->*op)();
            ADD_FAILURE() << "no refusal";
        } catch (const EkxException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("No tiene permisos para realizar esta acción."));
        }
    }
}

TEST_F(ModuleLinesReportDbTest, NewSaveAsAndDeleteViews)
{
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    // The callback below captures this variable by reference, so assigning it again changes the
    // next answer.
    QString name = QStringLiteral("Copia");
    w->AskViewName = [&](const QString&, QString& n) {
        n = name;
        return true;
    };
    int designs = 0;
    // Counts the design windows. The total is 1 after both commands, so SaveViewAs opens none and
    // NewView opens one.
    w->RunDesignWindow = [&](TkxQueryLineReport*, const QString& caption) {
        ++designs;
        EXPECT_EQ(caption, QStringLiteral("Ventas por zona - Diseñar"));
        return true;
    };
    w->SaveViewAs();
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Copia"));
    EXPECT_NE(ViewObject(QStringLiteral("Copia")), QStringLiteral("<none>"));
    name = QStringLiteral("Nueva");
    w->NewView();
    EXPECT_EQ(designs, 1);
    EXPECT_EQ(w->ViewNames(), (QStringList{QStringLiteral("Copia"), QStringLiteral("Nueva")}));
    // The new view is also remembered as the user's active one, under the key ActiveModel.
    EXPECT_EQ(w->ReadUserString(QStringLiteral("ActiveModel"), QString()), QStringLiteral("Nueva"));

    // Answering no must leave both views in place. The second call, answered yes, removes Nueva,
    // and the window moves on to Copia, the view that is left.
    answer = mrNo;
    w->DeleteView();
    EXPECT_EQ(w->ViewNames().size(), 2);
    answer = mrYes;
    w->DeleteView();
    EXPECT_EQ(messages.last(), QStringLiteral("¿Esta seguro que desea borrar la Vista: Nueva?"));
    EXPECT_EQ(w->ViewNames(), QStringList{QStringLiteral("Copia")});
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Copia"));
}

TEST_F(ModuleLinesReportDbTest, ViewNamesAreAskedWithTheirCaptionsAndAMissingViewFallsBackToTheFirst)
{
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    QStringList captions;
    // The spaces around the name are deliberate; the stored list shows plain "Copia", so the name
    // is trimmed before it is used.
    QString name = QStringLiteral("  Copia  ");
    w->AskViewName = [&](const QString& caption, QString& n) {
        captions << caption;
        n = name;
        return true;
    };
    w->RunDesignWindow = [](TkxQueryLineReport*, const QString&) { return true; };
    w->SaveViewAs();
    name = QStringLiteral("Nueva");
    w->NewView();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Guardar Vista como"), QStringLiteral("Nueva Vista")}));
    EXPECT_EQ(w->ViewNames(), (QStringList{QStringLiteral("Copia"), QStringLiteral("Nueva")}));
    // A name that is not stored gives way to the first view of the class.
    w->SwitchView(QStringLiteral("Sin guardar"));
    EXPECT_EQ(w->ActiveView(), QStringLiteral("Copia"));
    EXPECT_EQ(w->ReadUserString(QStringLiteral("ActiveModel"), QString()), QStringLiteral("Copia"));
}

TEST_F(ModuleLinesReportDbTest, ClosingWhileRunningIsRefused)
{
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    // Starts as true so that the test fails if the preview callback is never called.
    bool closedDuringRun = true;
    // The preview is requested while the run is still going on, which makes it the moment to try
    // closing. Returning nullptr means that no preview window is created.
    QueryLineReportHooks().ShowPreview = [&](TkxQueryLineReport&, TLineReport&) -> QObject* {
        closedDuringRun = w->CloseQuery();
        return nullptr;
    };
    w->StartRun(int(TkxLineReportOutput::lroScreen));
    EXPECT_FALSE(closedDuringRun);
    // last() may not be called on an empty list, so the test stops here if no message was shown.
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Espere a que Ventas por zona termine."));
    // Once StartRun has returned, the window counts as idle and may be closed again.
    EXPECT_FALSE(w->Running());
    EXPECT_TRUE(w->CloseQuery());
}

TEST_F(ModuleLinesReportDbTest, Screenshot)
{
    SeedView(QStringLiteral("Estandard"));
    TqzListVentas* w = Open();
    ASSERT_NE(w, nullptr);
    SetFilterRow(w, QStringLiteral("Zona"), QStringLiteral("Norte"));
    w->SubWindow()->resize(560, 360);
    QCoreApplication::processEvents();
    const QString file = KxTestFilePath(QStringLiteral("kxModulLinesReport_screenshot.png"));
    // The picture covers the whole sub-window, so all rectangles checked below have to be in its
    // coordinates.
    const QImage shot = KxCheckedShot(w->SubWindow());
    ASSERT_TRUE(shot.save(file, "PNG"));
    // The row of Zona shows its caption and "Norte" inside the sheet; the
    // buttons of the foot show whole with their captions.
    const int row = w->OptionSheet->GridRowOf(FilterRow(w, QStringLiteral("Zona")));
    ASSERT_GE(row, 0);
    // The cell rectangles are relative to the sheet's viewport. Moving them by this rectangle's
    // corner places them in the picture, and contains shows that they are not cut off at the
    // sheet's edge.
    const QRect sheet = KxRectIn(w->OptionSheet->viewport(), w->SubWindow());
    for (const QRect& r : {w->OptionSheet->CaptionRect(row), w->OptionSheet->ValueRect(row)}) {
        const QRect cell = r.translated(sheet.topLeft());
        EXPECT_TRUE(sheet.contains(cell));
        // More than ten dark pixels show that text was really drawn in the cell, which an empty
        // cell of the right size would not.
        EXPECT_GT(KxDarkPixels(shot, cell, 1), 10);
    }
    EXPECT_EQ(KxControlsShownProblems(shot, w->SubWindow(), {w->sbtHelp, w->btnView, w->btnExport, w->btnPrint, w->btnStart})
                  .toStdString(),
              "");
}

} // namespace
