// The product labels on both backends: a sheet printed with the shipped
// design to a PDF, rendered with pdftoppm and read back with zbarimg (each
// product's EAN-13, none of a restricted product for a user without the
// right); the copies accepted; and the stock label's product, lot and
// expiry texts with and without an expiry date. Pictures of a rendered
// label page are saved and checked. The EAN codes were completed with
// python-stdnum's stdnum.ean.calc_check_digit.
#include "productsWindowsFixture.h"

#include "framework/data/kxProcess.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "products/ui/qzPR023.h"
#include "products/ui/qzPR023E.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using products::TqzPR023;
using products::TqzPR023E;

// Prints labels through the real windows and reads the resulting PDF back with outside tools, so
// that text and barcodes are checked as they come out on paper. PrintToPdf swaps the shared
// page-printing hook for a PDF export while the print button is clicked, and Render turns the
// first page into a picture for the barcode reader. The copies test stops earlier and looks at the
// records prepared for printing. The base fixture supplies the connection, the products table and
// the window helpers.
class EtiquetasWindow : public ProductsWindowsTest {
protected:
    // Adds the allergens table only when the base list lacks it, so that it is never declared
    // twice.
    QList<TkxTableDecl> TestTables() const override
    {
        QList<TkxTableDecl> tables = ProductsWindowsTest::TestTables();
        bool alergenos = false;
        for (const TkxTableDecl& t : tables) alergenos = alergenos || t.Name == QStringLiteral("ProductosAlergenos");
        if (!alergenos)
            tables << KxTestTable(QStringLiteral("ProductosAlergenos"),
                                  {NotNull(SchemaColumn("Producto", TFieldType::String, 30)),
                                   NotNull(SchemaColumn("Alergeno", TFieldType::String, 50))},
                                  {QStringLiteral("Producto"), QStringLiteral("Alergeno")}, true);
        return tables;
    }
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        Producto(QStringLiteral("E1"), QStringLiteral("Aceite"), QStringLiteral("8412345000102"), QStringLiteral("4.5"));
        Producto(QStringLiteral("E2"), QStringLiteral("Harina"), QStringLiteral("8412345000119"), QStringLiteral("1.2"));
        // The final 1 marks the product as restricted; its valid barcode would show up in the scan
        // if the label were printed.
        Producto(QStringLiteral("ER"), QStringLiteral("Reservado"), QStringLiteral("8412345000126"), QStringLiteral("9"), 1);
    }
    // Prints the window's labels into a PDF; the file.
    QString PrintToPdf(QPushButton* print)
    {
        // The name is the same on each call, so a test that prints more than once has to remove
        // the file in between.
        const QString pdf = dir.filePath(QStringLiteral("etiquetas.pdf"));
        auto previous = QueryPageReportHooks().PrintPages;
        // The lambda holds references to locals of this method, so it must not stay installed
        // after the return.
        QueryPageReportHooks().PrintPages = [&](const TkxPreparedPages& pages, const QString&) { ExportPagesToPDF(pdf, &pages); };
        print->click();
        // Handles events still queued by the click while the hook is in place.
        QApplication::processEvents();
        QueryPageReportHooks().PrintPages = previous;
        // The path comes back whether or not anything was printed, so callers check that the file
        // exists.
        return pdf;
    }
    // The first page rendered at 200 dpi, saved under the shots' folder.
    QString Render(const QString& pdf, const QString& name)
    {
        const QString base = dir.filePath(name);
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"),
                                             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, base});
        // pdftoppm adds the page number to the base name. It pads the number with zeros in
        // documents of ten pages or more, so "-1" holds for short ones only.
        const QString png = base + QStringLiteral("-1.png");
        const QImage page(png);
        // A null image means that the tool failed or wrote another name.
        EXPECT_FALSE(page.isNull());
        // This copy lies outside the temporary directory, which is deleted along with the fixture.
        const QString shot = KxTestFilePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(page.save(shot, "PNG"));
        return shot;
    }
    QTemporaryDir dir;
};

TEST_F(EtiquetasWindow, ASheetOfLabelsCarriesEachProductsBarcode)
{
    auto* w = Open<TqzPR023>(QStringLiteral("TqzPR023"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Etiquetas de Productos"));
    const QString pdf = PrintToPdf(w->btnPrint);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Aceite"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Harina"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Reservado"))) << text.toStdString();
    const QString shot = Render(pdf, QStringLiteral("qzPR023_etiquetas"));
    // With -q, zbarimg prints one "type:code" line for each barcode found.
    QStringList codes = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), shot}).split(u'\n', Qt::SkipEmptyParts);
    // The reader's order need not be that of the labels.
    codes.sort();
    // An exact list: a missing, repeated or restricted barcode fails it.
    EXPECT_EQ(codes, (QStringList{"EAN-13:8412345000102", "EAN-13:8412345000119"}));
}

TEST_F(EtiquetasWindow, CopiesFromOneToAThousandElseOne)
{
    auto* w = Open<TqzPR023>(QStringLiteral("TqzPR023"));
    ASSERT_NE(w, nullptr);
    TkxInputField* copias = w->report->Options.FindByName(QStringLiteral("Copias"));
    // Aceite and Harina; the restricted product is left out. The assertion also guards the
    // GetItem(1) below.
    ASSERT_EQ(w->report->RecordsToPrint.Count(), 2);
    // Both limits: 1000 is the highest number accepted, while 1001 and 0 fall back to 1 instead of
    // the nearest valid value. Inside the loop, "asked" hides the fixture's message list.
    for (const auto& [asked, printed] : {std::pair{1000, 1000}, std::pair{1001, 1}, std::pair{0, 1}}) {
        copias->SetValue(Variant(asked));
        // Prepares the records from the options without printing anything.
        w->report->RunPrepareOutput();
        EXPECT_EQ(w->report->RecordsToPrint.GetItem(1)->Copies(), printed) << asked;
        // Two products with the same copies each: 2000 in the first case, 2 in the others.
        EXPECT_EQ(w->report->RecordsToPrint.TotalCopies(), 2 * printed) << asked;
    }
}

TEST_F(EtiquetasWindow, TheStockLabelPrintsProductLotExpiryAndAllergens)
{
    // Inserted with SOJA first, while the label is expected to show them in alphabetical order.
    Exec(QStringLiteral("INSERT INTO ProductosAlergenos (Empresa, Producto, Alergeno) VALUES (1, 'E1', 'SOJA'), (1, 'E1', 'GLUTEN')"));
    const struct {
        QDate caducidad;
        const char* texto;
    } cases[] = {{QDate(2026, 3, 5), "E1 L1050326"}, {QDate(), "E1 L1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texto);
        // A printer run closes the window: one window a label.
        auto* w = dynamic_cast<TqzPR023E*>(CreateModule(QStringLiteral("TqzPR023E")));
        ASSERT_NE(w, nullptr);
        // The product goes in before the window is shown, so that it opens already filled in.
        w->Link().InputValue = Variant(QStringLiteral("E1"));
        w->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(w->Value("Codigo").ToString(), QStringLiteral("E1"));
        EXPECT_EQ(w->MemoLabel->toPlainText(), QStringLiteral("Aceite"));
        EXPECT_FALSE(w->lblMemoLabel->isVisible());
        w->SetValue("Lote", Variant(QStringLiteral("L1")));
        // An invalid QDate stands for no expiry and is passed as an empty Variant. With 5 March
        // 2026 the lot L1 is followed by day, month and year in two digits each: 050326.
        w->SetValue("FechaCaducidad", c.caducidad.isValid() ? Variant(QDateTime(c.caducidad, QTime(0, 0))) : Variant());
        const QString pdf = PrintToPdf(w->btnPrint);
        ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
        const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // The line break ends the match; without it "E1 L1" would also be found in "E1 L1050326",
        // and a date printed by mistake would go unnoticed.
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.texto) + u'\n')) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("GLUTEN, SOJA"))) << text.toStdString();
        if (c.caducidad.isValid()) {
            const QString shot = Render(pdf, QStringLiteral("qzPR023E_etiqueta"));
            EXPECT_EQ(RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), shot}).trimmed(), QStringLiteral("EAN-13:8412345000102"));
        }
        // Otherwise the file of this pass would satisfy the next pass's existence check even if
        // nothing had been printed.
        QFile::remove(pdf);
        FlushDeletes();
    }
}

} // namespace
