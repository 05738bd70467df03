// The options window on a real database, once per backend: which buttons
// each mode shows, the run kind each button asks for, Enter in the sheet,
// the printer kept per user, the PDF options, and its screenshot.
#include "framework/reports/ui/kxModulOptions.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDSheet.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kClass = QStringLiteral("TqzOPTTEST");

// A window whose sheet is filled but whose run is only recorded, so a test can see which output a
// button asked for without any report being built.
class TqzOptionsTest : public TkxModuleOptionsForm {
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    // One entry per Execute, in call order. Tests check the size as well as the value, so a click
    // that ran twice would be noticed.
    QList<TkxPageReportOutput> runs;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Imprimir Facturas"));
        OptionSheet->Add(QStringLiteral("Desde Factura"), QStringLiteral("Desde"), ntInteger)->SetValue(Variant(1));
        OptionSheet->Add(QStringLiteral("Hasta Factura"), QStringLiteral("Hasta"), ntInteger)->SetValue(Variant(99));
        OptionSheet->Add(QStringLiteral("Valorado"), QStringLiteral("Valorado"), ntBoolean)->SetValue(Variant(true));
    }
    void Execute() override { runs << RunKind; }
};

class ModuleOptionsDbTest : public ::testing::Test {
protected:
    // The connection and the MDI area are set as globals before any window opens, and TearDown
    // withdraws them in the opposite order.
    void SetUp() override
    {
        // Session() is shared by the whole process, so a full copy is kept and put back in
        // TearDown; otherwise company 1 and user 3 would leak into later tests.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 3;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        SetMainConnection(conn.get());
        RegisterModuleClass<TqzOptionsTest>(kClass);
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(900, 600);
        // The main window has to be shown: isVisible() is false for a child while an ancestor is
        // hidden, so every button check would read false.
        main->show();
        SetModuleMdiArea(area);
    }
    void TearDown() override
    {
        // The windows are closed and flushed while the area, the connection and the session still
        // exist. The global area pointer is cleared before main.reset() deletes the area with its
        // parent, and the global connection before conn frees it.
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        Flush();
        SetModuleMdiArea(nullptr);
        main.reset();
        Flush();
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    // Deferred deletes are sent explicitly because processEvents() alone does not carry out
    // deleteLater() when no event loop is running. After this call a closed window may be gone, so
    // pointers to it must not be used.
    static void Flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Gives null both when the module is of another class and when it has no subwindow, so each
    // test asserts the result before using it.
    TqzOptionsTest* Open()
    {
        auto* w = dynamic_cast<TqzOptionsTest*>(OpenModule(kClass));
        return w && w->SubWindow() ? w : nullptr;
    }
    // sendEvent delivers the key directly to the widget and returns once it is handled, so the
    // test needs no keyboard focus and can read the run at once.
    static void PressEnter(QWidget* w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    }

    TkxSession saved;
    TkxTestDatabase db;
    // Declared after db, so it is destroyed before the database it is connected to even if
    // TearDown did not reset it.
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QMainWindow> main;
    // Owned by main through the Qt parent; never deleted here.
    QMdiArea* area = nullptr;
};

TEST_F(ModuleOptionsDbTest, ButtonsOfEachMode)
{
    TqzOptionsTest* w = Open();
    ASSERT_NE(w, nullptr);
    struct Case {
        int mode;
        bool ok, cancel, start, print, view, pdf;
    } cases[] = {
        {0, false, false, true, false, false, false},
        {1, true, true, false, false, false, false},
        {2, false, true, false, true, true, true},
    };
    // One window goes through the modes in turn, so this also checks that a mode hides what the
    // one before it showed: btnStart is visible in 0 and must be gone in 1.
    for (const Case& c : cases) {
        w->SetButtonsMode(c.mode);
        EXPECT_EQ(w->btnOk->isVisible(), c.ok) << c.mode;
        EXPECT_EQ(w->btnCancel->isVisible(), c.cancel) << c.mode;
        EXPECT_EQ(w->btnStart->isVisible(), c.start) << c.mode;
        EXPECT_EQ(w->btnPrint->isVisible(), c.print) << c.mode;
        EXPECT_EQ(w->btnView->isVisible(), c.view) << c.mode;
        EXPECT_EQ(w->btnPDF->isVisible(), c.pdf) << c.mode;
        EXPECT_FALSE(w->btnXML->isVisible());
        EXPECT_FALSE(w->btnUser->isVisible());
    }
}

TEST_F(ModuleOptionsDbTest, EachButtonAsksForItsRunKind)
{
    TqzOptionsTest* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetButtonsMode(2);
    // None of the modes shows this button, so the test shows it itself.
    w->btnXML->show();
    const struct {
        QPushButton* button;
        TkxPageReportOutput kind;
    } cases[] = {
        {w->btnPrint, TkxPageReportOutput::proPrinter}, {w->btnView, TkxPageReportOutput::proScreen},
        {w->btnPDF, TkxPageReportOutput::proPDF},       {w->btnXML, TkxPageReportOutput::proXML},
        {w->btnOk, TkxPageReportOutput::proScreen},     {w->btnStart, TkxPageReportOutput::proScreen},
    };
    // btnOk and btnStart are hidden in mode 2, yet click() still works on them, since it only
    // needs the button to be enabled.
    for (const auto& c : cases) {
        // Emptied for each button, so a size of 1 means exactly one run from this click; the
        // assertion also guards the access to runs[0].
        w->runs.clear();
        c.button->click();
        ASSERT_EQ(w->runs.size(), 1) << c.button->objectName().toStdString();
        EXPECT_EQ(w->runs[0], c.kind) << c.button->objectName().toStdString();
    }
    // "Cancelar" runs nothing.
    w->runs.clear();
    w->btnCancel->click();
    EXPECT_TRUE(w->runs.isEmpty()); // read before the closed window is freed
    Flush();
}

TEST_F(ModuleOptionsDbTest, EnterInTheSheetRunsTheModesButton)
{
    TqzOptionsTest* w = Open();
    ASSERT_NE(w, nullptr);
    // Process mode: the hidden "Aceptar", to the screen.
    PressEnter(w->OptionSheet);
    ASSERT_EQ(w->runs.size(), 1);
    EXPECT_EQ(w->runs[0], TkxPageReportOutput::proScreen);
    // Print mode: "&Imprimir".
    w->SetButtonsMode(2);
    PressEnter(w->OptionSheet);
    // The list is not cleared between the two modes, so the second Enter must bring it from 1 to
    // 2.
    ASSERT_EQ(w->runs.size(), 2);
    EXPECT_EQ(w->runs[1], TkxPageReportOutput::proPrinter);
}

TEST_F(ModuleOptionsDbTest, ChosenPrinterAndCopiesAreKeptPerUser)
{
    TqzOptionsTest* w = Open();
    ASSERT_NE(w, nullptr);
    QString offered;
    int offeredCopies = 0;
    w->Copies = 3;
    // A printer name no longer installed: the dialog starts on the default one.
    w->WriteUserString(QStringLiteral("PrinterName"), QStringLiteral("Impresora Retirada"));
    // Stands in for the system dialog. It notes what the window put into the printer before
    // changing it: 3 copies go in, 2 come back and must end up in Copies.
    w->RunPrintDialog = [&](QPrinter& printer) {
        offered = printer.printerName();
        offeredCopies = printer.copyCount();
        // PDF output with an empty name keeps the accepted choice independent of the printers
        // installed on the machine.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPrinterName(QString());
        printer.setCopyCount(2);
        return true;
    };
    EXPECT_TRUE(w->SelectPrinter());
    EXPECT_NE(offered, QStringLiteral("Impresora Retirada"));
    EXPECT_EQ(offeredCopies, 3);
    EXPECT_EQ(w->Copies, 2);
    // The chosen name can be empty, so the fallback "?" is what tells a stored empty name from one
    // that was never stored.
    EXPECT_EQ(w->ReadUserString(QStringLiteral("PrinterName"), QStringLiteral("?")), w->PrinterName);

    // Cancelled: nothing changes.
    w->RunPrintDialog = [](QPrinter& printer) {
        // The printer is changed before the refusal on purpose: the 9 must be dropped and Copies
        // stay at 2.
        printer.setCopyCount(9);
        return false;
    };
    EXPECT_FALSE(w->SelectPrinter());
    EXPECT_EQ(w->Copies, 2);
}

TEST_F(ModuleOptionsDbTest, PdfOptionsAreTakenOnlyWhenAccepted)
{
    TqzOptionsTest* w = Open();
    ASSERT_NE(w, nullptr);
    w->EmailAddress = QStringLiteral("cliente@example.com");
    QString presetAddress, askedKind;
    bool accept = false;
    w->RunPDFOptionsDialog = [&](TkxModuleOptionsForm*, const QString& kind, TkxPDFOptionsResult& r) {
        askedKind = kind;
        presetAddress = r.EmailAddress;
        r.EmailAddress = QStringLiteral("otro@example.com");
        r.Folder = QStringLiteral("/tmp/facturas");
        r.SendByEmail = true;
        r.Sign = true;
        return accept;
    };
    EXPECT_FALSE(w->AskPDFOptions(QStringLiteral("FacturaV")));
    EXPECT_EQ(w->EmailAddress, QStringLiteral("cliente@example.com"));
    EXPECT_TRUE(w->PDFFolder.isEmpty());
    EXPECT_FALSE(w->SendByEmail);
    accept = true;
    EXPECT_TRUE(w->AskPDFOptions(QStringLiteral("FacturaV")));
    EXPECT_EQ(askedKind, QStringLiteral("FacturaV"));
    // On the second call the dialog is again offered the original address, which shows that the
    // one typed into the refused dialog was not kept.
    EXPECT_EQ(presetAddress, QStringLiteral("cliente@example.com"));
    EXPECT_EQ(w->DocumentKind, QStringLiteral("FacturaV"));
    EXPECT_EQ(w->EmailAddress, QStringLiteral("otro@example.com"));
    EXPECT_EQ(w->PDFFolder, QStringLiteral("/tmp/facturas"));
    EXPECT_TRUE(w->SendByEmail);
    EXPECT_TRUE(w->SignPDF);
}

TEST_F(ModuleOptionsDbTest, SheetWidthIsStoredOnlyWhenChanged)
{
    TqzOptionsTest* w = Open();
    ASSERT_NE(w, nullptr);
    w->SaveUserSettings();
    // -7 is a fallback no real width would give, so reading it back means nothing was written.
    // Once the width is set to 150, the same read must give 150.
    EXPECT_EQ(w->ReadUserInteger(QStringLiteral("DataSheetWidth"), -7), -7);
    w->OptionSheet->SetCaptionWidth(150);
    w->SaveUserSettings();
    EXPECT_EQ(w->ReadUserInteger(QStringLiteral("DataSheetWidth"), -7), 150);
}

TEST_F(ModuleOptionsDbTest, Screenshot)
{
    TqzOptionsTest* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetButtonsMode(2);
    w->SubWindow()->resize(520, 300);
    // Lets the resize and the layout take effect before the picture is taken.
    QCoreApplication::processEvents();
    const QString file = KxTestFilePath(QStringLiteral("kxModulOptions_screenshot.png"));
    ASSERT_TRUE(KxSaveCheckedShot(w->SubWindow(), file));
    EXPECT_FALSE(QImage(file).isNull());
}

} // namespace
