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
#include "support/kxTestConnection.h"
#include "support/kxTestSecrets.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

const QString kPassword = QStringLiteral("Clave Cert 4");

QString RunTool(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// A small PDF of one page with a classic cross-reference table.
QByteArray MinimalPdf()
{
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Length 35 >>\nstream\nBT /F1 12 Tf 20 100 Td (Hola) Tj ET\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

class SmtpSink {
public:
    SmtpSink()
    {
        m_process.setProgram(QStringLiteral(KX_SYSTEM_PYTHON));
        m_process.setArguments({QStringLiteral(KX_SMTP_SINK), m_dir.path()});
        m_process.start();
        if (m_process.waitForReadyRead(15000)) port = m_process.readLine().trimmed().toInt();
    }
    ~SmtpSink()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(-1);
    }
    QList<QJsonObject> Messages() const
    {
        QList<QJsonObject> list;
        for (int n = 1;; ++n) {
            QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".json")));
            if (!f.open(QIODevice::ReadOnly)) break;
            list << QJsonDocument::fromJson(f.readAll()).object();
        }
        return list;
    }
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

class PdfOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        savedOptions = CompanyOptions();
        savedSmtp = SmtpSettings();
        savedReview = MailReviewHook();
        savedFolderHook = SelectFolderDialogHook();
        MailReviewHook() = nullptr;
        Session().CurrentCompany = 1;
        Session().CurrentCompanyName = QStringLiteral("Talleres Pérez");
        Session().CurrentUserNumber = 5;
        Session().UserLoggedIn = true;
        Session().AuditDataChanges = false;
        Session().UserUsesOutlook = 1;
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, FrameworkReportsTables());
        SetMainConnection(conn.get());
    }
    void TearDown() override
    {
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
        CompanyOptions() = savedOptions;
        SmtpSettings() = savedSmtp;
        MailReviewHook() = savedReview;
        SelectFolderDialogHook() = savedFolderHook;
    }

    static std::unique_ptr<TkxPDFOptions> Options(const QString& kind)
    {
        auto d = std::make_unique<TkxPDFOptions>(nullptr, kind);
        d->LoadUserSettings();
        return d;
    }

    void UseSink(const SmtpSink& sink)
    {
        TkxSmtpSettings s;
        s.Server = QStringLiteral("127.0.0.1");
        s.Port = sink.port;
        s.Security = TkxSmtpSettings::TSecurity::None;
        s.Sender = QStringLiteral("listados@empresa.es");
        s.TimeoutSeconds = 20;
        SmtpSettings() = s;
    }

    // A certificate made by openssl, set as the company's.
    bool UseCertificate()
    {
        const QString d = work.path();
        int a = -1, b = -1;
        RunTool(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/key.pem", "-out",
                                        d + "/cert.pem", "-subj", "/CN=Empresa de Prueba", "-days", "2"},
            &a);
        RunTool(QStringLiteral("openssl"), {"pkcs12", "-export", "-inkey", d + "/key.pem", "-in", d + "/cert.pem", "-out",
                                        d + "/cert.p12", "-passout", "pass:" + kPassword},
            &b);
        CompanyOptions().CertificadoDigital = d + QStringLiteral("/cert.p12");
        CompanyOptions().CertificadoContrasenyaSellada = SealSecret(kPassword);
        return a == 0 && b == 0;
    }

    QString WritePdf(const QString& name)
    {
        const QString path = work.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(MinimalPdf());
        return path;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxSession saved;
    TkxCompanyOptions savedOptions;
    TkxSmtpSettings savedSmtp;
    std::function<bool(TkxMailMessage&)> savedReview;
    std::function<bool(const QString&, const QString&, QString&)> savedFolderHook;
    QTemporaryDir work;
    const TkxTestSecretStore store;
};

QStringList RowNames(TkxDataSheet* sheet)
{
    QStringList names;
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
    EXPECT_EQ(d->Row(QStringLiteral("Carpeta"))->EditStyle, 1);
    EXPECT_EQ(d->Row(QStringLiteral("TextoEmail"))->EditStyle, 1);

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
        a->SetRowValue(QStringLiteral("EnviarPorEmail"), Variant(false));
        a->btnOk->click();
        EXPECT_EQ(a->ModalResult(), mrOk);
        auto b = Options(QStringLiteral("PedidoV"));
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
    auto a = Options(QStringLiteral("AlbaranV"));
    EXPECT_EQ(a->RowString(QStringLiteral("Carpeta")), GetMyDocumentsFolder());
    EXPECT_FALSE(a->RowBool(QStringLiteral("Firmar")));
}

TEST_F(PdfOptions, FolderButtonReplacesOnlyAChosenFolder)
{
    auto d = Options(QStringLiteral("FacturaV"));
    const QString before = d->RowString(QStringLiteral("Carpeta"));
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
    SmtpSink sink;
    ASSERT_GT(sink.port, 0);
    UseSink(sink);
    const QString pdf = WritePdf(QStringLiteral("Listado - Talleres Pérez.pdf"));

    auto r = std::make_unique<TkxPDFOptionsEmailReport>(nullptr, QStringLiteral("TqzListadoClientes"));
    r->LoadUserSettings();
    r->FileName = pdf;
    r->SetRowValue(QStringLiteral("DireccionEmail"), Variant(QStringLiteral("ana@cliente.es")));
    r->SetRowValue(QStringLiteral("Firmar"), Variant(true));
    r->Accept();
    EXPECT_EQ(r->ModalResult(), mrOk);

    const QString check = RunTool(QStringLiteral("pdfsig"), {pdf});
    EXPECT_TRUE(check.contains(QStringLiteral("Signature Validation: Signature is Valid."))) << check.toStdString();
    const QList<QJsonObject> received = sink.Messages();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][QStringLiteral("to")].toString(), QStringLiteral("ana@cliente.es"));
    EXPECT_EQ(received[0][QStringLiteral("subject")].toString(), QStringLiteral("Documento - Talleres Pérez"));
    const QJsonArray attachments = received[0][QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromBase64(attachments[0][QStringLiteral("content")].toString().toLatin1()), f.readAll());

    // "Firmar" is kept for the kind.
    auto again = std::make_unique<TkxPDFOptionsEmailReport>(nullptr, QStringLiteral("TqzListadoClientes"));
    again->LoadUserSettings();
    EXPECT_TRUE(again->RowBool(QStringLiteral("Firmar")));
}

TEST_F(PdfOptions, SigningErrorSendsAndStoresNothing)
{
    SmtpSink sink;
    ASSERT_GT(sink.port, 0);
    UseSink(sink);
    CompanyOptions().CertificadoDigital = work.filePath(QStringLiteral("no-existe.p12"));
    CompanyOptions().CertificadoContrasenyaSellada = SealSecret(kPassword);
    auto r = std::make_unique<TkxPDFOptionsEmailReport>(nullptr, QStringLiteral("TqzListado"));
    r->LoadUserSettings();
    r->FileName = WritePdf(QStringLiteral("l.pdf"));
    r->SetRowValue(QStringLiteral("DireccionEmail"), Variant(QStringLiteral("ana@cliente.es")));
    r->SetRowValue(QStringLiteral("Firmar"), Variant(true));
    EXPECT_THROW(r->Accept(), EStop);
    EXPECT_NE(r->ModalResult(), mrOk);
    EXPECT_TRUE(sink.Messages().isEmpty());
    auto again = std::make_unique<TkxPDFOptionsEmailReport>(nullptr, QStringLiteral("TqzListado"));
    again->LoadUserSettings();
    EXPECT_FALSE(again->RowBool(QStringLiteral("Firmar")));
}

TEST_F(PdfOptions, Screenshot)
{
    auto d = Options(QStringLiteral("FacturaV"));
    d->SetRowValue(QStringLiteral("DireccionEmail"), Variant(QStringLiteral("ana@cliente.es")));
    d->resize(460, 280);
    d->show();
    QCoreApplication::processEvents();
    const QString out = QStringLiteral(KX_SCREENSHOT_DIR) + QStringLiteral("/pdf-options.png");
    EXPECT_TRUE(d->grab().save(out));
}
