// Signing the PDF files the program itself writes (QPdfWriter, as the report
// output does), checked with pdfsig.
#include "framework/data/kxDigitalSigner.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int RunTool(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    if (output) *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(DigitalSignerQt, PdfWrittenByTheProgramIsSignedInPlace)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_EQ(RunTool(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                                  d + "/key.pem", "-out", d + "/cert.pem", "-subj", "/CN=Informe",
                                                  "-days", "2"}),
              0);
    ASSERT_EQ(RunTool(QStringLiteral("openssl"), {"pkcs12", "-export", "-inkey", d + "/key.pem", "-in", d + "/cert.pem",
                                                  "-out", d + "/c.p12", "-passout", "pass:clave"}),
              0);
    const QString pdf = d + QStringLiteral("/informe.pdf");
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(200, 200, QStringLiteral("Listado de prueba"));
        writer.newPage();
        painter.drawText(200, 200, QStringLiteral("Segunda página"));
    }
    TDigitalSigner signer;
    signer.CertificateFile = d + QStringLiteral("/c.p12");
    signer.CertificatePassword = QStringLiteral("clave");
    signer.SignPDF(pdf, pdf);
    QString out;
    RunTool(QStringLiteral("pdfsig"), {pdf}, &out);
    EXPECT_TRUE(out.contains(QStringLiteral("Signature Validation: Signature is Valid."))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Total document signed"))) << out.toStdString();
    QString text;
    EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("Segunda página"))) << text.toStdString();
}
