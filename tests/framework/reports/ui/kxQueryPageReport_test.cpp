// The query page report without a database: records printed from the list
// of records to print, one pass per copy (the printed copy counters read
// back with pdftotext), records skipped by the report, blank label
// positions before the first label, the PDF file name kept inside its
// folder, a missing design, a cancelled PDF dialog, the view store and the
// label report's options.
#include "framework/reports/ui/kxQueryPageReport.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/kxDesignDataSet.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString Lines(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* l : lines) text += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return text;
}

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The lines of a PDF's text, blanks collapsed, empty lines dropped.
QStringList PdfLines(const QString& pdf)
{
    QStringList lines;
    for (const QString& l : RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                .split(u'\n'))
        if (!l.simplified().isEmpty()) lines << l.simplified();
    return lines;
}

// The top (in points) of the first word of a PDF that equals word, by
// pdftotext -bbox; -1 when it is not there.
double WordTop(const QString& pdf, const QString& word)
{
    const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(3) == word) return m.captured(2).toDouble();
    }
    return -1;
}

// A label: the name and its copy counters, "Ana copia 1 de 2"; the band is
// 30 pixels high.
const QString kLabels = Lines({
    "object Etiquetas_Form: TkxDesignReport",
    "  object Report: TkxQuickReport",
    "    object Detalle: TkxQRBand",
    "      Height = 30",
    "      BandType = rbDetail",
    "      object qrNombre: TkxQRDBText",
    "        Left = 8",
    "        Top = 4",
    "        Width = 150",
    "        DataSet = dcEtiquetas",
    "        DataField = 'Nombre'",
    "        DataSetName = 'dcEtiquetas'",
    "      end",
    "      object lbCopia: TkxQRLabel",
    "        Left = 200",
    "        Top = 4",
    "        Caption = 'copia'",
    "      end",
    "      object qrCopia: TkxQRDBText",
    "        Left = 260",
    "        Top = 4",
    "        Width = 30",
    "        DataSet = VarsDataSet",
    "        DataField = 'CurrentCopy'",
    "        DataSetName = 'VarsDataSet'",
    "      end",
    "      object lbDe: TkxQRLabel",
    "        Left = 300",
    "        Top = 4",
    "        Caption = 'de'",
    "      end",
    "      object qrTotal: TkxQRDBText",
    "        Left = 340",
    "        Top = 4",
    "        Width = 30",
    "        DataSet = VarsDataSet",
    "        DataField = 'TotalCopies'",
    "        DataSetName = 'VarsDataSet'",
    "      end",
    "    end",
    "  end",
    "  object dcEtiquetas: TkxDesignDataSet",
    "  end",
    "  object VarsDataSet: TkxDesignDataSet",
    "  end",
    "end",
});

// A design with no detail band: the start position cannot be set.
const QString kNoDetail = Lines({
    "object Titulo_Form: TkxDesignReport",
    "  object Report: TkxQuickReport",
    "    object Titulo: TkxQRBand",
    "      Height = 30",
    "      object lbTitulo: TkxQRLabel",
    "        Left = 8",
    "        Top = 4",
    "        Caption = 'Solo titulo'",
    "      end",
    "    end",
    "  end",
    "end",
});

class TdmEtiquetas : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override { AddStringField(QStringLiteral("Nombre"), 30); }
};

// A label report over a memory list of names: AcceptRecord finds the name
// of the key, and may raise or lower the copies of a name.
class TqrEtiquetasPrueba : public TkxQueryPageReport {
public:
    explicit TqrEtiquetasPrueba(QObject* owner = nullptr) : TkxQueryPageReport(owner)
    {
        etiquetas = CreateMemoryDataComponent<TdmEtiquetas>(this, QStringLiteral("dcEtiquetas"));
        TDataSet* ds = etiquetas->DataSet();
        ds->setObjectName(QStringLiteral("dcEtiquetas"));
        ds->SetName(QStringLiteral("dcEtiquetas"));
        DataSets.Add(ds);
        ReportName = QStringLiteral("Etiquetas");
        Layout = kLabels;
        AskFileName = false;
        OpenPDF = false;
        EmailMode = 0;
    }
    void Fill(const QStringList& names)
    {
        TDataSet* ds = etiquetas->DataSet();
        ds->Close();
        ds->Open();
        for (const QString& n : names) {
            ds->Append();
            ds->FieldByName(QStringLiteral("Nombre"))->SetAsString(n);
            ds->Post();
        }
    }
    TkxRecordToPrint* AddRecord(const QString& name, int copies)
    {
        TkxRecordToPrint* r = RecordsToPrint.Add();
        r->KeyValues = Variant(name);
        r->SetCopies(copies);
        return r;
    }
    void AcceptRecord(const Variant& key, int copy, int& copies, bool& skip) override
    {
        calls << key.ToString() + u'/' + QString::number(copy);
        if (calls.size() > 100) throw EkxException(QStringLiteral("too many passes"));
        skip = !etiquetas->DataSet()->Locate(QStringLiteral("Nombre"), key);
        if (raise.contains(key.ToString())) copies = raise.value(key.ToString());
        if (lowerName == key.ToString() && copy == lowerAt) copies = lowerTo;
    }
    void DefineQuery(TkxQueryMaker*) override { ++queries; }
    void BeforeDefineQuery() override { ++queries; }
    void BeforeExecute() override { ++beforeExecute; }
    void AfterExecute() override { ++afterExecute; }
    void AfterPrint() override { ++afterPrint; }

    // Runs to a PDF in folder; the PDF's lines.
    QStringList PrintToPdf(const QString& folder, const QString& name)
    {
        Output = TkxPageReportOutput::proPDF;
        PDFFolder = folder;
        DocumentName = name;
        Execute();
        return PdfLines(DocumentName);
    }

    TdmEtiquetas* etiquetas;
    QStringList calls;
    QHash<QString, int> raise;
    QString lowerName;
    int lowerAt = 0, lowerTo = 0;
    int queries = 0, beforeExecute = 0, afterExecute = 0, afterPrint = 0;
};

class QueryPageReportTest : public ::testing::Test {
protected:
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
        ASSERT_TRUE(dir.isValid());
        savedPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            shown << r.message;
            return mrOk;
        });
        savedHooks = QueryPageReportHooks();
        TkxQueryPageReportHooks& hooks = QueryPageReportHooks();
        hooks.Busy = [this](const QString& text) { busy << text; };
        hooks.WarningBox = [this](const QString& text) { warnings << text; };
        hooks.OpenFile = [this](const QString& file) { opened << file; };
        hooks.AskPDFFileName = [this](QString& file) {
            asked << file;
            return acceptDialog;
        };
        report = std::make_unique<TqrEtiquetasPrueba>();
        report->Fill({QStringLiteral("Ana"), QStringLiteral("Luis"), QStringLiteral("Eva")});
        report->UseRecordsToPrint = true;
    }
    void TearDown() override
    {
        report.reset();
        QueryPageReportHooks() = savedHooks;
        SetMessagePresenter(savedPresenter);
    }

    QTemporaryDir dir;
    TkxMessagePresenter savedPresenter;
    TkxQueryPageReportHooks savedHooks;
    std::unique_ptr<TqrEtiquetasPrueba> report;
    QStringList shown, busy, warnings, opened, asked;
    bool acceptDialog = true;
};

TEST(RecordToPrint, CopiesSelectionAndTotal)
{
    TkxRecordToPrintCollection list;
    TkxRecordToPrint* a = list.Add();
    EXPECT_EQ(a->Copies(), 0);
    EXPECT_TRUE(a->Selected());
    a->SetCopies(-3);
    EXPECT_EQ(a->Copies(), 0);
    a->SetCopies(4);
    TkxRecordToPrint* b = list.Add();
    b->SetCopies(7);
    TkxRecordToPrint* c = list.Add();
    c->SetCopies(5);
    c->SetSelected(false);
    EXPECT_EQ(c->Copies(), 0);
    c->SetCopies(2); // copies of an unselected record do not count
    EXPECT_EQ(list.TotalCopies(), 11);
    EXPECT_EQ(list.GetItem(1), b);
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// Each record prints once per copy, its copies in order, and the design
// reads the copy counters from VarsDataSet; an unselected record (no
// copies) is skipped.
TEST_F(QueryPageReportTest, RecordsPrintOncePerCopyWithTheirCounters)
{
    report->AddRecord(QStringLiteral("Ana"), 2);
    report->AddRecord(QStringLiteral("Luis"), 3)->SetSelected(false);
    report->AddRecord(QStringLiteral("Eva"), 1);
    const QStringList lines = report->PrintToPdf(dir.path(), QStringLiteral("etiquetas"));
    EXPECT_EQ(lines, (QStringList{"Ana copia 1 de 2", "Ana copia 2 de 2", "Eva copia 1 de 1"}));
    EXPECT_EQ(report->calls, (QStringList{"Ana/1", "Ana/2", "Luis/1", "Eva/1"}));
    EXPECT_EQ(report->beforeExecute, 1);
    EXPECT_EQ(report->afterPrint, 1);
    EXPECT_EQ(report->afterExecute, 1);
    EXPECT_EQ(report->queries, 0); // the list, not a query
    EXPECT_EQ(busy, (QStringList{"Procesando SQL...", ""}));
}

// AcceptRecord may raise the copies of an unselected record (it prints)
// or lower them below the copy being printed (the rest of that record's
// copies are skipped, the next record follows).
TEST_F(QueryPageReportTest, AcceptRecordRaisesOrLowersTheCopies)
{
    struct Case {
        const char* what;
        std::function<void(TqrEtiquetasPrueba&)> set;
        QStringList expected;
    };
    const Case cases[] = {
        {"raised", [](TqrEtiquetasPrueba& r) { r.raise[QStringLiteral("Luis")] = 2; },
         {"Ana copia 1 de 3", "Ana copia 2 de 3", "Ana copia 3 de 3", "Luis copia 1 de 2", "Luis copia 2 de 2",
          "Eva copia 1 de 1"}},
        {"lowered",
         [](TqrEtiquetasPrueba& r) {
             r.lowerName = QStringLiteral("Ana");
             r.lowerAt = 2;
             r.lowerTo = 1;
         },
         {"Ana copia 1 de 3", "Eva copia 1 de 1"}},
        {"lowered at the last copy",
         [](TqrEtiquetasPrueba& r) {
             r.lowerName = QStringLiteral("Ana");
             r.lowerAt = 3;
             r.lowerTo = 2;
         },
         {"Ana copia 1 de 3", "Ana copia 2 de 3", "Eva copia 1 de 1"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = std::make_unique<TqrEtiquetasPrueba>();
        r->Fill({QStringLiteral("Ana"), QStringLiteral("Luis"), QStringLiteral("Eva")});
        r->UseRecordsToPrint = true;
        r->AddRecord(QStringLiteral("Ana"), 3);
        r->AddRecord(QStringLiteral("Luis"), 0)->SetSelected(false);
        r->AddRecord(QStringLiteral("Eva"), 1);
        c.set(*r);
        EXPECT_EQ(r->PrintToPdf(dir.path(), QStringLiteral("caso%1").arg(++n)), c.expected);
    }
}

// A record that the report no longer finds (AcceptRecord skips it) does
// not print, whatever its copies.
TEST_F(QueryPageReportTest, ARecordThatIsGoneIsSkipped)
{
    report->AddRecord(QStringLiteral("Ana"), 1);
    report->AddRecord(QStringLiteral("Borrada"), 2);
    report->AddRecord(QStringLiteral("Eva"), 1);
    EXPECT_EQ(report->PrintToPdf(dir.path(), QStringLiteral("e")), (QStringList{"Ana copia 1 de 1", "Eva copia 1 de 1"}));
}

// A start position of 3 leaves two label positions blank: the first label
// prints two detail bands (2 x 30 pixels = 45 points) lower than from
// position 1 (or 0).
TEST_F(QueryPageReportTest, StartPositionLeavesBlankLabelPositions)
{
    std::map<int, double> top;
    for (int position : {0, 1, 3, 5}) {
        auto r = std::make_unique<TqrEtiquetasPrueba>();
        r->Fill({QStringLiteral("Ana"), QStringLiteral("Eva")});
        r->UseRecordsToPrint = true;
        r->AddRecord(QStringLiteral("Ana"), 1);
        r->AddRecord(QStringLiteral("Eva"), 1);
        r->StartPosition = position;
        const QStringList lines = r->PrintToPdf(dir.path(), QStringLiteral("posicion%1").arg(position));
        EXPECT_EQ(lines, (QStringList{"Ana copia 1 de 1", "Eva copia 1 de 1"})) << position;
        top[position] = WordTop(r->DocumentName, QStringLiteral("Ana"));
        ASSERT_GT(top[position], 0) << position;
        // The labels that follow come one band lower each.
        EXPECT_NEAR(WordTop(r->DocumentName, QStringLiteral("Eva")) - top[position], 22.5, 0.6) << position;
    }
    EXPECT_NEAR(top[1], top[0], 0.1);
    EXPECT_NEAR(top[3] - top[1], 45.0, 0.6);
    EXPECT_NEAR(top[5] - top[1], 90.0, 0.6);
    EXPECT_TRUE(warnings.isEmpty());
}

// A design without a detail band cannot take a start position: the
// warning is shown and the print goes on.
TEST_F(QueryPageReportTest, AStartPositionThatCannotBeSetWarnsAndPrints)
{
    report->Layout = kNoDetail;
    report->StartPosition = 2;
    report->AddRecord(QStringLiteral("Ana"), 1);
    const QStringList lines = report->PrintToPdf(dir.path(), QStringLiteral("sin_detalle"));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("No ha sido establecer la posici?n de Inicio.")});
    EXPECT_EQ(lines, QStringList{QStringLiteral("Solo titulo")});
}

// Without a design, or with one that does not load, nothing prints and
// the run says why; the end-of-run hooks still run.
TEST_F(QueryPageReportTest, AMissingOrBrokenDesignStopsWithItsMessage)
{
    for (const QString& layout : {QString(), QStringLiteral("   "), QStringLiteral("object X: TkxDesignReport\r\nend\r\n"),
                                  QStringLiteral("esto no es un diseño")}) {
        SCOPED_TRACE(layout.toStdString());
        auto r = std::make_unique<TqrEtiquetasPrueba>();
        r->UseRecordsToPrint = true;
        r->AddRecord(QStringLiteral("Ana"), 1);
        r->Layout = layout;
        r->Output = TkxPageReportOutput::proPDF;
        r->PDFFolder = dir.path();
        r->DocumentName = QStringLiteral("nada");
        try {
            r->Execute();
            ADD_FAILURE() << "no error";
        } catch (const EkxException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("No Existe el Formato para la Impresión de este Documento"));
        }
        EXPECT_EQ(r->afterPrint, 1);
        EXPECT_EQ(r->afterExecute, 1);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nada.pdf"))));
    }
    EXPECT_EQ(busy.count(QString()), 4); // the status cleared after every run
}

// A cancelled PDF dialog ends the run before any query is made.
TEST_F(QueryPageReportTest, ACancelledPdfDialogRunsNoQuery)
{
    report->UseRecordsToPrint = false;
    report->AskFileName = true;
    acceptDialog = false;
    report->Output = TkxPageReportOutput::proPDF;
    report->PDFFolder = dir.path();
    report->DocumentName = QStringLiteral("Albaran 7");
    report->Execute();
    EXPECT_EQ(asked, QStringList{QDir(dir.path()).filePath(QStringLiteral("Albaran 7.pdf"))});
    EXPECT_EQ(report->queries, 0);
    EXPECT_TRUE(report->calls.isEmpty());
    EXPECT_EQ(report->DocumentName, QStringLiteral("Albaran 7"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(report->afterExecute, 1);
    EXPECT_TRUE(opened.isEmpty());
}

// The document name becomes a file directly inside the chosen folder:
// path separators and characters a file name cannot hold are blanked; the
// PDF made is what DocumentName then holds, opened when asked, its title
// the report's name and the application's.
TEST_F(QueryPageReportTest, ThePdfNameStaysInsideItsFolder)
{
    struct Case {
        const char* name;
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"Factura 2026/0042", "pdf", "Factura 2026 0042.pdf"},
        {"../../fuera", "pdf/", "fuera.pdf"},
        {"..\\..\\fuera: <Cliente> \"A|B\"?*", "pdf\\", "fuera   Cliente   A B.pdf"},
        {"/etc/cron.d/x", "pdf", "etc cron.d x.pdf"},
        {"..", "pdf", "Documento.pdf"},
    };
    QDir(dir.path()).mkdir(QStringLiteral("pdf"));
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("pdf"));
    report->OpenPDF = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report->AddRecord(QStringLiteral("Ana"), 1);
        report->Output = TkxPageReportOutput::proPDF;
        report->PDFFolder = dir.path() + u'/' + QString::fromUtf8(c.folder);
        report->DocumentName = QString::fromUtf8(c.name);
        report->Fill({QStringLiteral("Ana")});
        report->Execute();
        const QString expected = QDir(folder).filePath(QString::fromUtf8(c.file));
        EXPECT_EQ(report->DocumentName, expected);
        EXPECT_TRUE(QFile::exists(expected));
        EXPECT_EQ(opened.value(opened.size() - 1), expected);
        report->RecordsToPrint.Clear();
    }
    // Nothing was written outside the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("pdf")});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 5);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {report->DocumentName});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Etiquetas - ")))) << info.toStdString();
}

// The print dialog starts on the report's printer and copies; accepted,
// its choice becomes the report's, cancelled nothing changes. A printer run
// prints the pages on the chosen printer.
TEST_F(QueryPageReportTest, ThePrinterChoiceGoesToThePrint)
{
    QStringList given;
    QueryPageReportHooks().PrintDialog = [&](QString& name, int& copies) {
        given << name << QString::number(copies);
        name = QStringLiteral("Oficina 2");
        copies = 3;
        return acceptDialog;
    };
    report->SetPrinterName(QStringLiteral("Almacen"));
    report->SetCopies(2);
    acceptDialog = false;
    EXPECT_FALSE(report->SelectPrinter());
    EXPECT_EQ(report->PrinterName, QStringLiteral("Almacen"));
    EXPECT_EQ(report->GetCopies(), 2);
    acceptDialog = true;
    EXPECT_TRUE(report->SelectPrinter());
    EXPECT_EQ(given, (QStringList{"Almacen", "2", "Almacen", "2"}));
    EXPECT_EQ(report->PrinterName, QStringLiteral("Oficina 2"));
    EXPECT_EQ(report->GetCopies(), 3);
    EXPECT_EQ(report->PrinterIndex, -1); // not an installed printer

    QStringList printed;
    QueryPageReportHooks().PrintPages = [&](const TkxPreparedPages& pages, const QString& printer) {
        printed << printer << QString::number(pages.PageCount()) << pages.Title.section(QStringLiteral(" - "), 0, 0);
    };
    report->AddRecord(QStringLiteral("Ana"), 1);
    report->Output = TkxPageReportOutput::proPrinter;
    report->Execute();
    EXPECT_EQ(printed, (QStringList{"Oficina 2", "1", "Etiquetas"}));
    EXPECT_FALSE(report->HasDataImages());
}

// A report's own working variable (DefineVariables) prints from
// VarsDataSet, and PageNumber counts the pages of the record being printed.
TEST_F(QueryPageReportTest, WorkingVariablesAndPageNumberPrint)
{
    class TqrLote : public TqrEtiquetasPrueba {
    public:
        void DefineVariables(TkxMemoryDataComponent* vars) override { vars->AddStringField(QStringLiteral("Lote"), 20); }
        void AcceptRecord(const Variant& key, int copy, int& copies, bool& skip) override
        {
            TqrEtiquetasPrueba::AcceptRecord(key, copy, copies, skip);
            VarsDataSet()->FieldByName(QStringLiteral("Lote"))->SetAsString(QStringLiteral("L-7"));
        }
    };
    TqrLote r;
    r.Layout = Lines({"object Lote_Form: TkxDesignReport", "  object Report: TkxQuickReport",
                      "    object Cabecera: TkxQRBand", "      Height = 30", "      BandType = rbPageHeader",
                      "      object lbHoja: TkxQRLabel", "        Left = 8", "        Caption = 'Hoja'", "      end",
                      "      object qrHoja: TkxQRDBText", "        Left = 80", "        Width = 40",
                      "        DataSet = VarsDataSet", "        DataField = 'PageNumber'",
                      "        DataSetName = 'VarsDataSet'", "      end", "    end", "    object Detalle: TkxQRBand",
                      "      Height = 30", "      BandType = rbDetail", "      object qrLote: TkxQRDBText",
                      "        Left = 8", "        Width = 100", "        DataSet = VarsDataSet",
                      "        DataField = 'Lote'", "        DataSetName = 'VarsDataSet'", "      end", "    end",
                      "    object Lineas: TkxQRSubDetail", "      Height = 30", "      DataSet = dcEtiquetas",
                      "      DataSetName = 'dcEtiquetas'", "      object qrNombre: TkxQRDBText", "        Left = 8",
                      "        Width = 150", "        DataSet = dcEtiquetas", "        DataField = 'Nombre'",
                      "        DataSetName = 'dcEtiquetas'", "      end", "    end", "  end",
                      "  object dcEtiquetas: TkxDesignDataSet", "  end", "  object VarsDataSet: TkxDesignDataSet",
                      "  end", "end"});
    QStringList names{QStringLiteral("Ana")};
    for (int i = 1; i <= 40; ++i) names << QStringLiteral("Linea %1").arg(i);
    r.Fill(names);
    r.UseRecordsToPrint = true;
    r.AddRecord(QStringLiteral("Ana"), 1);
    r.PrintToPdf(dir.path(), QStringLiteral("lote"));
    QStringList pages;
    for (const char* n : {"1", "2"})
        pages << RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::fromLatin1(n),
                                                       QStringLiteral("-l"), QString::fromLatin1(n), r.DocumentName,
                                                       QStringLiteral("-")})
                     .simplified();
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("Hoja 1 L-7 Ana Linea 1 "))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].startsWith(QStringLiteral("Hoja 2 "))) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].endsWith(QStringLiteral("Linea 40"))) << pages[1].toStdString();
}

// Whether the loaded design holds a data-bound image (nothing loaded: no).
TEST_F(QueryPageReportTest, KnowsWhetherTheDesignHoldsADataImage)
{
    report->Layout = Lines({"object Foto_Form: TkxDesignReport", "  object Report: TkxQuickReport",
                            "    object Detalle: TkxQRBand", "      Height = 30", "      BandType = rbDetail",
                            "      object qrFoto: TkxQRDBImage", "        Left = 8", "        Width = 40",
                            "        Height = 20", "        DataSet = dcEtiquetas", "        DataField = 'Nombre'",
                            "        DataSetName = 'dcEtiquetas'", "      end", "    end", "  end",
                            "  object dcEtiquetas: TkxDesignDataSet", "  end", "end"});
    EXPECT_FALSE(report->HasDataImages());
    report->AddRecord(QStringLiteral("Ana"), 1);
    report->PrintToPdf(dir.path(), QStringLiteral("foto"));
    EXPECT_TRUE(report->HasDataImages());
}

// A PDF that could not be written is an error, not a success: nothing is
// opened or e-mailed.
TEST_F(QueryPageReportTest, APdfThatCannotBeWrittenIsAnError)
{
    report->AddRecord(QStringLiteral("Ana"), 1);
    report->OpenPDF = true;
    try {
        report->PrintToPdf(dir.filePath(QStringLiteral("no/existe")), QStringLiteral("x"));
        ADD_FAILURE() << "no error";
    } catch (const EkxException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se ha podido crear el archivo PDF: "))) << e.Message().toStdString();
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(report->afterPrint, 1);
    EXPECT_EQ(report->afterExecute, 1);
}

// The view store keeps the order, the filters and the design of a report.
TEST(QueryPageReportStore, KeepsOrderFiltersAndLayout)
{
    TkxQueryPageReport a;
    a.GetOrder().Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"), true);
    a.GetOrder().Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    a.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Provincia"))->Expression = QStringLiteral("'Soria' o \"x\"");
    a.Layout = kLabels;
    TkxQueryPageReportStore store;
    store.Bind(&a, false);
    const QString text = store.DesignText();
    EXPECT_TRUE(text.contains(QStringLiteral("Sort"))) << text.toStdString();

    TkxQueryPageReport b;
    b.GetOrder().Add(QStringLiteral("Otra"), QStringLiteral("Vieja"));
    b.Filters.Add(QStringLiteral("Otra"), QStringLiteral("Vieja"))->Expression = QStringLiteral("1");
    b.Layout = QStringLiteral("vieja");
    TkxQueryPageReportStore reader;
    reader.Bind(&b, true);
    EXPECT_EQ(b.GetOrder().Count(), 0);
    EXPECT_TRUE(b.Layout.isEmpty());
    reader.ReadDesign(text);
    ASSERT_EQ(b.GetOrder().Count(), 2);
    EXPECT_EQ(b.GetOrder().Items(0)->FieldName, QStringLiteral("Nombre"));
    EXPECT_TRUE(b.GetOrder().Items(0)->Descendent);
    EXPECT_EQ(b.GetOrder().Items(1)->FieldName, QStringLiteral("Codigo"));
    EXPECT_FALSE(b.GetOrder().Items(1)->Descendent);
    ASSERT_EQ(b.Filters.Count(), 1);
    EXPECT_EQ(b.Filters.Items(0)->TableName, QStringLiteral("Clientes"));
    EXPECT_EQ(b.Filters.Items(0)->Expression, QStringLiteral("'Soria' o \"x\""));
    EXPECT_EQ(b.Layout, kLabels);
}

// The label report asks for the printer and the first position, and reads
// them before it runs.
TEST(QueryLabelPageReport, ReadsPrinterAndStartPositionOptions)
{
    class TqrLabels : public TkxQueryLabelPageReport {
    public:
        using TkxQueryLabelPageReport::TkxQueryLabelPageReport;
        void RunBeforeExecute() { BeforeExecute(); }
    } r;
    TkxInputField* printer = r.Options.FindByName(QStringLiteral("Printer"));
    TkxInputField* start = r.Options.FindByName(QStringLiteral("StartPosition"));
    ASSERT_TRUE(printer && start);
    EXPECT_EQ(printer->Caption, QStringLiteral("Impresora"));
    EXPECT_EQ(printer->Kind, ifList);
    EXPECT_EQ(printer->GetItems(), QPrinterInfo::availablePrinterNames());
    EXPECT_EQ(start->Caption, QStringLiteral("Iniciar en Posición"));
    EXPECT_EQ(start->Kind, ifInteger);
    r.RunBeforeExecute();
    EXPECT_EQ(r.PrinterIndex, -1);
    EXPECT_EQ(r.StartPosition, 0);
    printer->SetValue(Variant(2));
    start->SetValue(Variant(4));
    r.RunBeforeExecute();
    EXPECT_EQ(r.PrinterIndex, 2);
    EXPECT_EQ(r.StartPosition, 4);
}

} // namespace
