// The printed paragraphs of a technical sheet: the rich text of two text
// groups drawn into a PDF the way the report's rich-text control draws a
// memo field, read back with pdftotext (the lines joined by a plain ", ")
// and pdffonts (the bold, oblique and bold-oblique faces of the free
// paragraph font the styles ask for, and the plain face of the commas).
#include "products/ui/kxFichaTecnicaParrafos.h"

#include "support/kxTestCertificate.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

namespace {

using namespace products;

// Draws each rich text under the previous one into a one-page PDF.
void DrawPdf(const QString& file, const QStringList& richTexts)
{
    QPdfWriter writer(file);
    QPainter painter(&writer);
    double top = 0;
    for (const QString& html : richTexts) {
        QTextDocument doc;
        doc.setHtml(html);
        doc.setTextWidth(writer.width());
        painter.save();
        painter.translate(0, top);
        doc.drawContents(&painter);
        painter.restore();
        top += doc.size().height() + 200;
    }
}

TEST(FichaTecnicaParrafos, PdfTextAndFaces)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("parrafos.pdf"));
    // Ingredients: the first bold, the second plain. Claims: italic, then
    // bold and italic.
    const QString ingredientes = ParrafoRichText(TramosParrafo({{QStringLiteral("Harina de trigo"), 1}, {QStringLiteral("Sal"), 0}}));
    const QString claims = ParrafoRichText(TramosParrafo({{QStringLiteral("Sin gluten"), 3}, {QStringLiteral("Bajo en grasa"), 5}}));
    DrawPdf(pdf, {ingredientes, claims});

    const TkxToolRun text = KxRunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_EQ(text.Code, 0);
    EXPECT_TRUE(text.Output.contains(QStringLiteral("Harina de trigo, Sal"))) << text.Output.toStdString();
    EXPECT_TRUE(text.Output.contains(QStringLiteral("Sin gluten, Bajo en grasa"))) << text.Output.toStdString();

    const TkxToolRun fonts = KxRunTool(QStringLiteral("pdffonts"), {pdf});
    ASSERT_EQ(fonts.Code, 0);
    QStringList faces;
    for (const QString& line : fonts.Output.split(u'\n').mid(2)) {
        QString name = line.section(u' ', 0, 0);
        if (name.contains(u'+')) name = name.section(u'+', 1); // subset prefix
        if (!name.isEmpty()) faces << name;
    }
    faces.sort();
    EXPECT_EQ(faces, (QStringList{QStringLiteral("DejaVuSans"), QStringLiteral("DejaVuSans-Bold"),
                                  QStringLiteral("DejaVuSans-BoldOblique"), QStringLiteral("DejaVuSans-Oblique")}))
        << fonts.Output.toStdString();
}

TEST(FichaTecnicaParrafos, UnderlineAndSize)
{
    // Style 2 underlines only its own run; every run is 9 points.
    QTextDocument doc;
    doc.setHtml(ParrafoRichText(TramosParrafo({{QStringLiteral("Uno"), 2}, {QStringLiteral("Dos"), 0}})));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Uno, Dos"));
    int underlined = 0;
    for (QTextBlock::iterator it = doc.begin().begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        EXPECT_EQ(f.charFormat().fontPointSize(), 9);
        EXPECT_EQ(f.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Sans")});
        if (f.charFormat().fontUnderline()) {
            EXPECT_EQ(f.text(), QStringLiteral("Uno"));
            ++underlined;
        }
    }
    EXPECT_EQ(underlined, 1);
    EXPECT_TRUE(ParrafoRichText({}).isEmpty());
}

} // namespace
