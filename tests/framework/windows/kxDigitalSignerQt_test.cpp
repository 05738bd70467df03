// Signing the PDF files the program itself writes (QPdfWriter, as the report
// output does), checked with pdfsig.
#include "framework/data/kxDigitalSigner.h"
#include "support/kxTestCertificate.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Input and output are the same path, so the signer has to take in the whole file before it
// replaces it.
TEST(DigitalSignerQt, PdfWrittenByTheProgramIsSignedInPlace)
{
    const TkxTestCertificate certificate(QStringLiteral("clave"), QStringLiteral("Informe"));
    ASSERT_TRUE(certificate.Ready());
    QTemporaryDir dir;
    const QString d = dir.path();
    const QString pdf = d + QStringLiteral("/informe.pdf");
    {
        // The inner block ends the painter first and then the writer, which completes the file on
        // disk; signing before that would work on an unfinished PDF.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(200, 200, QStringLiteral("Listado de prueba"));
        writer.newPage();
        painter.drawText(200, 200, QStringLiteral("Segunda página"));
    }
    TDigitalSigner signer;
    signer.CertificateFile = certificate.P12();
    signer.CertificatePassword = QStringLiteral("clave");
    signer.SignPDF(pdf, pdf);
    const QString out = KxRunTool(QStringLiteral("pdfsig"), {pdf}).Output;
    EXPECT_TRUE(out.contains(QStringLiteral("Signature Validation: Signature is Valid."))) << out.toStdString();
    // The signature has to cover the complete file, not just be valid for a part of it.
    EXPECT_TRUE(out.contains(QStringLiteral("Total document signed"))) << out.toStdString();
    // The dash sends the text to standard output. Finding the second page's text shows that the
    // contents survived the signing.
    const TkxToolRun text = KxRunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_EQ(text.Code, 0);
    EXPECT_TRUE(text.Output.contains(QStringLiteral("Segunda página"))) << text.Output.toStdString();
}
