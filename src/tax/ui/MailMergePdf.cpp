/*
 * Prints a letter's HTML to a PDF file through QTextDocument, and registers that function as the
 * mail merge's writer.
 */
#include "tax/ui/MailMergePdf.h"

#include "tax/MailMerge.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace tax {

namespace {

// A document that loads nothing from outside itself.
class TDocumentoCarta : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

void EscribirCartaPdf(const QString& html, const QString& pdfFile)
{
    {
        // The inner block destroys the writer before the file size is read, so that its output is
        // finished by then.
        QPdfWriter writer(pdfFile);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("VURaru"));
        TDocumentoCarta documento;
        documento.setHtml(html);
        documento.print(&writer);
    }
    // Printing reports no failure here; a missing or empty file is the sign of one.
    if (QFileInfo(pdfFile).size() <= 0) throw EMailMergeError(QStringLiteral("Unable to write file %1").arg(pdfFile));
}

void RegistrarCartasPdf()
{
    RegisterMailMergeWriter(&EscribirCartaPdf);
}

} // namespace tax
