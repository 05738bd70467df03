#include "framework/data/kxDigitalSigner.h"

#include "framework/data/kxExceptions.h"
#include "support/kxTestCertificate.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("Cert-Clave 9");

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A certificate made by openssl for the test (support/kxTestCertificate.h).
class SignerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_cert = new TkxTestCertificate(kPassword); }
    static void TearDownTestSuite()
    {
        delete s_cert;
        s_cert = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_cert->Ready()) << "openssl could not make the test certificate"; }

    QString Work(const char* name) const { return m_work.filePath(QString::fromLatin1(name)); }

    static TkxToolRun VerifyXml(const QString& file)
    {
        return KxRunTool(QStringLiteral("xmlsec1"), {"--verify", "--trusted-pem", s_cert->Pem(), file});
    }
    static TkxToolRun VerifyPdf(const QString& file) { return KxRunTool(QStringLiteral("pdfsig"), {file}); }

    QTemporaryDir m_work;
    static inline TkxTestCertificate* s_cert = nullptr;
};

QString StopText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EStop& e) {
        return e.Message();
    }
    return QStringLiteral("<no EStop>");
}

} // namespace

TEST_F(SignerTest, SettingsAreCheckedFirst)
{
    TDigitalSigner s;
    const QString source = WriteFile(Work("a.xml"), "<a/>");
    EXPECT_EQ(StopText([&] { s.SignXML(source, source); }),
              QStringLiteral("Para poder firmar digitalmente un documento debe indicar en los parametros de la empresa, "
                             "la ubicación del certificado"));
    s.CertificateFile = s_cert->P12();
    EXPECT_EQ(StopText([&] { s.SignPDF(source, source); }),
              QStringLiteral("Para poder firmar digitalmente un documento debe indicar en los parametros de la empresa, "
                             "la contraseña del certificado"));
    s.CertificateFile = Work("no.p12");
    s.CertificatePassword = kPassword;
    EXPECT_EQ(StopText([&] { s.SignXML(source, source); }), QStringLiteral("No encuentro el certificado: ") + Work("no.p12"));
    EXPECT_EQ(ReadFile(source), QByteArray("<a/>"));
}

TEST_F(SignerTest, CanLoadCertificate)
{
    TDigitalSigner s;
    s.CertificateFile = s_cert->P12();
    s.CertificatePassword = kPassword;
    EXPECT_TRUE(s.CanLoadCertificate());
    s.CertificateFile = s_cert->LegacyP12();
    EXPECT_TRUE(s.CanLoadCertificate());
    s.CertificatePassword = QStringLiteral("otra");
    EXPECT_EQ(StopText([&] { s.CanLoadCertificate(); }), QStringLiteral("Digital Signer. Error Leyendo Certificado"));
    s.CertificateFile.clear();
    EXPECT_EQ(StopText([&] { s.CanLoadCertificate(); }), QStringLiteral("Digital Signer. Error Leyendo Certificado"));
}

TEST_F(SignerTest, XmlSignatureVerifiesWithXmlsec)
{
    const QString source = WriteFile(Work("factura.xml"),
                                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Factura>\n  <Numero>7</Numero>\n"
                                     "  <Cliente>Pérez &amp; Hijos</Cliente>\n  <Importe>12.50</Importe>\n</Factura>\n");
    TDigitalSigner s;
    s.CertificateFile = s_cert->P12();
    s.CertificatePassword = kPassword;
    s.SignXML(source, Work("factura.xsig"));
    const TkxToolRun ok = VerifyXml(Work("factura.xsig"));
    EXPECT_EQ(ok.Code, 0) << ok.Output.toStdString();
    EXPECT_TRUE(ok.Output.contains(QStringLiteral("OK"))) << ok.Output.toStdString();

    // The same document with one value changed no longer verifies.
    QByteArray changed = ReadFile(Work("factura.xsig"));
    changed.replace("12.50", "92.50");
    const TkxToolRun bad = VerifyXml(WriteFile(Work("cambiada.xsig"), changed));
    EXPECT_NE(bad.Code, 0) << bad.Output.toStdString();
}

TEST_F(SignerTest, PdfSignatureVerifiesWithPdfsig)
{
    const QByteArray original = KxMinimalPdf();
    const QString source = WriteFile(Work("doc.pdf"), original);
    TDigitalSigner s;
    s.CertificateFile = s_cert->LegacyP12();
    s.CertificatePassword = kPassword;
    s.SignPDF(source, Work("firmado.pdf"));

    const QByteArray signedPdf = ReadFile(Work("firmado.pdf"));
    EXPECT_TRUE(signedPdf.startsWith(original)); // an incremental update: the original bytes stay
    const TkxToolRun ok = VerifyPdf(Work("firmado.pdf"));
    EXPECT_TRUE(ok.Output.contains(QStringLiteral("Signature Validation: Signature is Valid."))) << ok.Output.toStdString();
    EXPECT_TRUE(ok.Output.contains(QStringLiteral("Empresa de Prueba"))) << ok.Output.toStdString();
    EXPECT_TRUE(ok.Output.contains(QStringLiteral("Total document signed"))) << ok.Output.toStdString();

    QByteArray changed = signedPdf;
    changed.replace("(Hola)", "(Adis)");
    const TkxToolRun bad = VerifyPdf(WriteFile(Work("cambiado.pdf"), changed));
    EXPECT_TRUE(bad.Output.contains(QStringLiteral("Signature Validation: Digest Mismatch."))) << bad.Output.toStdString();
}

TEST_F(SignerTest, PdfSignedInPlace)
{
    const QString file = WriteFile(Work("mismo.pdf"), KxMinimalPdf());
    TDigitalSigner s;
    s.CertificateFile = s_cert->P12();
    s.CertificatePassword = kPassword;
    s.SignPDF(file, file);
    const TkxToolRun ok = VerifyPdf(file);
    EXPECT_TRUE(ok.Output.contains(QStringLiteral("Signature is Valid."))) << ok.Output.toStdString();
}

TEST_F(SignerTest, FailuresStopWithTheFileAndTheReasonButNotThePassword)
{
    const QString source = WriteFile(Work("doc.pdf"), KxMinimalPdf());
    TDigitalSigner s;
    s.CertificateFile = s_cert->P12();
    s.CertificatePassword = QStringLiteral("Secreta-Equivocada");
    const QString prefix = QStringLiteral("Digital Signer. Error al intentar firmar digitalmente el archivo: ") + source +
                           QStringLiteral("\r\n\r\nDetalles: ");
    const QString text = StopText([&] { s.SignPDF(source, Work("x.pdf")); });
    EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
    EXPECT_GT(text.size(), prefix.size());
    EXPECT_EQ(text.count(QStringLiteral("Error al intentar firmar")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("Secreta-Equivocada")));
    EXPECT_FALSE(QFile::exists(Work("x.pdf")));

    const QString xml = WriteFile(Work("f.xml"), "<a/>");
    EXPECT_TRUE(StopText([&] { s.SignXML(xml, Work("f.xsig")); }).startsWith(
        QStringLiteral("Digital Signer. Error al intentar firmar digitalmente el archivo: ") + xml));

    s.CertificatePassword = kPassword;
    const QString notPdf = WriteFile(Work("no.pdf"), "hola");
    EXPECT_TRUE(StopText([&] { s.SignPDF(notPdf, notPdf); }).startsWith(QStringLiteral("Digital Signer. ")));
    EXPECT_EQ(ReadFile(notPdf), QByteArray("hola"));
    const QString notXml = WriteFile(Work("no.xml"), "<a>");
    EXPECT_TRUE(StopText([&] { s.SignXML(notXml, Work("no.xsig")); }).startsWith(QStringLiteral("Digital Signer. ")));
}

TEST_F(SignerTest, PdfFilesThatCannotBeSignedAreLeftAsTheyWere)
{
    const QByteArray good = KxMinimalPdf();
    QByteArray encrypted = good;
    encrypted.replace("/Root 1 0 R >>", "/Root 1 0 R /Encrypt 9 0 R >>");
    QByteArray withForm = good;
    withForm.replace("<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Catalog /AcroForm << >> /Pages 2 0 R >>");
    QByteArray noStartxref = good;
    noStartxref.replace("startxref", "startxrex");
    QByteArray badOffset = good.left(good.lastIndexOf("startxref")) + "startxref\n99999999\n%%EOF\n";
    QByteArray deep = good;
    deep.replace("/Root 1 0 R >>", "/Root 1 0 R /Deep " + QByteArray(300000, '[') + QByteArray(300000, ']') + " >>");
    QByteArray unclosed = good;
    unclosed.replace("/Pages 2 0 R >>\nendobj", "/Pages (2 0 R >>\nendobj");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"texto", "hola"},          {"cifrado", encrypted}, {"formulario", withForm}, {"sin-startxref", noStartxref},
        {"desplazamiento", badOffset}, {"anidado", deep},     {"sin-cerrar", unclosed},   {"cortado", good.left(40)},
    };
    TDigitalSigner s;
    s.CertificateFile = s_cert->P12();
    s.CertificatePassword = kPassword;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = WriteFile(Work(c.name), c.bytes);
        const QString text = StopText([&] { s.SignPDF(file, file); });
        EXPECT_TRUE(text.startsWith(QStringLiteral("Digital Signer. Error al intentar firmar digitalmente el archivo: ") +
                                    file))
            << text.toStdString();
        EXPECT_EQ(ReadFile(file), c.bytes);
    }
}
