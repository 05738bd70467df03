// The banded page-report engine: a stored document design (page header,
// title, detail lines, totals in the summary, barcodes, page footer) prints
// to prepared pages and a PDF, read back with pdftotext, rendered with
// pdftoppm and its barcodes read with zbarimg; paging repeats the page
// header and footer; groups print their header and footer with the group's
// sums; child bands print only when they have something to show; data
// barcodes take their text from a field or an expression; a GS1-128 barcode
// prints an SSCC with its application identifier; a data image with
// AutoHeight collapses its band.
#include "framework/reports/ui/kxQRPrinter.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/kxDesignDataSet.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Ends each line with CR LF, the last one too, so that the results of several calls and loose
// property lines can be joined into one design text.
QString Lines(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* l : lines) text += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return text;
}

// Returns the program's standard output and leaves out its error output. A program that cannot
// start, or gives nothing within 60 seconds, yields an empty text, so it is the caller's checks on
// the text that fail.
QString RunTool(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code) *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A document: the page header names the document, the title its customer,
// the detail band its lines, the summary the total of the amounts and two
// barcodes (EAN-13 of an expression, Code 128 of the document's number),
// the page footer the page number.
const QString kDocument = Lines({
    "object Albaran_Form: TkxDesignReport",
    "  object Report: TkxQuickReport",
    "    object Cabecera: TkxQRBand",
    "      Height = 40",
    "      BandType = rbPageHeader",
    "      object lbDocumento: TkxQRLabel",
    "        Left = 8",
    "        Top = 6",
    "        Width = 300",
    "        Caption = 'ALBARAN DE ENTREGA'",
    "      end",
    "    end",
    "    object Titulo: TkxQRBand",
    "      Height = 30",
    "      object lbCliente: TkxQRLabel",
    "        Left = 8",
    "        Top = 6",
    "        Width = 300",
    "        Caption = 'Cliente: Ferreteria Lopez'",
    "      end",
    "    end",
    "    object Detalle: TkxQRBand",
    "      Height = 22",
    "      BandType = rbDetail",
    "      object qrArticulo: TkxQRDBText",
    "        Left = 8",
    "        Top = 2",
    "        Width = 300",
    "        DataSet = dcLineas",
    "        DataField = 'Articulo'",
    "        DataSetName = 'dcLineas'",
    "      end",
    "      object qrImporte: TkxQRDBText",
    "        Left = 500",
    "        Top = 2",
    "        Width = 150",
    "        Alignment = taRightJustify",
    "        DataSet = dcLineas",
    "        DataField = 'Importe'",
    "        Mask = '#,##0.00'",
    "        DataSetName = 'dcLineas'",
    "      end",
    "    end",
    "    object Resumen: TkxQRBand",
    "      Height = 170",
    "      BandType = rbSummary",
    "      object lbTotal: TkxQRLabel",
    "        Left = 300",
    "        Top = 4",
    "        Caption = 'Total'",
    "      end",
    "      object qrTotal: TkxQRExpr",
    "        Left = 500",
    "        Top = 4",
    "        Width = 150",
    "        Alignment = taRightJustify",
    "        Expression = 'SUM(dcLineas.Importe)'",
    "        Mask = '#,##0.00'",
    "      end",
    "      object bcEan: TkxQRDBBarcode",
    "        Left = 8",
    "        Top = 30",
    "        Width = 220",
    "        Height = 120",
    "        Expression = '''5901234123457'''",
    "        BarType = bcEAN13",
    "      end",
    "      object bcNumero: TkxQRDBBarcode",
    "        Left = 300",
    "        Top = 30",
    "        Width = 300",
    "        Height = 120",
    "        DataSet = dcDocumento",
    "        DataField = 'Numero'",
    "        DataSetName = 'dcDocumento'",
    "      end",
    "    end",
    "    object Pie: TkxQRBand",
    "      Height = 24",
    "      BandType = rbPageFooter",
    "      object lbPagina: TkxQRLabel",
    "        Left = 500",
    "        Top = 4",
    "        Caption = 'Pagina'",
    "      end",
    "      object qrPagina: TkxQRExpr",
    "        Left = 560",
    "        Top = 4",
    "        Expression = 'PAGENUMBER'",
    "      end",
    "    end",
    "  end",
    "  object dcLineas: TkxDesignDataSet",
    "  end",
    "  object dcDocumento: TkxDesignDataSet",
    "  end",
    "end",
});

// The columns the designs and expressions below name. Familia drives the groups and the child band
// cases, Articulo is the text printed for a line, Importe feeds the sums; Fecha and Foto serve one
// test apiece, for barcodes and images.
class TdmLineas : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("Familia"), 20);
        AddStringField(QStringLiteral("Articulo"), 40);
        // A decimal column, so that sums such as 1234.50 + 0.05 + 10.01 come out to the cent.
        AddBCDField(QStringLiteral("Importe"));
        AddDateTimeField(QStringLiteral("Fecha"));
        // A picture column of the data set (not a calculated field).
        AddField(QStringLiteral("Foto"), TFieldType::Blob)->SetFieldKind(TFieldKind::Data);
    }
};

// Holds the single record SetUp adds. The report does not step through this data set; it reads the
// number from the record that is current.
class TdmDocumento : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override { AddStringField(QStringLiteral("Numero"), 20); }
};

// Gives each test two open memory data sets, one empty for its lines and one with the document's
// number, and the steps from a design text to prepared pages: AddLine, Load, Prepare. The data
// sets belong to the fixture and the hosts are locals of the tests, so a host is gone before the
// data it is bound to.
class QRPrinterTest : public ::testing::Test {
protected:
    // The design texts give their classes by name, so these registrations have to be in place
    // before the first design is read. Once for the whole suite is enough.
    static void SetUpTestSuite()
    {
        RegisterDataControlClasses();
        RegisterControlDesignProperties();
        RegisterDesignClasses();
        RegisterDesignDataSetClass();
        RegisterReportDesignClasses();
    }

    void SetUp() override
    {
        // Messages are noted and answered with OK instead of opening a window that would hold up
        // the run. The lambda captures this, so TearDown has to put the former presenter back
        // before the fixture is destroyed.
        saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
            shown << r.message;
            return mrOk;
        });
        lineas.reset(CreateMemoryDataComponent<TdmLineas>(nullptr, QStringLiteral("dcLineas")));
        documento.reset(CreateMemoryDataComponent<TdmDocumento>(nullptr, QStringLiteral("dcDocumento")));
        for (TDataSet* ds : {Lineas(), Documento()}) {
            // These names have to match the designs, which refer to the data sets in DataSet, in
            // DataSetName and inside expressions such as SUM(dcLineas.Importe). Both the object
            // name and the data set's own name are set.
            ds->setObjectName(ds == Lineas() ? QStringLiteral("dcLineas") : QStringLiteral("dcDocumento"));
            ds->SetName(ds->objectName());
            ds->Open();
        }
        // The number that kDocument prints as a Code 128 barcode.
        Documento()->Append();
        Documento()->FieldByName(QStringLiteral("Numero"))->SetAsString(QStringLiteral("AL-2026/0042"));
        Documento()->Post();
    }
    void TearDown() override { SetMessagePresenter(saved); }

    TDataSet* Lineas() const { return lineas->DataSet(); }
    TDataSet* Documento() const { return documento->DataSet(); }

    // The amount is SQL text, with a decimal point and no thousands separator: "1234.5" prints as
    // 1.234,50 under the design's mask. It has to be a valid amount, because the parsed result is
    // dereferenced at once. The line added stays the current record, which some tests rely on.
    void AddLine(const QString& familia, const QString& articulo, const char* importe)
    {
        Lineas()->Append();
        Lineas()->FieldByName(QStringLiteral("Familia"))->SetAsString(familia);
        Lineas()->FieldByName(QStringLiteral("Articulo"))->SetAsString(articulo);
        Lineas()->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(*Money::FromSqlText(QString::fromLatin1(importe)));
        Lineas()->Post();
    }

    // Loads a design into a host bound to the two data sets.
    std::unique_ptr<TkxDesignReport> Load(const QString& design)
    {
        // The order matters: the design has to be read before BindDataSets can link the names in
        // it, and the data sets have to be added before that call for it to find them.
        auto host = std::make_unique<TkxDesignReport>();
        host->DesignText = design;
        host->LoadDesign();
        host->DataSets().Add(Lineas());
        host->DataSets().Add(Documento());
        host->BindDataSets();
        return host;
    }

    // Lineas is the data set the engine steps through, one detail band per record; Documento is
    // passed as a further one for controls and expressions to read. Returns the number of pages
    // prepared, which the tests check before they export.
    int Prepare(TkxDesignReport& host, TkxPreparedPages& pages)
    {
        TkxQRPrinter printer(*host.GetReport());
        printer.DataSet = Lineas();
        printer.DataSets = {Documento()};
        return printer.Prepare(pages);
    }

    TkxMessagePresenter saved;
    QStringList shown;
    std::unique_ptr<TdmLineas> lineas;
    std::unique_ptr<TdmDocumento> documento;
    QTemporaryDir dir;
};

// pdftotext of each page of a PDF.
QStringList PdfPages(const QString& pdf, int count)
{
    // One run per page, with the first and last page both set to n, so entry 0 is page 1 and the
    // list has count entries whatever the PDF holds. The layout option keeps texts of the same
    // height on one line, and the final dash sends the text to standard output.
    QStringList pages;
    for (int n = 1; n <= count; ++n)
        pages << RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(n),
                                                      QStringLiteral("-l"), QString::number(n), pdf, QStringLiteral("-")});
    return pages;
}

TEST_F(QRPrinterTest, ADocumentPrintsToPdfWithItsLinesTotalAndReadableBarcodes)
{
    // Amounts of different sizes, so that the thousands separator, the two decimals and the
    // leading zero of the mask '#,##0.00' all show: 1.234,50, then 10,01, then 0,05.
    AddLine(QStringLiteral("A"), QStringLiteral("Tornillo hexagonal M8"), "1234.5");
    AddLine(QStringLiteral("A"), QStringLiteral("Tuerca M8"), "0.05");
    AddLine(QStringLiteral("B"), QStringLiteral("Arandela plana"), "10.01");
    auto host = Load(kDocument);
    TkxPreparedPages pages;
    ASSERT_EQ(Prepare(*host, pages), 1);

    const QString pdf = dir.filePath(QStringLiteral("albaran.pdf"));
    ExportPagesToPDF(pdf, &pages);
    const QString text = PdfPages(pdf, 1).value(0);
    for (const char* expected : {"ALBARAN DE ENTREGA", "Cliente: Ferreteria Lopez", "Tornillo hexagonal M8", "Tuerca M8",
                                 "Arandela plana", "1.234,50", "0,05", "10,01", "Pagina"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // 1234.50 + 0.05 + 10.01
    EXPECT_TRUE(text.contains(QStringLiteral("1.244,56"))) << text.toStdString();
    // The header comes first, the lines in order, the total after them.
    EXPECT_LT(text.indexOf(QStringLiteral("ALBARAN")), text.indexOf(QStringLiteral("Tornillo")));
    // Position in the extracted text is taken for position on the page; it holds here because the
    // bands are printed one below the other.
    EXPECT_LT(text.indexOf(QStringLiteral("Tuerca")), text.indexOf(QStringLiteral("Arandela")));
    EXPECT_LT(text.indexOf(QStringLiteral("Arandela")), text.indexOf(QStringLiteral("1.244,56")));

    const QString png = QStringLiteral(KX_SCREENSHOT_DIR "/qrprinter_albaran");
    // Rendered at 150 dpi for the barcode reader to have enough pixels per bar. With the single
    // file option no page number is added to the name, so the picture is the given path plus
    // ".png".
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, png});
    ASSERT_TRUE(QFile::exists(png + QStringLiteral(".png")));
    const QString codes = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")});
    // The design text doubles the quotes of its strings, so the expression is '5901234123457' with
    // its quotes, a text constant and not a number.
    EXPECT_TRUE(codes.contains(QStringLiteral("EAN-13:5901234123457"))) << codes.toStdString();
    // The design sets no BarType for this barcode, so the reading also pins Code 128 as the
    // default.
    EXPECT_TRUE(codes.contains(QStringLiteral("CODE-128:AL-2026/0042"))) << codes.toStdString();
}

TEST_F(QRPrinterTest, AGs1128BarcodePrintsAnSSCCWithItsApplicationIdentifier)
{
    // A package label's code: the SSCC 112345670000000425 (check digit 5 by
    // hand: 3*(1+2+4+6+0+0+0+0+4) + (1+3+5+7+0+0+0+0+2) = 75) after the
    // application identifier 00.
    auto host = Load(Lines({
        "object Etiqueta_Form: TkxDesignReport",
        "  object Report: TkxQuickReport",
        "    object Titulo: TkxQRBand",
        "      Height = 200",
        "      object bcSSCC: TkxQRDBBarcode",
        "        Left = 20",
        "        Top = 10",
        "        Width = 600",
        "        Height = 170",
        "        Expression = '''00112345670000000425'''",
        "        BarType = bcGS1128",
        "      end",
        "    end",
        "  end",
        "end",
    }));
    // Looked up by the object name the design gives it, to check that the type was read before
    // anything is painted.
    auto* bar = host->findChild<TkxQRDBBarcode*>(QStringLiteral("bcSSCC"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->BarType(), TkxQRDBBarcode::bcGS1128);
    TkxPreparedPages pages;
    // One page although no line was added and the design has no detail band: the title prints with
    // an empty data set too.
    ASSERT_EQ(Prepare(*host, pages), 1);
    const QString pdf = dir.filePath(QStringLiteral("etiqueta.pdf"));
    ExportPagesToPDF(pdf, &pages);
    // The readable text under the bars puts the application identifier in brackets. The symbol
    // itself carries the plain digits, as the reader's output below shows.
    EXPECT_TRUE(PdfPages(pdf, 1).value(0).contains(QStringLiteral("(00)112345670000000425")));

    const QString png = QStringLiteral(KX_SCREENSHOT_DIR "/qrprinter_gs1128");
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, png});
    ASSERT_TRUE(QFile::exists(png + QStringLiteral(".png")));
    // zbarimg gives the element string, AI 00 first, and marks the symbol
    // GS1 (its start carries FNC1), which a plain Code 128 of the same
    // digits would not be.
    const QString xml = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--xml"), png + QStringLiteral(".png")});
    EXPECT_TRUE(xml.contains(QStringLiteral("type='CODE-128'"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("modifiers='GS1'"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<![CDATA[00112345670000000425]]>"))) << xml.toStdString();
}

TEST_F(QRPrinterTest, PreparedPagesPrintThroughAPrinter)
{
    AddLine(QStringLiteral("A"), QStringLiteral("Tuerca M8"), "0.05");
    auto host = Load(kDocument);
    TkxPreparedPages pages;
    ASSERT_EQ(Prepare(*host, pages), 1);
    // The second way out of the prepared pages: PrintPreparedPages paints them on a QPrinter,
    // where the other tests use ExportPagesToPDF. The PDF format needs no real printer, and high
    // resolution means the pages have to be scaled up from the pixels they were laid out in.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("impreso.pdf"));
    printer.setOutputFileName(pdf);
    PrintPreparedPages(pages, printer);
    const QString text = PdfPages(pdf, 1).value(0);
    EXPECT_TRUE(text.contains(QStringLiteral("ALBARAN DE ENTREGA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tuerca M8")));
}

TEST_F(QRPrinterTest, PagesRepeatTheirHeaderAndFooterAndEveryLinePrintsOnce)
{
    // 10 mm margins of an A4 page: 297 - 20 mm = 1047.7 pixels at 96 dpi;
    // header 40, footer 24: 983.7 pixels for the title (30 on page 1) and
    // 22-pixel lines: 43 lines on page 1, 44 on page 2, the rest on page 3
    // with the summary.
    for (int i = 1; i <= 100; ++i)
        AddLine(QStringLiteral("A"), QStringLiteral("Linea %1 ok").arg(i, 3, 10, QLatin1Char('0')), "1");
    auto host = Load(kDocument);
    TkxPreparedPages pages;
    ASSERT_EQ(Prepare(*host, pages), 3);
    const QString pdf = dir.filePath(QStringLiteral("largo.pdf"));
    ExportPagesToPDF(pdf, &pages);
    const QStringList text = PdfPages(pdf, 3);
    // The last page has what is left: 100 - 43 - 44 = 13 lines, 286 pixels, which leaves room for
    // the summary of 170.
    const int perPage[] = {43, 44, 13};
    // Runs on from page to page, so a line that is lost, repeated or moved across a page break
    // fails by its number.
    int line = 1;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page + 1);
        EXPECT_TRUE(text[page].contains(QStringLiteral("ALBARAN DE ENTREGA")));
        // The label and the number are two controls, 60 pixels apart, and the extracted text may
        // have several spaces between them; the second form accepts that.
        EXPECT_TRUE(text[page].contains(QStringLiteral("Pagina %1").arg(page + 1)) ||
                    text[page].contains(QRegularExpression(QStringLiteral("Pagina\\s+%1").arg(page + 1))));
        // The title band belongs to the report and not to the page, so the customer shows on the
        // first page and not on the others.
        EXPECT_EQ(text[page].contains(QStringLiteral("Cliente:")), page == 0);
        EXPECT_EQ(text[page].count(QStringLiteral(" ok")), perPage[page]);
        for (int i = 0; i < perPage[page]; ++i, ++line)
            EXPECT_TRUE(text[page].contains(QStringLiteral("Linea %1 ok").arg(line, 3, 10, QLatin1Char('0')))) << line;
    }
    // The sum runs over all the pages: 100 lines of 1 give 100,00 on the last.
    EXPECT_TRUE(text[2].contains(QStringLiteral("100,00")));
}

// Families as groups: a header with the family, a footer with its sum.
const QString kGroups = Lines({
    "object Grupos_Form: TkxDesignReport",
    "  object Report: TkxQuickReport",
    "    object Grupo: TkxQRGroup",
    "      Height = 20",
    "      Expression = 'Familia'",
    "      FooterBand = PieGrupo",
    "      object qrFamilia: TkxQRDBText",
    "        Left = 8",
    "        DataSet = dcLineas",
    "        DataField = 'Familia'",
    "        DataSetName = 'dcLineas'",
    "      end",
    "    end",
    "    object Detalle: TkxQRBand",
    "      Height = 20",
    "      BandType = rbDetail",
    "      object qrArticulo: TkxQRDBText",
    "        Left = 40",
    "        Width = 200",
    "        DataSet = dcLineas",
    "        DataField = 'Articulo'",
    "        DataSetName = 'dcLineas'",
    "      end",
    "    end",
    "    object PieGrupo: TkxQRBand",
    "      Height = 20",
    "      BandType = rbGroupFooter",
    "      object qrSuma: TkxQRExpr",
    "        Left = 300",
    "        Expression = 'SUM(Importe)'",
    "      end",
    "      object qrUltimo: TkxQRDBText",
    "        Left = 500",
    "        Width = 150",
    "        DataSet = dcLineas",
    "        DataField = 'Articulo'",
    "        DataSetName = 'dcLineas'",
    "      end",
    "    end",
    "  end",
    "  object dcLineas: TkxDesignDataSet",
    "  end",
    "end",
});

TEST_F(QRPrinterTest, GroupsPrintHeadersAndFootersWithTheirOwnSums)
{
    // Two lines in the first family and one in the second: the sums 1.5 + 2 = 3,50 and 10,00 show
    // that the total starts again with a new group.
    AddLine(QStringLiteral("FamA"), QStringLiteral("a1"), "1.5");
    AddLine(QStringLiteral("FamA"), QStringLiteral("a2"), "2");
    AddLine(QStringLiteral("FamB"), QStringLiteral("b1"), "10");
    auto host = Load(kGroups);
    TkxPreparedPages pages;
    ASSERT_EQ(Prepare(*host, pages), 1);
    const QString pdf = dir.filePath(QStringLiteral("grupos.pdf"));
    ExportPagesToPDF(pdf, &pages);
    QStringList lines;
    // Blank lines are dropped and runs of spaces reduced to one, so the comparison pins the order
    // of the bands and not their spacing. The sum at 300 and the article at 500 become "3,50 a2".
    for (const QString& l : PdfPages(pdf, 1).value(0).split(u'\n'))
        if (!l.simplified().isEmpty()) lines << l.simplified();
    // The footer shows the group's last line with the group's sum.
    EXPECT_EQ(lines, QStringList({QStringLiteral("FamA"), QStringLiteral("a1"), QStringLiteral("a2"),
                                  QStringLiteral("3,50 a2"), QStringLiteral("FamB"), QStringLiteral("b1"),
                                  QStringLiteral("10,00 b1")}));
}

// A detail band that forces a new page: each record on its own page under
// the page header; the first record stays on the first page.
TEST_F(QRPrinterTest, ADetailBandForcingANewPagePrintsEachRecordOnItsOwnPage)
{
    // Builds the same design with and without the ForceNewPage line, so that a difference between
    // the two rounds can come from that property alone.
    const auto design = [](bool force) {
        return Lines({"object Hojas_Form: TkxDesignReport", "  object Report: TkxQuickReport",
                      "    object Cabecera: TkxQRBand", "      Height = 30", "      BandType = rbPageHeader",
                      "      object qrTitulo: TkxQRLabel", "        Caption = 'CABECERA'", "      end", "    end",
                      "    object Detalle: TkxQRBand", "      Height = 20", "      BandType = rbDetail"}) +
               (force ? QStringLiteral("      ForceNewPage = True\r\n") : QString()) +
               Lines({"      object qrArticulo: TkxQRDBText", "        Width = 200", "        DataSet = dcLineas",
                      "        DataField = 'Articulo'", "        DataSetName = 'dcLineas'", "      end", "    end", "  end",
                      "  object dcLineas: TkxDesignDataSet", "  end", "end"});
    };
    AddLine(QStringLiteral("A"), QStringLiteral("uno"), "1");
    AddLine(QStringLiteral("A"), QStringLiteral("dos"), "1");
    AddLine(QStringLiteral("A"), QStringLiteral("tres"), "1");
    for (const bool force : {true, false}) {
        SCOPED_TRACE(force);
        // Both rounds use the same data set, which the first has already stepped through to its
        // end. The second still expects all three articles, so Prepare has to begin again at the
        // first record.
        auto host = Load(design(force));
        TkxPreparedPages pages;
        // Three records give three pages and not four: the first record does not leave behind a
        // page with nothing but its header.
        ASSERT_EQ(Prepare(*host, pages), force ? 3 : 1);
        const QString pdf = dir.filePath(QStringLiteral("hojas.pdf"));
        ExportPagesToPDF(pdf, &pages);
        const QStringList text = PdfPages(pdf, force ? 3 : 1);
        if (force) {
            const char* const articulos[] = {"uno", "dos", "tres"};
            for (int page = 0; page < 3; ++page) {
                QStringList lines;
                for (const QString& l : text[page].split(u'\n'))
                    if (!l.simplified().isEmpty()) lines << l.simplified();
                // The whole text of the page is compared, so a second record or a missing header
                // would fail as well.
                EXPECT_EQ(lines, (QStringList{QStringLiteral("CABECERA"), QString::fromLatin1(articulos[page])})) << page;
            }
        } else {
            EXPECT_EQ(text[0].simplified(), QStringLiteral("CABECERA uno dos tres"));
        }
    }
}

// With a need-data handler the engine steps nothing itself: the detail
// prints once per record the handler gives, groups compare each record
// with the one before (a footer prints when the next record, already
// current, changes its group, and at the end), and the page-start handler
// runs once per page before the page header.
TEST_F(QRPrinterTest, ANeedDataHandlerSuppliesTheRecords)
{
    AddLine(QStringLiteral("FamA"), QStringLiteral("a1"), "1.5");
    AddLine(QStringLiteral("FamA"), QStringLiteral("a2"), "2");
    AddLine(QStringLiteral("FamB"), QStringLiteral("b1"), "10");
    AddLine(QStringLiteral("FamB"), QStringLiteral("b2"), "1");
    auto host = Load(kGroups);
    // Built here and not through Prepare, since the handlers have to be set on the printer before
    // it runs.
    TkxQRPrinter printer(*host->GetReport());
    printer.DataSet = Lineas();
    // Each record twice: a1, a1, a2, a2, b1, ...
    int calls = 0, pass = 0, starts = 0;
    // Call 1 goes to a1. Call 2 makes pass 1, odd, and stays there; call 3 makes pass 2 and moves
    // to a2. Calls 5 and 7 reach b1 and b2 in the same way, and call 9 moves past the end and
    // returns false, which ends the report.
    printer.OnNeedData = [&] {
        ++calls;
        if (calls == 1) Lineas()->First();
        else if (++pass % 2 == 0) Lineas()->Next();
        return !Lineas()->Eof();
    };
    printer.OnStartPage = [&] { ++starts; };
    TkxPreparedPages pages;
    ASSERT_EQ(printer.Prepare(pages), 1);
    // Four records given twice, and the last call that finds no more.
    EXPECT_EQ(calls, 9);
    EXPECT_EQ(starts, 1);
    const QString pdf = dir.filePath(QStringLiteral("necesita.pdf"));
    ExportPagesToPDF(pdf, &pages);
    QStringList lines;
    for (const QString& l : PdfPages(pdf, 1).value(0).split(u'\n'))
        if (!l.simplified().isEmpty()) lines << l.simplified();
    // A group's sum counts a record as often as it printed: 2 * 1.5 + 2 * 2 = 7,00 and 2 * 10 + 2
    // * 1 = 22,00. The first footer shows b1, because the handler has already moved on when the
    // group closes; the last shows b2, as no record follows it.
    EXPECT_EQ(lines, QStringList({QStringLiteral("FamA"), QStringLiteral("a1"), QStringLiteral("a1"), QStringLiteral("a2"),
                                  QStringLiteral("a2"), QStringLiteral("7,00 b1"), QStringLiteral("FamB"),
                                  QStringLiteral("b1"), QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b2"),
                                  QStringLiteral("22,00 b2")}));
}

// A child band after the detail with the given controls.
QString ChildDesign(const QString& controls, bool printIfEmpty)
{
    // The controls go in just before the child band's end, so they have to be whole lines closed
    // by CR LF. PrintIfEmpty is written when it is true; otherwise the design leaves it out and
    // the default applies.
    return Lines({"object Hijo_Form: TkxDesignReport", "  object Report: TkxQuickReport", "    object Detalle: TkxQRBand",
                  "      BandType = rbDetail", "    end", "    object Hijo: TkxQRChildBand",
                  "      ParentBand = Detalle"}) +
           (printIfEmpty ? QStringLiteral("      PrintIfEmpty = True\r\n") : QString()) + controls +
           Lines({"    end", "  end", "  object dcLineas: TkxDesignDataSet", "  end", "end"});
}

TEST_F(QRPrinterTest, AChildBandPrintsOnlyWhenItsLastDataTextHasSomethingToShow)
{
    const char* first = "      object t1: TkxQRDBText\r\n        DataSet = dcLineas\r\n        DataField = 'Familia'\r\n"
                        "        DataSetName = 'dcLineas'\r\n      end\r\n";
    const char* second = "      object t2: TkxQRDBText\r\n        DataSet = dcLineas\r\n        DataField = 'Articulo'\r\n"
                         "        DataSetName = 'dcLineas'\r\n      end\r\n";
    const char* label = "      object l1: TkxQRLabel\r\n        Caption = 'Fijo'\r\n      end\r\n";
    // The order counts: t2 is the last data text, so it decides for the band, and what t1 holds
    // makes no difference.
    const QString both = QString::fromUtf8(first) + QString::fromUtf8(second);
    // Each case gives the controls of the child band, the two fields of the record and the
    // expected answer. A label does not count as something to show, so a band with nothing but a
    // label stays out even when both fields are filled.
    const struct {
        const char* name;
        QString controls;
        bool printIfEmpty;
        const char* familia;
        const char* articulo;
        bool prints;
    } cases[] = {
        {"only data text empty", QString::fromUtf8(first), false, "", "x", false},
        {"only data text set", QString::fromUtf8(first), false, "F", "", true},
        {"second set, first empty", both, false, "", "x", true},
        {"first set, second empty", both, false, "F", "", false},
        {"no data text", QString::fromUtf8(label), false, "F", "x", false},
        {"print if empty", QString::fromUtf8(first), true, "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lineas()->Close();
        Lineas()->Open();
        AddLine(QString::fromUtf8(c.familia), QString::fromUtf8(c.articulo), "1");
        auto host = Load(ChildDesign(c.controls, c.printIfEmpty));
        TkxQRPrinter printer(*host->GetReport());
        printer.DataSet = Lineas();
        auto* child = host->findChild<TkxQRChildBand*>(QStringLiteral("Hijo"));
        ASSERT_NE(child, nullptr);
        // Asks for the decision alone, without preparing pages. It is taken on the current record,
        // which is the line just added for the case.
        EXPECT_EQ(printer.ChildBandPrints(*child), c.prints);
    }
}

TEST_F(QRPrinterTest, ADataBarcodeTakesItsTextFromItsFieldOrExpression)
{
    AddLine(QStringLiteral("F"), QStringLiteral("ART-7"), "12.5");
    // AddLine sets no date, so the record it left current is edited. With a date in place, the
    // empty text expected of the date field comes from its type and not from a missing value.
    Lineas()->Edit();
    Lineas()->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    Lineas()->Post();
    auto host = std::make_unique<TkxDesignReport>();
    host->NewReport();
    // The band and the barcode are locals with parents, so they are declared after the host: they
    // are then destroyed before it, and it does not try to delete them.
    TkxQRBand band(host->GetReport());
    TkxQRDBBarcode bar(&band);
    TkxQRPrinter printer(*host->GetReport());
    printer.DataSet = Lineas();
    // An expression that is not blank wins over the field, even when it fails: "1 / 0" gives an
    // empty text and does not fall back to ART-7. One of spaces counts as none. An amount comes
    // plain, "12.5" with a point, and not as the 12,50 a report prints.
    const struct {
        const char* name;
        TDataSet* dataSet;
        const char* field;
        const char* expression;
        const char* text;
    } cases[] = {
        {"string field", Lineas(), "Articulo", "", "ART-7"},
        {"amount field", Lineas(), "Importe", "", "12.5"},
        {"date field", Lineas(), "Fecha", "", ""},
        {"missing field", Lineas(), "NoExiste", "", ""},
        {"no data set, blank expression", nullptr, "Articulo", "  ", ""},
        {"expression wins", Lineas(), "Articulo", "'X-1'", "X-1"},
        {"expression of a field", Lineas(), "", "Articulo + '/' + 'B'", "ART-7/B"},
        {"an error prints nothing", Lineas(), "Articulo", "1 / 0", ""},
        {"unknown field: nothing", Lineas(), "Articulo", "NoExiste", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same barcode serves all the cases, so the three properties are set anew each time,
        // empty ones included.
        bar.SetDataSet(c.dataSet);
        bar.SetDataField(QString::fromUtf8(c.field));
        bar.SetExpression(QString::fromUtf8(c.expression));
        EXPECT_EQ(printer.ControlText(bar), QString::fromUtf8(c.text));
    }
}

TEST_F(QRPrinterTest, AnOldBarcodeDesignTakesTheDataSetOfItsDataSourceAndNoLongerWritesIt)
{
    const QString design = Lines({
        "object Viejo_Form: TkxDesignReport",
        "  object Report: TkxQuickReport",
        "    object Detalle: TkxQRBand",
        "      BandType = rbDetail",
        "      object bcViejo: TkxQRDBBarcode",
        "        DataSource = dsLineas",
        "        DataField = 'Articulo'",
        "      end",
        "    end",
        "  end",
        "end",
    });
    // The data source is a component of the form the design is read into.
    TkxDesignReport host;
    // Owned by the host. It has to exist and carry its name before the design is read, because the
    // design refers to it by that name.
    auto* source = new TDataSource(&host);
    // In capitals, while the design writes dsLineas: the name is matched without regard to case.
    source->setObjectName(QStringLiteral("DSLINEAS"));
    source->SetDataSet(Lineas());
    ASSERT_NO_THROW(TextToComponent(design, &host));
    auto* bar = host.findChild<TkxQRDBBarcode*>(QStringLiteral("bcViejo"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->DataSet(), Lineas());
    // Reading turns the old property into a data set, so writing the component out again no longer
    // mentions the data source.
    EXPECT_FALSE(ComponentToText(&host).contains(QStringLiteral("DataSource =")));
    // A name that is no data source leaves the barcode without a data set.
    TkxDesignReport other;
    (new QObject(&other))->setObjectName(QStringLiteral("dsLineas"));
    // Here dsLineas is a plain QObject. The name is found but has the wrong type, and the design
    // still has to load without an exception.
    ASSERT_NO_THROW(TextToComponent(design, &other));
    EXPECT_EQ(other.findChild<TkxQRDBBarcode*>(QStringLiteral("bcViejo"))->DataSet(), nullptr);
}

TEST(QRBarcodeTest, AnEan13TakesOnlyTwelveOrThirteenDigits)
{
    QImage image(400, 200, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter p(&image);
    const QRectF box(0, 0, 400, 200);
    // Twelve digits leave out the check digit. For these the weighted sum is 17 + 3 * 22 = 83, so
    // the thirteenth is 7, the one that ends the full code in kDocument.
    EXPECT_TRUE(PaintBarcode(p, box, TkxQRDBBarcode::bcEAN13, QStringLiteral("590123412345")));
    EXPECT_FALSE(PaintBarcode(p, box, TkxQRDBBarcode::bcEAN13, QStringLiteral("59012341234")));
    // Twelve characters, so the length is right and it is the letters that are refused.
    EXPECT_FALSE(PaintBarcode(p, box, TkxQRDBBarcode::bcEAN13, QStringLiteral("ABCDEFGHIJKL")));
    // Code 128 sets no length, but an empty text is refused.
    EXPECT_FALSE(PaintBarcode(p, box, TkxQRDBBarcode::bcCode128, QString()));
    EXPECT_TRUE(PaintBarcode(p, box, TkxQRDBBarcode::bcCode128, QStringLiteral("ABC")));
    // GS1-128 takes an SSCC: "00" and 18 digits.
    EXPECT_TRUE(PaintBarcode(p, box, TkxQRDBBarcode::bcGS1128, QStringLiteral("00112345670000000425")));
    // In order: 18 digits without the application identifier, 19 digits, 21 digits, the identifier
    // in brackets as it is printed for reading, and 20 characters of which the last is a letter.
    // The text has to be exactly 20 digits.
    for (const char* text : {"112345670000000425", "0011234567000000042", "001123456700000004250", "(00)112345670000000425",
                             "0011234567000000042A"})
        EXPECT_FALSE(PaintBarcode(p, box, TkxQRDBBarcode::bcGS1128, QString::fromLatin1(text))) << text;
}

TEST_F(QRPrinterTest, ADataImageWithAutoHeightCollapsesItsBandWhenEmpty)
{
    // The picture field is left empty, which is the case that collapses the band.
    AddLine(QStringLiteral("F"), QStringLiteral("x"), "1");
    auto host = std::make_unique<TkxDesignReport>();
    host->NewReport();
    auto* band = new TkxQRBand(host->GetReport());
    band->SetBandType(TkxQRCustomBand::rbDetail);
    // The height the band keeps when the image does not adjust it, and so the difference expected
    // between the first two measurements.
    band->resize(band->width(), 60);
    auto* image = new TkxQRDBImage(band);
    image->SetDataSet(Lineas());
    image->SetDataField(QStringLiteral("Foto"));
    image->SetAutoHeight(true);
    // The summary follows the single detail band directly, so its label moves up or down by just
    // as much as the detail band shrinks or grows.
    auto* after = new TkxQRBand(host->GetReport());
    after->SetBandType(TkxQRCustomBand::rbSummary);
    auto* mark = new TkxQRLabel(after);
    mark->SetCaption(QStringLiteral("MARCA"));

    // The mark's place on the page says how high the detail band printed.
    const auto markTop = [&] {
        TkxQRPrinter printer(*host->GetReport());
        printer.DataSet = Lineas();
        TkxPreparedPages pages;
        printer.Prepare(pages);
        // Large enough for an A4 page at 96 dpi, about 794 by 1123 pixels.
        QImage page(800, 1200, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        // Prepared pages are counted from 1.
        p.drawPicture(0, 0, *pages.Page(1));
        // Scans from the top and returns the first row with a dark pixel, or -1 on a blank page.
        // It finds the label as long as nothing above it is dark.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) return y;
        return -1;
    };
    const int collapsed = markTop();
    image->SetAutoHeight(false);
    const int full = markTop();
    // Empty with AutoHeight the band takes no height, without it the full 60. One pixel is allowed
    // for rounding.
    EXPECT_NEAR(full - collapsed, 60, 1);
    // A picture of 25 rows: the band takes the picture's height.
    QImage pic(10, 25, QImage::Format_RGB32);
    // White, so that the scan passes over the picture and still stops at the label below it.
    pic.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    pic.save(&buffer, "PNG");
    Lineas()->Edit();
    Lineas()->FieldByName(QStringLiteral("Foto"))->SetValue(Variant(bytes));
    Lineas()->Post();
    // Switched on again, since the measurement of the full height turned it off.
    image->SetAutoHeight(true);
    // The band now reaches from its top to the bottom of the picture: the image's offset in the
    // band plus 25 rows, less than the 60 of the design.
    EXPECT_NEAR(markTop() - collapsed, 25 + image->y(), 1);
}

} // namespace
