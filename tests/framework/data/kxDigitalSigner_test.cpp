/*
 * Checks the signing of XML and PDF files with a PKCS#12 certificate, and has tools other than the
 * signer judge the result: xmlsec1 for XML and pdfsig for PDF. One certificate is made for the
 * whole suite and shared, while each test writes its files into its own temporary folder. A test
 * sets the certificate's file and password on a signer, then loads the certificate or signs a
 * source into a destination, which may be the same file. Failures arrive as EStop, whose text is
 * compared, and the files are read back to see that a refused signature changed nothing.
 */
#include "framework/data/kxDigitalSigner.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "support/kxTestCertificate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The space means the password has to reach openssl as a single argument, which the argument lists
// below take care of.
const QString kPassword = QStringLiteral("Cert-Clave 9");

// Returns the path so that a call can stand where a file name is needed. An existing file is
// replaced, which the loops rely on when they reuse a name.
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
    // Runs once for the suite, so the tests share one key and MakeCertificate can sign further
    // certificates with it.
    static void SetUpTestSuite() { s_cert = new TkxTestCertificate(kPassword); }
    static void TearDownTestSuite()
    {
        delete s_cert;
        s_cert = nullptr;
    }
    // A failed ASSERT here keeps the test body from running, so a missing openssl shows up as this
    // message and not as a signing error.
    void SetUp() override { ASSERT_TRUE(s_cert->Ready()) << "openssl could not make the test certificate"; }

    // A certificate of the test's key with the given dates (openssl's
    // "YYYYMMDDHHMMSSZ"), or valid for `days` from now, as name.p12.
    static bool MakeCertificate(const QString& name, const QString& start, const QString& end, int days = 0)
    {
        const QString d = s_cert->Folder();
        const QString pem = d + u'/' + name + QStringLiteral(".pem");
        // A number of days counts from now and needs only a self-signed request. Fixed dates,
        // which may lie wholly in the past or future, go through "openssl ca", which accepts a
        // start and an end.
        if (days > 0) {
            if (KxRunTool(QStringLiteral("openssl"), {"req", "-x509", "-key", d + "/key.pem", "-out", pem, "-subj",
                                                    "/CN=Empresa de Prueba", "-days", QString::number(days)})
                    .Code != 0)
                return false;
        } else {
            // "openssl ca" keeps a database of what it issued and by default refuses a second
            // valid entry with the same subject. The certificates here share one subject, so each
            // name gets its own folder.
            const QString ca = d + u'/' + name + QStringLiteral("-ca");
            QDir().mkpath(ca + QStringLiteral("/nuevos"));
            WriteFile(ca + QStringLiteral("/indice.txt"), "");
            // The database starts empty, but the serial file must already hold the first number to
            // be given out, in hexadecimal.
            WriteFile(ca + QStringLiteral("/serie"), "01\n");
            const QString config = WriteFile(ca + QStringLiteral("/ca.cnf"),
                                             ("[ca]\ndefault_ca = d\n[d]\ndatabase = " + ca + "/indice.txt\nnew_certs_dir = " + ca +
                                              "/nuevos\nserial = " + ca + "/serie\ndefault_md = sha256\npolicy = p\n[p]\n"
                                              "commonName = supplied\n")
                                                 .toUtf8());
            // The request and the signature use the same key, which makes the result self-signed.
            // "-batch" keeps openssl from waiting for a confirmation. If the request fails, the
            // second command is not run.
            if (KxRunTool(QStringLiteral("openssl"), {"req", "-new", "-key", d + "/key.pem", "-out", ca + "/peticion.csr", "-subj",
                                                    "/CN=Empresa de Prueba"})
                        .Code != 0 ||
                KxRunTool(QStringLiteral("openssl"), {"ca", "-batch", "-config", config, "-selfsign", "-keyfile", d + "/key.pem",
                                                    "-in", ca + "/peticion.csr", "-out", pem, "-startdate", start, "-enddate", end})
                        .Code != 0)
                return false;
        }
        // Packs the key and the certificate into one file under the common password, so tests need
        // to change only the file name.
        return KxRunTool(QStringLiteral("openssl"), {"pkcs12", "-export", "-inkey", d + "/key.pem", "-in", pem, "-out",
                                                   d + u'/' + name + QStringLiteral(".p12"), "-passout", "pass:" + kPassword})
                   .Code == 0;
    }

    // Certificates live in the suite's folder and outlast a test; Work names files in the folder
    // of the running test, which is removed with it.
    static QString Cert(const char* name = "cert.p12") { return s_cert->Folder() + u'/' + QString::fromLatin1(name); }
    QString Work(const char* name) const { return m_work.filePath(QString::fromLatin1(name)); }

    static TkxToolRun VerifyXml(const QString& file)
    {
        // The certificate is self-signed, so it has to be named as trusted; otherwise verification
        // would fail for lack of a known issuer even with a correct signature.
        return KxRunTool(QStringLiteral("xmlsec1"), {"--verify", "--trusted-pem", s_cert->Pem(), file});
    }
    static TkxToolRun VerifyPdf(const QString& file) { return KxRunTool(QStringLiteral("pdfsig"), {file}); }

    QTemporaryDir m_work;
    static inline TkxTestCertificate* s_cert = nullptr;
};

// Turns the outcome into a text to compare. If nothing is thrown, the marker below matches no
// expected message, so a missing failure is seen. An exception of another type passes through and
// fails the test.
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
    // The signer has neither file nor password here, and the missing file is named first. The next
    // two steps fill in one setting at a time, so each reaches the following check.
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
    // The source was also the destination of the three attempts, so its unchanged content shows
    // that nothing was written before the checks.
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
    // A certificate that cannot be loaded is reported by an exception, not by a false result.
    EXPECT_EQ(StopText([&] { s.CanLoadCertificate(); }), QStringLiteral("Digital Signer. Error Leyendo Certificado"));
    s.CertificateFile.clear();
    // An empty path gives the same reading error here, while signing with an empty path names the
    // missing setting.
    EXPECT_EQ(StopText([&] { s.CanLoadCertificate(); }), QStringLiteral("Digital Signer. Error Leyendo Certificado"));
}

TEST_F(SignerTest, XmlSignatureVerifiesWithXmlsec)
{
    // The accented letter, the escaped ampersand and the line breaks between elements are details
    // that have to survive signing unchanged for the digest to match.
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
    // Only the amount changes; the signature itself stays as it was, so the failure comes from the
    // content no longer matching it.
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
    // The signature must cover the whole file, not only a part of it.
    EXPECT_TRUE(ok.Output.contains(QStringLiteral("Total document signed"))) << ok.Output.toStdString();

    QByteArray changed = signedPdf;
    // Both texts have the same length, so the offsets inside the PDF stay right and the digest is
    // the only thing that no longer fits.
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
    // With one path for both, the source has to be read completely before the destination is
    // written.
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
    // Something must follow "Detalles: ", so the reason is not lost.
    EXPECT_GT(text.size(), prefix.size());
    // The introduction appears once: an error that passes through several levels must not be
    // wrapped again at each.
    EXPECT_EQ(text.count(QStringLiteral("Error al intentar firmar")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("Secreta-Equivocada")));
    EXPECT_FALSE(QFile::exists(Work("x.pdf")));

    const QString xml = WriteFile(Work("f.xml"), "<a/>");
    EXPECT_TRUE(StopText([&] { s.SignXML(xml, Work("f.xsig")); }).startsWith(
        QStringLiteral("Digital Signer. Error al intentar firmar digitalmente el archivo: ") + xml));

    // With the right password the remaining failures can only come from the files.
    s.CertificatePassword = kPassword;
    const QString notPdf = WriteFile(Work("no.pdf"), "hola");
    EXPECT_TRUE(StopText([&] { s.SignPDF(notPdf, notPdf); }).startsWith(QStringLiteral("Digital Signer. ")));
    EXPECT_EQ(ReadFile(notPdf), QByteArray("hola"));
    // The element is never closed, so this is not well-formed XML.
    const QString notXml = WriteFile(Work("no.xml"), "<a>");
    EXPECT_TRUE(StopText([&] { s.SignXML(notXml, Work("no.xsig")); }).startsWith(QStringLiteral("Digital Signer. ")));
}

TEST_F(SignerTest, PdfFilesThatCannotBeSignedAreLeftAsTheyWere)
{
    const QByteArray good = KxMinimalPdf();
    QByteArray encrypted = good;
    // The variants are made by replacing exact pieces of the minimal PDF. If its text changes and
    // a piece is no longer found, the variant equals the good file, gets signed, and its row fails
    // with the marker of StopText.
    encrypted.replace("/Root 1 0 R >>", "/Root 1 0 R /Encrypt 9 0 R >>");
    QByteArray withForm = good;
    withForm.replace("<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Catalog /AcroForm << >> /Pages 2 0 R >>");
    QByteArray noStartxref = good;
    noStartxref.replace("startxref", "startxrex");
    // Keeps the file up to its last startxref and gives an offset far beyond the end of the file.
    QByteArray badOffset = good.left(good.lastIndexOf("startxref")) + "startxref\n99999999\n%%EOF\n";
    QByteArray deep = good;
    // The brackets are balanced, so depth is the only problem: a parser that calls itself for each
    // of the 300000 levels could run out of stack.
    deep.replace("/Root 1 0 R >>", "/Root 1 0 R /Deep " + QByteArray(300000, '[') + QByteArray(300000, ']') + " >>");
    QByteArray unclosed = good;
    // The parenthesis opens a string that swallows the rest of the dictionary, including its
    // closing marks.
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
        // Signing in place puts the original at risk, which gives the comparison of the bytes
        // below its meaning.
        const QString text = StopText([&] { s.SignPDF(file, file); });
        EXPECT_TRUE(text.startsWith(QStringLiteral("Digital Signer. Error al intentar firmar digitalmente el archivo: ") +
                                    file))
            << text.toStdString();
        EXPECT_EQ(ReadFile(file), c.bytes);
    }
}

// A certificate serves only within its validity dates: when it is chosen
// and before every signature, one outside them is refused with its dates,
// and nothing is signed; one that expires within 30 days is taken after a
// warning naming the date.
TEST_F(SignerTest, CertificatesOutsideTheirDatesAreRefusedNamingThem)
{
    // One validity ended in the past, one starts in the future and one ends in ten days, inside
    // the 30 days that cause a warning.
    ASSERT_TRUE(MakeCertificate(QStringLiteral("caducado"), QStringLiteral("20200101000000Z"), QStringLiteral("20210101000000Z")));
    ASSERT_TRUE(MakeCertificate(QStringLiteral("futuro"), QStringLiteral("20900101000000Z"), QStringLiteral("20910101000000Z")));
    ASSERT_TRUE(MakeCertificate(QStringLiteral("pronto"), QString(), QString(), 10));
    // The certificates carry UTC times but the messages show local time. Midnight of 01-01-2021
    // reads "01-01-2021 01:00" one hour east of UTC and falls on 31-12-2020 west of it, so the
    // expected text is converted too.
    const auto local = [](int year) {
        return QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC).toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
    };
    QStringList warnings;
    // The destructor puts the earlier presenter back even when an ASSERT leaves the test early.
    // The list of warnings is declared before it and therefore outlives the function that writes
    // into it.
    struct Presenter {
        TkxMessagePresenter saved;
        ~Presenter() { SetMessagePresenter(saved); }
    } presenter{SetMessagePresenter([&](const TkxMessageRequest& r) {
        // Collects the text and answers at once, so the test does not wait for a user.
        warnings << r.message;
        return 1;
    })};
    const struct {
        const char* file;
        QString refusal;
    } cases[] = {
        {"caducado.p12", QStringLiteral("El certificado digital caducó el %1: es válido del %2 al %1.").arg(local(2021), local(2020))},
        {"futuro.p12", QStringLiteral("El certificado digital todavía no es válido: es válido del %1 al %2.").arg(local(2090), local(2091))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TDigitalSigner s;
        s.CertificateFile = Cert(c.file);
        s.CertificatePassword = kPassword;
        // Loading gives the bare refusal; SignXML and SignPDF below give the same text after their
        // own introduction, hence the comparison of the end only.
        EXPECT_EQ(StopText([&] { s.CanLoadCertificate(); }), c.refusal);
        const QString xml = WriteFile(Work("f.xml"), "<Factura><Numero>7</Numero></Factura>");
        EXPECT_TRUE(StopText([&] { s.SignXML(xml, Work("f.xsig")); }).endsWith(QStringLiteral("Detalles: ") + c.refusal));
        EXPECT_FALSE(QFile::exists(Work("f.xsig")));
        const QString pdf = WriteFile(Work("f.pdf"), KxMinimalPdf());
        EXPECT_TRUE(StopText([&] { s.SignPDF(pdf, pdf); }).endsWith(QStringLiteral("Detalles: ") + c.refusal));
        EXPECT_EQ(ReadFile(pdf), KxMinimalPdf());
    }
    // A refused certificate raises an error only, without a warning besides.
    EXPECT_EQ(warnings, QStringList());

    TDigitalSigner soon;
    soon.CertificateFile = Cert("pronto.p12");
    soon.CertificatePassword = kPassword;
    EXPECT_TRUE(soon.CanLoadCertificate());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("El certificado digital caduca el "))) << warnings[0].toStdString();
    // The certificate was made moments ago, so slightly less than ten full days remain: 9 in whole
    // days, 10 by the calendar. Both are accepted.
    EXPECT_TRUE(warnings[0].endsWith(QStringLiteral(", dentro de 9 días: renuévelo antes de esa fecha.")) ||
                warnings[0].endsWith(QStringLiteral(", dentro de 10 días: renuévelo antes de esa fecha.")))
        << warnings[0].toStdString();
    const QString pdf = WriteFile(Work("g.pdf"), KxMinimalPdf());
    // The warning does not block: the certificate still signs and the result verifies.
    soon.SignPDF(pdf, pdf);
    EXPECT_TRUE(VerifyPdf(pdf).Output.contains(QStringLiteral("Signature Validation: Signature is Valid.")));

    // A certificate with a year to go: no warning.
    warnings.clear();
    TDigitalSigner year;
    year.CertificateFile = Cert();
    year.CertificatePassword = kPassword;
    EXPECT_TRUE(year.CanLoadCertificate());
    EXPECT_EQ(warnings, QStringList());
}
