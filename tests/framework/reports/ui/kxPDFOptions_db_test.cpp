// The PDF option dialogs: their rows and defaults, the folder and signing
// flag kept per user and document kind, and the e-mailed PDF of a report,
// signed with the company's certificate, reaching a local SMTP server.
#include "framework/reports/ui/kxPDFOptions.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSecretBox.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "support/kxTestConnection.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestMail.h"
#include "support/kxTestSecrets.h"
#include "support/ui/kxTestShots.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// The tests build widgets, so they run under the framework's application object and not a bare
// QCoreApplication. argc goes on by reference because Qt keeps referring to it while the
// application lives.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

// Makes the test certificate and, sealed, goes into the company options; the two have to agree or
// the certificate could not be opened for signing.
const QString kPassword = QStringLiteral("Clave Cert 4");

// The dialogs work on process-wide state: the session, the company options, the folder hook and
// the main connection. SetUp copies the first three before overwriting them and TearDown puts them
// back, so one test's user or certificate does not reach the next.
class PdfOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        savedOptions = CompanyOptions();
        savedFolderHook = SelectFolderDialogHook();
        Session().CurrentCompany = 1;
        Session().CurrentCompanyName = QStringLiteral("Talleres Pérez");
        Session().CurrentUserNumber = 5;
        Session().UserLoggedIn = true;
        Session().AuditDataChanges = false;
        Session().UserUsesOutlook = 1;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, FrameworkReportsTables());
        });
        // The dialogs are given no connection when built, so the test's own has to be the main one
        // before the first of them loads or stores settings.
        SetMainConnection(conn.get());
    }
    void TearDown() override
    {
        // Taken away first: it is a plain pointer to what conn owns and would dangle after the
        // reset.
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
        CompanyOptions() = savedOptions;
        SelectFolderDialogHook() = savedFolderHook;
    }

    // Building a dialog and loading what is stored for its kind are two steps; without the second,
    // the folder and signing flag of an earlier dialog would not show.
    static std::unique_ptr<TkxPDFOptions> Options(const QString& kind)
    {
        auto d = std::make_unique<TkxPDFOptions>(nullptr, kind);
        d->LoadUserSettings();
        return d;
    }

    void UseSink(const TkxSmtpSink& sink) { SmtpSettings() = sink.Settings(QStringLiteral("listados@empresa.es")); }

    // A certificate made by openssl, set as the company's.
    bool UseCertificate()
    {
        // Held by the fixture, since the path put into the options is read later, when a dialog
        // signs.
        certificate = std::make_unique<TkxTestCertificate>(kPassword);
        CompanyOptions().CertificadoDigital = certificate->P12();
        CompanyOptions().CertificadoContrasenyaSellada = SealSecret(kPassword);
        // Lets the caller stop with ASSERT_TRUE when the certificate could not be made, instead of
        // failing later in the signing.
        return certificate->Ready();
    }

    // The QFile closes as it goes out of scope, so the bytes are on disk before the caller hands
    // the path to a dialog.
    QString WritePdf(const QString& name)
    {
        const QString path = work.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(KxMinimalPdf());
        return path;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxSession saved;
    TkxCompanyOptions savedOptions;
    TkxMailSettingsScope mail;
    std::unique_ptr<TkxTestCertificate> certificate;
    std::function<bool(const QString&, const QString&, QString&)> savedFolderHook;
    QTemporaryDir work;
    const TkxTestSecretStore store;
};

// Walks the tree depth first, a parent before its children, and gives "name=caption" for each row.
// The depth is not kept: "email=eMail" is followed directly by its child rows.
QStringList RowNames(TkxDataSheet* sheet)
{
    QStringList names;
    // A std::function and not auto, because the lambda calls itself through the captured name.
    std::function<void(TkxDataSheetNode*)> walk = [&](TkxDataSheetNode* n) {
        for (int i = 0; i < n->ChildCount(); ++i) {
            TkxDataSheetNode* c = n->Child(i);
            names << c->Name() + u'=' + c->GetCaption();
            walk(c);
        }
    };
    walk(sheet->Root());
    return names;
}

} // namespace

TEST_F(PdfOptions, RowsAndDefaults)
{
    auto d = Options(QStringLiteral("FacturaV"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Generar PDF"));
    EXPECT_EQ(RowNames(d->Sheet), (QStringList{"Carpeta=Carpeta Destino", "Firmar=Firmar Digitalmente", "email=eMail",
                                              "EnviarPorEmail=Enviar", "DireccionEmail=Dirección",
                                              "TextoEmail=Parámetros"}));
    EXPECT_EQ(d->RowString(QStringLiteral("Carpeta")), GetMyDocumentsFolder());
    EXPECT_FALSE(d->RowBool(QStringLiteral("Firmar")));
    EXPECT_TRUE(d->RowBool(QStringLiteral("EnviarPorEmail")));
    EXPECT_TRUE(d->RowString(QStringLiteral("DireccionEmail")).isEmpty());
    EXPECT_TRUE(d->Row(QStringLiteral("email"))->Expanded());
    // The two rows with edit style 1 are the ones whose buttons are pressed in the folder and
    // texts tests below.
    EXPECT_EQ(d->Row(QStringLiteral("Carpeta"))->EditStyle, 1);
    EXPECT_EQ(d->Row(QStringLiteral("TextoEmail"))->EditStyle, 1);

    // The report dialog has no folder row and no send row: it mails a file that already exists,
    // named in FileName, so there is no place to choose and nothing to untick.
    auto r = std::make_unique<TkxPDFOptionsEmailReport>(nullptr, QStringLiteral("TqzListado"));
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Enviar PDF"));
    EXPECT_EQ(RowNames(r->Sheet), (QStringList{"Firmar=Firmar Digitalmente", "email=eMail", "DireccionEmail=Dirección",
                                              "TextoEmail=Parámetros"}));
}

TEST_F(PdfOptions, KindsKeepTheirOwnFolderAndSigningFlag)
{
    {
        auto a = Options(QStringLiteral("FacturaV"));
        a->SetRowValue(QStringLiteral("Carpeta"), Variant(QStringLiteral("/srv/facturas")));
        a->SetRowValue(QStringLiteral("Firmar"), Variant(true));
        // Unticked so that the check after reopening means something: were this value stored with
        // the other two, it would come back false.
        a->SetRowValue(QStringLiteral("EnviarPorEmail"), Variant(false));
        a->btnOk->click();
        EXPECT_EQ(a->ModalResult(), mrOk);
        auto b = Options(QStringLiteral("PedidoV"));
        // The signing flag is left alone here. FacturaV has just stored true, so a false read back
        // for PedidoV shows that the flag is kept by kind and not by user alone.
        b->SetRowValue(QStringLiteral("Carpeta"), Variant(QStringLiteral("/srv/pedidos")));
        b->btnOk->click();
    }
    auto a = Options(QStringLiteral("FacturaV"));
    EXPECT_EQ(a->RowString(QStringLiteral("Carpeta")), QStringLiteral("/srv/facturas"));
    EXPECT_TRUE(a->RowBool(QStringLiteral("Firmar")));
    EXPECT_TRUE(a->RowBool(QStringLiteral("EnviarPorEmail"))); // ticked at every opening
    auto b = Options(QStringLiteral("PedidoV"));
    EXPECT_EQ(b->RowString(QStringLiteral("Carpeta")), QStringLiteral("/srv/pedidos"));
    EXPECT_FALSE(b->RowBool(QStringLiteral("Firmar")));
}

TEST_F(PdfOptions, CancelStoresNothing)
{
    {
        auto a = Options(QStringLiteral("AlbaranV"));
        a->SetRowValue(QStringLiteral("Carpeta"), Variant(QStringLiteral("/srv/otra")));
        a->SetRowValue(QStringLiteral("Firmar"), Variant(true));
        a->btnCancel->click();
        EXPECT_EQ(a->ModalResult(), mrCancel);
    }
    // The first dialog is gone by now, so these values come from storage or from the defaults, not
    // from a live sheet.
    auto a = Options(QStringLiteral("AlbaranV"));
    EXPECT_EQ(a->RowString(QStringLiteral("Carpeta")), GetMyDocumentsFolder());
    EXPECT_FALSE(a->RowBool(QStringLiteral("Firmar")));
}

TEST_F(PdfOptions, FolderButtonReplacesOnlyAChosenFolder)
{
    auto d = Options(QStringLiteral("FacturaV"));
    const QString before = d->RowString(QStringLiteral("Carpeta"));
    // Returning false is how the hook reports a cancelled folder dialog; the row has to keep its
    // folder.
    SelectFolderDialogHook() = [](const QString&, const QString&, QString&) { return false; };
    d->Row(QStringLiteral("Carpeta"))->DoButtonClick();
    EXPECT_EQ(d->RowString(QStringLiteral("Carpeta")), before);
    SelectFolderDialogHook() = [](const QString&, const QString&, QString& folder) {
        folder = QStringLiteral("/srv/elegida");
        return true;
    };
    d->Row(QStringLiteral("Carpeta"))->DoButtonClick();
    EXPECT_EQ(d->RowString(QStringLiteral("Carpeta")), QStringLiteral("/srv/elegida"));
}

TEST_F(PdfOptions, ReportPdfIsSignedAndMailedWithGenericTexts)
{
    ASSERT_TRUE(UseCertificate());
    TkxSmtpSink sink;
    ASSERT_GT(sink.Port(), 0);
    UseSink(sink);
    const QString pdf = WritePdf(QStringLiteral("Listado - Talleres Pérez.pdf"));

    auto r = std::make_unique<TkxPDFOptionsEmailReport>(nullptr, QStringLiteral("TqzListadoClientes"));
    r->LoadUserSettings();
    r->FileName = pdf;
    r->SetRowValue(QStringLiteral("DireccionEmail"), Variant(QStringLiteral("ana@cliente.es")));
    r->SetRowValue(QStringLiteral("Firmar"), Variant(true));
    // Accept signs the file in place, mails it and stores the flag, in one call.
    r->Accept();
    EXPECT_EQ(r->ModalResult(), mrOk);

    const QString check = KxRunTool(QStringLiteral("pdfsig"), {pdf}).Output;
    EXPECT_TRUE(check.contains(QStringLiteral("Signature Validation: Signature is Valid."))) << check.toStdString();
    const QList<QJsonObject> received = sink.Messages();
    // Asserted, because the checks after it index the first message.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][QStringLiteral("to")].toString(), QStringLiteral("ana@cliente.es"));
    EXPECT_EQ(received[0][QStringLiteral("subject")].toString(), QStringLiteral("Documento - Talleres Pérez"));
    const QJsonArray attachments = received[0][QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is read after signing, so equal bytes show that the signed PDF was mailed and not
    // the one WritePdf left.
    EXPECT_EQ(QByteArray::fromBase64(attachments[0][QStringLiteral("content")].toString().toLatin1()), f.readAll());

    // "Firmar" is kept for the kind.
    auto again = std::make_unique<TkxPDFOptionsEmailReport>(nullptr, QStringLiteral("TqzListadoClientes"));
    again->LoadUserSettings();
    EXPECT_TRUE(again->RowBool(QStringLiteral("Firmar")));
}

TEST_F(PdfOptions, SigningErrorSendsAndStoresNothing)
{
    TkxSmtpSink sink;
    ASSERT_GT(sink.Port(), 0);
    UseSink(sink);
    // A path in the temporary folder where no file was written, so the signing fails on opening
    // the certificate.
    CompanyOptions().CertificadoDigital = work.filePath(QStringLiteral("no-existe.p12"));
    CompanyOptions().CertificadoContrasenyaSellada = SealSecret(kPassword);
    auto r = std::make_unique<TkxPDFOptionsEmailReport>(nullptr, QStringLiteral("TqzListado"));
    r->LoadUserSettings();
    r->FileName = WritePdf(QStringLiteral("l.pdf"));
    r->SetRowValue(QStringLiteral("DireccionEmail"), Variant(QStringLiteral("ana@cliente.es")));
    r->SetRowValue(QStringLiteral("Firmar"), Variant(true));
    // Signing has to come before mailing and storing in Accept. In any other order the checks
    // below would find a message at the server or the flag kept for the kind.
    EXPECT_THROW(r->Accept(), EStop);
    EXPECT_NE(r->ModalResult(), mrOk);
    EXPECT_TRUE(sink.Messages().isEmpty());
    auto again = std::make_unique<TkxPDFOptionsEmailReport>(nullptr, QStringLiteral("TqzListado"));
    again->LoadUserSettings();
    EXPECT_FALSE(again->RowBool(QStringLiteral("Firmar")));
}

namespace {

// Stands in for the e-mail texts window of the master screens: it notes the
// link value it was opened with and closes itself.
QStringList g_textsWindowKinds;

class TStandInTexts : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    void BeforeShowModule() override
    {
        g_textsWindowKinds << Link().InputValue.ToString();
        // Closing waits for the event loop, because the window is not yet shown at this point.
        // Without the timer the button click that opened it would not return. With this as
        // context, the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, this, [this] { SetModalResult(mrOk); });
    }
};

} // namespace

TEST_F(PdfOptions, ParametersRowOpensTheTextsOfTheKind)
{
    RegisterModuleClass(QStringLiteral("TqzGN046"),
                        [](QObject* caller, bool embedded) -> TkxModuleForm* { return new TStandInTexts(caller, embedded); });
    Session().CurrentUserGroup = QStringLiteral("admin");
    // The list is global and outlives a test, so it starts empty here for the exact comparison at
    // the end.
    g_textsWindowKinds.clear();
    auto d = Options(QStringLiteral("PresupuestoC"));
    d->Row(QStringLiteral("TextoEmail"))->DoButtonClick();
    auto r = std::make_unique<TkxPDFOptionsEmailReport>(nullptr, QStringLiteral("TqzListado"));
    r->Row(QStringLiteral("TextoEmail"))->DoButtonClick();
    // One entry for each button pressed, in that order: the link value is the kind the dialog was
    // built with, for both dialog classes.
    EXPECT_EQ(g_textsWindowKinds, (QStringList{"PresupuestoC", "TqzListado"}));
}

TEST_F(PdfOptions, Screenshot)
{
    auto d = Options(QStringLiteral("FacturaV"));
    d->SetRowValue(QStringLiteral("DireccionEmail"), Variant(QStringLiteral("ana@cliente.es")));
    d->resize(460, 280);
    d->show();
    // Lets the pending layout and paint events run, so that the picture and the rectangles below
    // are those of the resized dialog.
    QCoreApplication::processEvents();
    const QString out = QStringLiteral(KX_SCREENSHOT_DIR) + QStringLiteral("/pdf-options.png");
    const QImage shot = KxCheckedShot(d.get());
    EXPECT_TRUE(shot.save(out));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Generar PDF"));
    // The sheet with its rows, and "Aceptar" and "Cancelar" under it, all
    // whole inside the dialog.
    ASSERT_NE(d->Sheet, nullptr);
    const QRect sheet = KxRectIn(d->Sheet, d.get());
    EXPECT_TRUE(d->rect().contains(sheet));
    // The address row shows its caption and the address typed.
    const int row = d->Sheet->GridRowOf(d->Row(QStringLiteral("DireccionEmail")));
    // A negative row would mean that the address is not in the grid, for which there is no
    // rectangle to look at.
    ASSERT_GE(row, 0);
    // The caption and value rectangles are in the viewport's coordinates while the picture is of
    // the whole dialog, so they are moved by the viewport's corner.
    const QPoint viewport = KxRectIn(d->Sheet->viewport(), d.get()).topLeft();
    EXPECT_GT(KxDarkPixels(shot, d->Sheet->CaptionRect(row).translated(viewport), 1), 10);
    EXPECT_GT(KxDarkPixels(shot, d->Sheet->ValueRect(row).translated(viewport), 1), 10);
    for (QPushButton* b : {d->btnOk, d->btnCancel}) {
        const QRect r = KxRectIn(b, d.get());
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(d->rect().contains(r)) << b->text().toStdString();
        // QRect's bottom is its last pixel row, top + height - 1, so the button may share at most
        // that one row with the sheet.
        EXPECT_GE(r.top(), sheet.bottom()) << b->text().toStdString();
        EXPECT_GT(KxDarkPixels(shot, r), 10) << b->text().toStdString();
    }
    EXPECT_EQ(d->btnOk->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(d->btnCancel->text(), QStringLiteral("Cancelar"));
}
