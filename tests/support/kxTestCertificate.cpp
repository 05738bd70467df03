/*
 * Runs command-line tools to their end and makes the inputs of signing tests. The PDF is assembled
 * in memory, its byte offsets noted while it grows. The certificate takes three openssl runs in a
 * fixed order, since both PKCS#12 exports read the key and the certificate that the first run
 * writes.
 */
#include "support/kxTestCertificate.h"

#include <QList>
#include <QProcess>

TkxToolRun KxRunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    TkxToolRun run;
    run.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.Output = QString::fromUtf8(p.readAll());
    return run;
}

QByteArray KxMinimalPdf()
{
    // Length 35 counts the bytes from BT to ET, so it has to change with the page's text.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Length 35 >>\nstream\nBT /F1 12 Tf 20 100 Td (Hola) Tj ET\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended: the header is 9 + 6 bytes, so object 1 starts at
        // 15.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // An entry must be exactly 20 bytes, hence the padding and the space before the line end: 15
    // gives "0000000015 00000 n ".
    for (qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

TkxTestCertificate::TkxTestCertificate(const QString& password, const QString& commonName) : m_password(password)
{
    const QString d = m_dir.path();
    const QString key = d + QStringLiteral("/key.pem");
    const QString pass = QStringLiteral("pass:") + password;
    const QString openssl = QStringLiteral("openssl");
    // The first failing run ends the chain and leaves m_ready false. With -nodes the key is
    // written unencrypted, so the exports need no password to read it.
    m_ready = KxRunTool(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", Pem(), "-subj",
                                  QStringLiteral("/CN=") + commonName, "-days", "365"})
                      .Code == 0 &&
              KxRunTool(openssl, {"pkcs12", "-export", "-inkey", key, "-in", Pem(), "-out", P12(), "-passout", pass}).Code ==
                  0 &&
              KxRunTool(openssl,
                        {"pkcs12", "-export", "-legacy", "-inkey", key, "-in", Pem(), "-out", LegacyP12(), "-passout", pass})
                      .Code == 0;
}
