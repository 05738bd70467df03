/*
 * Runs the incidences form inside a real main window and a process unit against a SQLite test
 * database, checking what the user would see. The fixture points the framework's global hooks at
 * its own window, connection and message recorder, and TearDown clears them before those objects
 * go. Some tests fill a form made by the module factory and read its text back paragraph by
 * paragraph. Others go through the global presenter, which blocks, so they queue a zero timer
 * first to inspect and close the window from inside the call. The last test cancels a process
 * halfway and checks both the report and the database.
 */
#include "framework/windows/kxUMFInc.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxProDlgText.h"
#include "framework/windows/kxProcessUnitGui.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

void FlushDeletes()
{
    // Objects released with deleteLater() wait for a DeferredDelete event, which a plain
    // processEvents() outside a running event loop does not deliver. It is therefore sent
    // explicitly, before the remaining events run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// One paragraph of the text as the user sees it.
struct TShownLine {
    QString text;
    bool bullet;
    bool bold;
    QColor colour;
    qreal indent;
    // Lets EXPECT_EQ compare whole vectors of lines. The indent is compared exactly, which holds
    // because the expected values are whole numbers, 0 and 10.
    bool operator==(const TShownLine& o) const
    {
        return text == o.text && bullet == o.bullet && bold == o.bold && colour == o.colour && indent == o.indent;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TShownLine; it makes a failed comparison readable.
void PrintTo(const TShownLine& l, std::ostream* os)
{
    *os << '"' << l.text.toStdString() << "\" bullet=" << l.bullet << " bold=" << l.bold << " colour="
        << l.colour.name().toStdString() << " indent=" << l.indent;
}

// Walks the document block by block. Even an empty document has one block, so the result has at
// least one entry, with an empty text when nothing is shown.
std::vector<TShownLine> ShownLines(QTextEdit* memo)
{
    std::vector<TShownLine> lines;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        QTextCharFormat chars = b.charFormat();
        // The block's own format need not match its text, so the first fragment decides. An empty
        // block has no fragment and keeps the block format.
        if (b.begin() != b.end()) chars = b.begin().fragment().charFormat();
        // Without an explicit foreground the brush is a default one, whose colour is black, so
        // plain text compares equal to kBlack.
        lines.push_back({b.text(), b.textList() != nullptr, chars.fontWeight() == QFont::Bold,
                         chars.foreground().color(), b.blockFormat().textIndent()});
    }
    return lines;
}

// The windows live in a main window's MDI area, their variables in a
// database, as in the program.
class IncidencesFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is global, so it is copied before the test values go in and put back at the
        // end of TearDown.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        SetMainConnection(conn.get());
        InstallIncidenceHooks();
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(760, 480);
        main->show();
        SetModuleMdiArea(area);
        ModuleStatusBar().SetStatusBar(main->statusBar());
        // Records each message and answers OK at once, so no message box waits for a user. The
        // lambda captures the fixture, which is why TearDown removes it.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrOk;
        });
    }
    void TearDown() override
    {
        // The hooks may hold references to the fixture or to locals of the finished test, so they
        // are emptied before any window closes.
        SetMessagePresenter({});
        IncidencesPresenter() = {};
        StatusTextHook() = {};
        // subWindowList() returns a list by value, so closing a window does not disturb the loop.
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        FlushDeletes();
        // The status bar and the MDI area belong to the main window, so the global pointers to
        // them are cleared before it is destroyed.
        ModuleStatusBar().SetStatusBar(nullptr);
        SetModuleMdiArea(nullptr);
        main.reset();
        FlushDeletes();
        // Detached first, so that the global main connection never points at a destroyed object.
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }

    // Goes through the factory by class name, as the program does. The cast is unchecked and
    // relies on that name being registered for this type. A test that never shows the form holds
    // it in a unique_ptr.
    TkxIncidencesForm* Create()
    {
        return static_cast<TkxIncidencesForm*>(CreateModule(QStringLiteral("TkxIncidencesForm")));
    }

    TkxSession saved;
    TkxTestDatabase db{TkxBackend::SQLite};
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    QStringList messages;
};

const QColor kBlack(Qt::black);
const QColor kRed(Qt::red);
const QColor kBlue(Qt::blue);

TEST_F(IncidencesFormTest, ErrorsAndWarningsShowAsColouredHeadingsAndTextsIndented)
{
    TkxIncidenceCollection list;
    list.Add(QStringLiteral("No existe el cliente 430000"), kxIncidenceError);
    // A blank text yields neither heading nor paragraph, whatever its kind. Of the five entries
    // the error and the warning give two lines each and the total one, hence five lines.
    list.Add(QStringLiteral("   "), kxIncidenceError);
    list.Add(QStringLiteral("Albarán 12 sin portes"), kxIncidenceWarning);
    list.Add(QString(), kxIncidenceText);
    // The leading space must survive: blank entries are dropped, but kept texts are not trimmed.
    list.Add(QStringLiteral(" Total: 3 albaranes"), kxIncidenceText);
    std::unique_ptr<TkxIncidencesForm> form(Create());
    // The form keeps the address, not a copy, as the Incidences() check below shows. The list is
    // declared before the form and so outlives it.
    form->SetIncidences(&list);
    const std::vector<TShownLine> expected = {
        {QStringLiteral("Error "), true, true, kRed, 0},
        {QStringLiteral("No existe el cliente 430000"), false, false, kBlack, 10},
        {QStringLiteral("Aviso "), true, true, kBlue, 0},
        {QStringLiteral("Albarán 12 sin portes"), false, false, kBlack, 10},
        {QStringLiteral(" Total: 3 albaranes"), false, false, kBlack, 10},
    };
    EXPECT_EQ(ShownLines(form->Memo()), expected);
    EXPECT_EQ(form->Incidences(), &list);
    EXPECT_TRUE(form->ShowsErrorIcon());
    // isHidden() reads the widget's own flag, so it is meaningful although the form has not been
    // shown.
    EXPECT_TRUE(form->Picture()->isHidden());
    EXPECT_TRUE(form->Memo()->isReadOnly());

    // Warnings only, or no list: the warning icon.
    TkxIncidenceCollection warnings;
    warnings.Add(QStringLiteral("Sin tarifa"), kxIncidenceWarning);
    // The new list replaces the old text: one warning makes a heading and a text, two lines, with
    // nothing left of the previous five.
    form->SetIncidences(&warnings);
    EXPECT_FALSE(form->ShowsErrorIcon());
    EXPECT_EQ(ShownLines(form->Memo()).size(), 2u);
    // Also releases the pointer to `warnings`, which is declared after the form and destroyed
    // before it.
    form->SetIncidences(nullptr);
    EXPECT_FALSE(form->ShowsErrorIcon());
    EXPECT_EQ(form->Memo()->toPlainText(), QString());
}

TEST_F(IncidencesFormTest, LinesTextShowsEachNonBlankLineBulleted)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {QStringLiteral("Uno\r\n\r\n  Tres"), {QStringLiteral("Uno"), QStringLiteral("  Tres")}},
        {QStringLiteral("Solo"), {QStringLiteral("Solo")}},
        {QString(), {}},
        {QStringLiteral("\r\n  \r\n"), {}},
    };
    std::unique_ptr<TkxIncidencesForm> form(Create());
    for (const Case& c : cases) {
        // One form serves all the cases, so each call must also replace the previous text.
        // LinesText() returns the input unchanged, blank lines included, while the memo drops
        // them: the first case has three lines but shows two bullets.
        form->SetLinesText(c.text);
        EXPECT_EQ(form->LinesText(), c.text);
        QStringList shown;
        for (const TShownLine& l : ShownLines(form->Memo())) {
            if (l.text.isEmpty() && c.lines.isEmpty()) continue; // the empty document's one block
            shown << l.text;
            EXPECT_TRUE(l.bullet) << l.text.toStdString();
        }
        EXPECT_EQ(shown, c.lines) << c.text.toStdString();
        EXPECT_FALSE(form->ShowsErrorIcon());
    }
}

TEST_F(IncidencesFormTest, CaptionCarriesThePrefixAndConformeCloses)
{
    struct Case {
        QString prefix;
        QString caption;
    };
    // An empty prefix leaves the bare title, without the " - " separator.
    const Case cases[] = {{QString(), QStringLiteral("Incidencias")},
                          {QStringLiteral("Facturación"), QStringLiteral("Facturación - Incidencias")}};
    for (const Case& c : cases) {
        TkxIncidenceCollection list;
        list.Add(QStringLiteral("Aviso de prueba"), kxIncidenceWarning);
        QString caption;
        bool closedByButton = false;
        // Queued before the presenter is called, because that call returns only once the window is
        // closed; the timer fires in its event loop. A failed ASSERT_TRUE in here leaves the
        // lambda, not the test.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TkxIncidencesForm*>(area->activeSubWindow()->widget());
            ASSERT_TRUE(form);
            caption = form->windowTitle();
            auto* ok = form->findChild<QToolButton*>(QStringLiteral("mnuConforme"));
            ASSERT_TRUE(ok);
            ok->click();
            closedByButton = true;
        });
        IncidencesPresenter()(list, c.prefix);
        EXPECT_TRUE(closedByButton);
        EXPECT_EQ(caption, c.caption);
    }
    // A closed sub window is deleted later, so the area is empty only after the flush.
    FlushDeletes();
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(IncidencesFormTest, ShowIncidencesTextAndEscapeInTheText)
{
    QString caption, text;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TkxIncidencesForm*>(area->activeSubWindow()->widget());
        ASSERT_TRUE(form);
        caption = form->windowTitle();
        text = form->Memo()->toPlainText();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent to the memo rather than the form: Escape has to close the window even when the text
        // receives the key.
        QApplication::sendEvent(form->Memo(), &escape);
    });
    ShowIncidencesText(QString(), QStringLiteral("Línea 1\r\nLínea 2"));
    EXPECT_EQ(caption, QStringLiteral("Incidencias"));
    // The CR LF pair becomes a single paragraph break, which toPlainText() gives back as one line
    // feed.
    EXPECT_EQ(text, QStringLiteral("Línea 1\nLínea 2"));
    FlushDeletes();
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(IncidencesFormTest, PrintUsesTheCaptionAsJobTitle)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("incidencias.pdf"));
    TkxIncidencesForm* form = Create();
    TkxIncidenceCollection list;
    list.Add(QStringLiteral("No existe el cliente"), kxIncidenceError);
    form->SetIncidences(&list);
    form->SetCaptionPrefix(QStringLiteral("Facturación"));
    QString jobTitle;
    // Stands in for the print dialog. The job title is already set when it is called; it redirects
    // the output to a PDF in the temporary directory and returns true to go ahead.
    form->RunPrintDialog = [&](QPrinter& printer) {
        jobTitle = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    form->ShowModule();
    auto* print = form->findChild<QToolButton*>(QStringLiteral("mnuImprimir"));
    ASSERT_TRUE(print);
    print->click();
    EXPECT_EQ(jobTitle, QStringLiteral("Facturación - Incidencias"));
    // QFileInfo gives size 0 for a missing file too, so this covers both no file and an empty one.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

// What the user sees at the end of a run.
TEST_F(IncidencesFormTest, Screenshot)
{
    TkxIncidenceCollection list;
    list.Add(QStringLiteral("Albarán A-000123: el cliente 430000017 no tiene forma de pago."), kxIncidenceError);
    list.Add(QStringLiteral("Albarán A-000124: sin portes; se factura sin ellos."), kxIncidenceWarning);
    list.Add(QStringLiteral("Facturando albarán A-000125"), kxIncidenceText);
    list.Add(QString(), kxIncidenceText);
    list.Add(kxProcessAbortedText, kxIncidenceError);
    TkxIncidencesForm* form = Create();
    form->SetIncidences(&list);
    form->SetCaptionPrefix(QStringLiteral("Facturación"));
    form->ShowModule();
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QString path = KxScreenshotPath(QStringLiteral("kxUMFInc_screenshot.png"));
    const QImage shot = KxCheckedShot(main.get());
    EXPECT_TRUE(shot.save(path));
    // The text shows whole inside the main window, with the red "Error"
    // headings, the blue "Aviso" one and the black texts drawn.
    const QRect text = KxRectIn(form->Memo()->viewport(), main.get());
    EXPECT_TRUE(form->Memo()->isVisible());
    EXPECT_TRUE(main->rect().contains(text));
    // The limits accept slightly blended glyph edges but not pale ones: (255, 0, 0) counts as red,
    // an even mix with white, about (255, 128, 128), does not.
    const auto red = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100; };
    const auto blue = [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100; };
    EXPECT_GT(KxCountPixels(shot, text, red), 10);
    EXPECT_GT(KxCountPixels(shot, text, blue), 10);
    EXPECT_GT(KxDarkPixels(shot, text), 100);
}

// A process under the progress window: its name as the task, "Cancelar"
// stops it, and the list comes once the progress window has gone.
class TpuPasos : public TkxProcessUnit {
public:
    // The unit gets a raw pointer; in the test below the connection is owned by a unique_ptr
    // declared before the unit.
    explicit TpuPasos(TkxConnection* c)
    {
        ProcessConnection = c;
        ProcessName = QStringLiteral("Crear Albaranes");
    }
    int Steps = 0;

protected:
    void ProcessStep() override
    {
        ++Steps;
        // The row is written before progress is reported, so a cancel during the third report
        // comes with three rows already inserted.
        ProcessConnection->ExecuteDirect(QStringLiteral("INSERT INTO Pasos (N) VALUES (%1)").arg(Steps));
        DoProgress();
    }
};

TEST_F(IncidencesFormTest, ProcessRunsUnderTheProgressWindowAndCanBeCancelled)
{
    // Created through the main connection; the process writes to the same database through a
    // second one.
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE Pasos (N INTEGER)"));
    auto* own = new TkxConnection;
    std::unique_ptr<TkxConnection> processConnection(own);
    own->SetBackend(db.Params().Backend);
    own->SetDatabase(db.Params().Database);
    TpuPasos unit(own);
    int given = 0;
    // Calls 1 to 50 offer an item and call 51 ends the run, matching the total of 50 passed below.
    // The cancel comes long before that.
    unit.OnNextItem = [&](TkxProcessUnit*, bool& done) { done = ++given > 50; };
    int reports = 0;
    QString task;
    bool cancelShown = false;
    unit.OnProgress = [&](TkxProcessUnit*) {
        ++reports;
        TkxProcessDialog* dialog = ModuleStatusBar().ProcessDialog();
        ASSERT_TRUE(dialog);
        task = dialog->GetTask();
        cancelShown = dialog->CancelButton()->isVisible();
        // The click lands inside step 3, which still completes; Steps == 3 proves that no fourth
        // step starts.
        if (reports == 3) dialog->CancelButton()->click();
    };
    std::vector<bool> progressOpenWhenShown;
    QString shownPrefix;
    // Replaces the installed presenter, so no window opens, and notes at each call whether the
    // progress window still exists.
    IncidencesPresenter() = [&](const TkxIncidenceCollection&, const QString& prefix) {
        progressOpenWhenShown.push_back(ModuleStatusBar().ProcessDialog() != nullptr);
        shownPrefix = prefix;
    };
    EXPECT_FALSE(ExecuteWithProgress(unit, false, 50));
    EXPECT_EQ(unit.Steps, 3);
    EXPECT_EQ(task, QStringLiteral("Crear Albaranes"));
    EXPECT_TRUE(cancelShown);
    EXPECT_EQ(unit.Incidences().GetItem(1).Text, kxProcessCancelledText);
    // Shown once, after the progress window has gone.
    EXPECT_EQ(progressOpenWhenShown, std::vector<bool>{false});
    EXPECT_EQ(shownPrefix, QStringLiteral("Crear Albaranes"));
    EXPECT_EQ(ModuleStatusBar().ProcessDialog(), nullptr);
    // The run must leave the unit as the caller set it up, with its flag on and its own progress
    // handler in place.
    EXPECT_TRUE(unit.ShowIncidencesAtEnd);
    EXPECT_TRUE(static_cast<bool>(unit.OnProgress));
    TkxQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) AS C FROM Pasos"));
    q.Open();
    // Three inserts ran, yet the main connection counts none: cancelling undoes the work of the
    // steps already done.
    EXPECT_EQ(q.FieldByName(QStringLiteral("C"))->AsInteger(), 0);
}

} // namespace
