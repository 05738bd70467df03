// The query page report on both backends: an invoice printed to PDF from
// its design stored in _Modules (company and customer in the header, the
// lines in a sub-detail band, the total, the amount in words and two
// barcodes, read back with pdftotext and zbarimg); the designer moves a
// field and the next print shows it moved; copies of the query's records in
// order; translated texts; the records collected from the query; the
// e-mail of the PDF; the page preview of a screen run.
#include "framework/reports/ui/kxQueryPageReport.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxDesignDataSet.h"
#include "framework/reports/kxReportEnvironment.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "framework/reports/ui/kxQuickReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"
#include "framework/windows/kxDesignLite.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

// The program's application object is made by kxPDFOptions_db_test.cpp.

namespace {

// Every line, the last one included, ends in CR LF. TheDesignerMovesAFieldAndTheNextPrintShowsIt
// and StoreAndLoadDesign compare a report's Layout with the result as exact text, so the ending
// matters. The bytes are read as UTF-8.
QString Lines(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* l : lines) text += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return text;
}

// Runs a command line tool to its end, waiting at most 60,000 ms, and returns what it wrote to
// standard output. Neither the exit code nor standard error is looked at: a tool that cannot be
// started gives an empty string, which then shows up in the caller's checks on the text.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// With -layout pdftotext keeps words that stand at the same height on one output line, so a label
// and the value to its right can be matched together; the final "-" sends the text to standard
// output instead of a file.
QString PdfText(const QString& pdf)
{
    return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Turns the PDF into lines that can be compared exactly: simplified() trims each one and makes
// every run of blanks a single space, and empty lines are dropped. The gaps between the fields of
// kCopias thus vanish and a row reads "FV-2026/0042 copia 1 de 2".
QStringList PdfLines(const QString& pdf)
{
    QStringList lines;
    for (const QString& l : PdfText(pdf).split(u'\n'))
        if (!l.simplified().isEmpty()) lines << l.simplified();
    return lines;
}

// The left edge (points) of the first word of the PDF equal to word; -1
// when absent.
double WordLeft(const QString& pdf, const QString& word)
{
    // The -bbox option writes one word element for each word, with its box in points, in place of
    // plain text.
    const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Capture 1 is the left edge and capture 2 the word itself. The word is compared as it stands
    // in the markup, so the one looked for should hold no character that is escaped there, such as
    // an ampersand.
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(2) == word) return m.captured(1).toDouble();
    }
    return -1;
}

// The declaration is a function-local static because TdcPruebaFacturas::GetParams hands out its
// address; it must outlive the data components that use it. The Exec calls insert values without
// naming columns, so a change in the column order here must be followed in SetUp.
const TkxTableDecl& FacturasTable()
{
    using T = TFieldType;
    static const TkxTableDecl t = KxTestTable(
        QStringLiteral("PruebaFacturas"),
        {NotNull(SchemaColumn("Numero", T::String, 20)), SchemaColumn("Cliente", T::String, 60),
         SchemaColumn("NIF", T::String, 15), SchemaColumn("Ean", T::String, 13), SchemaColumn("Total", T::BCD)},
        {QStringLiteral("Numero")});
    return t;
}

// The key is the invoice number plus the line number, so each invoice numbers its own lines from
// 1. The report's line query filters by the first and sorts by the second.
const TkxTableDecl& FacturasLinTable()
{
    using T = TFieldType;
    static const TkxTableDecl t = KxTestTable(
        QStringLiteral("PruebaFacturasLin"),
        {NotNull(SchemaColumn("Numero", T::String, 20)), NotNull(SchemaColumn("Linea", T::Integer)),
         SchemaColumn("Articulo", T::String, 60), SchemaColumn("Importe", T::BCD)},
        {QStringLiteral("Numero"), QStringLiteral("Linea")});
    return t;
}

// The translation tables as the program declares them.
QList<TkxTableDecl> TextTables()
{
    using T = TFieldType;
    // A base text is held once in Textos under its Id; TextosIdiomas holds at most one translation
    // for each pair of MasterId and Idioma, MasterId being the Id of the base text, as the rows of
    // DesignTextsPrintInTheChosenLanguage show.
    return {KxTestTable(QStringLiteral("Textos"), {NotNull(SchemaColumn("Id", T::Integer)), SchemaColumn("TextoBase", T::String, 500)},
                        {QStringLiteral("Id")}),
            KxTestTable(QStringLiteral("TextosIdiomas"),
                        {NotNull(SchemaColumn("MasterId", T::Integer)), NotNull(SchemaColumn("Idioma", T::String, 10)),
                         SchemaColumn("Texto", T::String, 1000)},
                        {QStringLiteral("MasterId"), QStringLiteral("Idioma")})};
}

class TdcPruebaFacturas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        // The component is described by the static table declaration alone; p.Table keeps a
        // pointer to it, so a local declaration here would leave it dangling.
        CustomDefinitions = false;
        p.Table = &FacturasTable();
    }
};

// The invoice: the company (a report constant), the invoice's number,
// customer and tax number in the page header; its lines in a sub-detail
// band; the sum of the lines, the amount in words of the invoice's total,
// an EAN-13 of its product code and a Code 128 of its number in the
// summary.
const QString kFactura = Lines({
    "object Factura_Form: TkxDesignReport",
    "  object Report: TkxQuickReport",
    "    object Cabecera: TkxQRBand",
    "      Height = 110",
    "      BandType = rbPageHeader",
    "      object qrEmpresa: TkxQRExpr",
    "        Left = 8",
    "        Top = 4",
    "        Width = 400",
    "        Expression = 'Empresa_Nombre'",
    "      end",
    "      object lbFactura: TkxQRLabel",
    "        Left = 480",
    "        Top = 4",
    "        Caption = 'FACTURA'",
    "      end",
    "      object qrNumero: TkxQRDBText",
    "        Left = 580",
    "        Top = 4",
    "        Width = 150",
    "        DataField = 'Numero'",
    "      end",
    "      object lbCliente: TkxQRLabel",
    "        Left = 8",
    "        Top = 40",
    "        Caption = 'Cliente:'",
    "      end",
    "      object qrCliente: TkxQRDBText",
    "        Left = 100",
    "        Top = 40",
    "        Width = 300",
    "        DataField = 'Cliente'",
    "      end",
    "      object lbNif: TkxQRLabel",
    "        Left = 8",
    "        Top = 70",
    "        Caption = 'NIF:'",
    "      end",
    "      object qrNif: TkxQRDBText",
    "        Left = 100",
    "        Top = 70",
    "        Width = 200",
    "        DataField = 'NIF'",
    "      end",
    "    end",
    "    object Lineas: TkxQRSubDetail",
    "      Height = 22",
    "      DataSet = dcLineas",
    "      DataSetName = 'dcLineas'",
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
    "      Height = 200",
    "      BandType = rbSummary",
    "      object lbTotal: TkxQRLabel",
    "        Left = 400",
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
    "      object qrLetras: TkxQRExpr",
    "        Left = 8",
    "        Top = 34",
    "        Width = 700",
    "        Expression = 'kxNumberToText(Total)'",
    "      end",
    "      object bcEan: TkxQRDBBarcode",
    "        Left = 8",
    "        Top = 70",
    "        Width = 220",
    "        Height = 120",
    "        Expression = 'Ean'",
    "        BarType = bcEAN13",
    "      end",
    "      object bcNumero: TkxQRDBBarcode",
    "        Left = 300",
    "        Top = 70",
    "        Width = 300",
    "        Height = 120",
    "        Expression = 'Numero'",
    "      end",
    "    end",
    "  end",
    "  object dcLineas: TkxDesignDataSet",
    "  end",
    "end",
});

// One line per copy: the invoice's number and its copy counters.
const QString kCopias = Lines({
    "object Copias_Form: TkxDesignReport",
    "  object Report: TkxQuickReport",
    "    object Detalle: TkxQRBand",
    "      Height = 24",
    "      BandType = rbDetail",
    "      object qrNumero: TkxQRDBText",
    "        Left = 8",
    "        Top = 2",
    "        Width = 150",
    "        DataField = 'Numero'",
    "      end",
    "      object lbCopia: TkxQRLabel",
    "        Left = 200",
    "        Top = 2",
    "        Caption = 'copia'",
    "      end",
    "      object qrCopia: TkxQRDBText",
    "        Left = 260",
    "        Top = 2",
    "        Width = 30",
    "        DataSet = VarsDataSet",
    "        DataField = 'CurrentCopy'",
    "        DataSetName = 'VarsDataSet'",
    "      end",
    "      object lbDe: TkxQRLabel",
    "        Left = 300",
    "        Top = 2",
    "        Caption = 'de'",
    "      end",
    "      object qrTotal: TkxQRDBText",
    "        Left = 340",
    "        Top = 2",
    "        Width = 30",
    "        DataSet = VarsDataSet",
    "        DataField = 'TotalCopies'",
    "        DataSetName = 'VarsDataSet'",
    "      end",
    "    end",
    "  end",
    "  object VarsDataSet: TkxDesignDataSet",
    "  end",
    "end",
});

// Texts to translate: with a colon, a full stop, none, and one without a
// translation (blanks around it).
const QString kTextos = Lines({
    "object Textos_Form: TkxDesignReport",
    "  object Report: TkxQuickReport",
    "    object Titulo: TkxQRBand",
    "      Height = 100",
    "      object lbCliente: TkxQRLabel",
    "        Left = 8",
    "        Top = 4",
    "        Caption = 'Cliente:'",
    "      end",
    "      object lbTotal: TkxQRLabel",
    "        Left = 8",
    "        Top = 30",
    "        Caption = 'Total.'",
    "      end",
    "      object lbFecha: TkxQRLabel",
    "        Left = 8",
    "        Top = 56",
    "        Caption = 'Fecha'",
    "      end",
    "      object lbOtro: TkxQRLabel",
    "        Left = 300",
    "        Top = 4",
    "        Caption = '  Sin traducir  '",
    "      end",
    "    end",
    "  end",
    "end",
});

// The invoice report: the invoices of the query (the number identifies
// one), the header fields as query columns, the lines of the invoice
// opened for its first copy.
class TqrFacturaPrueba : public TkxQueryPageReport {
public:
    // Sets up what the designs of the tests expect to find: the query over PruebaFacturas, the
    // line data set and the name of the report. It gives neither a filter nor a Layout; each test
    // adds those it needs before Execute.
    TqrFacturaPrueba(QObject* owner, TkxConnection* conn) : TkxQueryPageReport(owner)
    {
        facturas = CreateDataComponent<TdcPruebaFacturas>(this, conn);
        GetSources().Add(facturas);
        // The result field is the key of a record: it arrives as key in AcceptRecord and as
        // KeyValues in the collected list.
        GetResultFields().Add(QStringLiteral("PruebaFacturas"), QStringLiteral("Numero"));
        // Sorting by number makes the order of the printed records predictable, which the lists of
        // expected lines rely on. This is also the single order that StoreAndLoadDesign counts
        // after reading a design back.
        GetOrder().Add(QStringLiteral("PruebaFacturas"), QStringLiteral("Numero"));
        lineas = new TkxQuery(this);
        // The name has to agree with the design text, where the sub-detail band and its fields
        // carry DataSetName 'dcLineas' and the total is SUM(dcLineas.Importe). Renaming it here
        // means renaming it in kFactura too.
        lineas->setObjectName(QStringLiteral("dcLineas"));
        lineas->SetName(QStringLiteral("dcLineas"));
        lineas->SetConnection(conn);
        // NUMERO is filled in by AcceptRecord, which opens the query; nothing opens it in the
        // constructor because no invoice is known yet.
        lineas->SetSQL({QStringLiteral("SELECT Linea, Articulo, Importe FROM PruebaFacturasLin"),
                        QStringLiteral("WHERE Numero = :NUMERO ORDER BY Linea")});
        DataSets.Add(lineas);
        ReportName = QStringLiteral("Factura");
        // These three settings let a test run unattended: no question for a file name, no viewer
        // opened on the PDF and no mail. ThePdfIsEmailed changes EmailMode afterwards.
        AskFileName = false;
        OpenPDF = false;
        EmailMode = 0;
    }
    // Adds the columns that kFactura reads besides the number: Cliente and NIF for the header, Ean
    // for the barcode and Total for the amount in words. Numero is not listed because the
    // constructor already made it a result field. A new field in the design needs its column here.
    void DefineQuery(TkxQueryMaker* maker) override
    {
        for (const char* f : {"Cliente", "NIF", "Ean", "Total"})
            maker->Columns.Add(QStringLiteral("PruebaFacturas"), QString::fromLatin1(f));
    }
    // Runs once for each copy about to be printed and decides whether it goes ahead. Each pass is
    // noted as key and copy, for example "FV-2026/0042/1", so a test can check which passes took
    // place as well as what reached the paper.
    void AcceptRecord(const Variant& key, int copy, int& copies, bool& skip) override
    {
        calls << key.ToString() + u'/' + QString::number(copy);
        // Stops a run whose copy loop would not end, so that the test fails instead of hanging.
        // The tests need few passes: the longest run prints three records with three copies each.
        if (calls.size() > 100) throw EkxException(QStringLiteral("too many passes"));
        // The lines are the same for every copy of an invoice, so they are fetched only at copy 1.
        // The query is closed before its parameter changes and then opened again, so that it holds
        // the rows of the new invoice and not of the one before.
        if (copy == 1) {
            lineas->Close();
            lineas->ParamByName(QStringLiteral("NUMERO")).SetValue(key);
            lineas->Open();
        }
        skip = false;
        // Lowers the copies of one chosen record in the middle of the run. With lowerAt 3 and
        // lowerTo 2, the third pass sets copies to 2; copy 3 is now past the limit and is not
        // printed. An empty lowerName matches none of the test's invoices.
        if (lowerName == key.ToString() && copy == lowerAt) copies = lowerTo;
    }
    void AfterCollectRecords() override { ++collected; }
    // Lets a test prepare the design without printing, so that the handlers set on its host can be
    // called directly.
    void RunPrepareDesign() { PrepareDesign(); }

    TdcPruebaFacturas* facturas;
    TkxQuery* lineas;
    QStringList calls;
    QString lowerName;
    int lowerAt = 0, lowerTo = 0, collected = 0;
};

class QueryPageReportDb : public ::testing::Test {
protected:
    // The design texts name their objects by class, so the classes have to be registered before a
    // layout is loaded. Once for the whole suite is enough, as no test removes them.
    static void SetUpTestSuite()
    {
        RegisterDataControlClasses();
        RegisterControlDesignProperties();
        RegisterDesignClasses();
        RegisterDesignDataSetClass();
        RegisterReportDesignClasses();
    }
    // The order counts: session values come before the report constant made from them, tables
    // before their rows, and the main connection and the hooks before the report is built.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The session is shared by the whole process; the copy taken here is put back in TearDown
        // so that the values below do not reach other tests.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentCompanyName = QStringLiteral("Talleres Pérez, S.L.");
        Session().CurrentUserNumber = 5;
        Session().CurrentUserLogin = QStringLiteral("pepe");
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        CreateTables(*conn, {FacturasTable(), FacturasLinTable()});
        CreateTables(*conn, TextTables());
        // Registered as the main connection as a plain pointer, while conn keeps ownership;
        // TearDown has to clear it before conn is released.
        SetMainConnection(conn.get());
        FrameworkReportsUiLibrary().Register();
        // The design prints this constant through the expression 'Empresa_Nombre'. Its literal is
        // built from the company name at this moment, so a later change of the session would not
        // reach the report.
        AddReportConstant(QStringLiteral("Empresa_Nombre"), ReportTextLiteral(Session().CurrentCompanyName));
        // The slash in the number is deliberate test data: it must be printed and encoded as it
        // is, but cannot stay in a file name. The total equals the sum of the three lines below,
        // since the summary prints the sum of the lines in figures and this field in words.
        Exec(QStringLiteral("INSERT INTO PruebaFacturas VALUES (:N, :C, :F, :E, :T)"),
             {QStringLiteral("FV-2026/0042"), QStringLiteral("Ferreteria Lopez"), QStringLiteral("B12345678"),
              QStringLiteral("5901234123457"), *Money::FromSqlText(QStringLiteral("2500000.75"))});
        Exec(QStringLiteral("INSERT INTO PruebaFacturas VALUES (:N, :C, :F, :E, :T)"),
             {QStringLiteral("FV-2026/0043"), QStringLiteral("Suministros Gil"), QStringLiteral("A87654321"),
              QStringLiteral("4006381333931"), *Money::FromSqlText(QStringLiteral("10"))});
        Exec(QStringLiteral("INSERT INTO PruebaFacturas VALUES (:N, :C, :F, :E, :T)"),
             {QStringLiteral("FV-2026/0044"), QStringLiteral("Hierros Sanz"), QStringLiteral("B11111111"),
              QStringLiteral("4006381333931"), *Money::FromSqlText(QStringLiteral("1"))});
        // Text triples of line number, article and amount; the amounts go through
        // Money::FromSqlText so that no binary floating point value comes between the literal and
        // the column. They add up to 2,500,000.75.
        const char* lines[][3] = {{"1", "Torno de banco", "2000000.00"},
                                  {"2", "Fresadora vertical", "500000.50"},
                                  {"3", "Tuerca M8", "0.25"}};
        for (const auto& l : lines)
            Exec(QStringLiteral("INSERT INTO PruebaFacturasLin VALUES (:N, :L, :A, :I)"),
                 {QStringLiteral("FV-2026/0042"), QString::fromLatin1(l[0]).toInt(), QString::fromLatin1(l[1]),
                  *Money::FromSqlText(QString::fromLatin1(l[2]))});
        Exec(QStringLiteral("INSERT INTO PruebaFacturasLin VALUES (:N, :L, :A, :I)"),
             {QStringLiteral("FV-2026/0043"), 1, QStringLiteral("Arandela"), *Money::FromSqlText(QStringLiteral("10"))});

        // The hooks are global, so the whole set is saved before any is replaced. Busy becomes an
        // empty function here; ThePdfIsEmailed replaces two more, and TearDown restores them
        // together.
        savedHooks = QueryPageReportHooks();
        QueryPageReportHooks().Busy = [](const QString&) {};
        // Message boxes are recorded and answered at once instead of waiting for a person. The
        // lambda holds this and reads answer at each call, so a test may change the reply after
        // SetUp, as the designer tests do with mrYes.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return answer;
        });
        report = std::make_unique<TqrFacturaPrueba>(nullptr, conn.get());
    }
    // Takes things down against the order of SetUp. The report goes first because it and its
    // queries work on conn, and conn goes only after the main connection no longer points at it.
    void TearDown() override
    {
        report.reset();
        QueryPageReportHooks() = savedHooks;
        SetMessagePresenter({});
        RemoveReportFunction(QStringLiteral("Empresa_Nombre"));
        // Previews can outlive their report, so those a test left open are looked up among the top
        // level windows and deleted here.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TkxModulePReportPreview*>(w)) delete w;
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    // Values are bound by position, the first to the first parameter in the text, and the names in
    // the statement play no part. They must therefore follow the column order of the table,
    // because the INSERT statements list no columns.
    void Exec(const QString& sql, const VariantList& values)
    {
        TkxDBCommand cmd;
        cmd.SetConnection(conn.get());
        cmd.SetCommandText(sql);
        for (int i = 0; i < values.size(); ++i) cmd.Parameters().Item(i).SetValue(values[i]);
        cmd.Execute();
    }
    // The report's design as the page-report window stores a view: the
    // view store's text in _Modules (type 4), read back into the report.
    void StoreAndLoadDesign(const QString& layout)
    {
        // A second report plays the part of the one being saved, so that the fixture's report can
        // get the layout only through the stored text.
        TqrFacturaPrueba source(nullptr, conn.get());
        source.Layout = layout;
        // The first store is bound with false to write out the source's design; the one bound with
        // true further down reads the stored object into the fixture's report.
        TkxQueryPageReportStore store;
        store.Bind(&source, false);
        TkxDCFormStore forms(conn.get());
        ASSERT_TRUE(forms.WriteDesign(QStringLiteral("TqzFacturaPrueba"), QStringLiteral("Estandard"), store.DesignText(), 4))
            << forms.LastError().toStdString();
        TkxDCFormStore::Design design;
        ASSERT_TRUE(forms.ReadDesign(QStringLiteral("TqzFacturaPrueba"), QStringLiteral("Estandard"), 4, design));
        TkxQueryPageReportStore reader;
        reader.Bind(report.get(), true);
        reader.ReadDesign(design.Object);
        // The layout has to survive the round trip character for character, line ends included.
        ASSERT_EQ(report->Layout, layout);
        // The constructor had already added one order and the stored design carries one as well; a
        // count of 2 would mean that reading appended to the list instead of replacing it.
        ASSERT_EQ(report->GetOrder().Count(), 1);
    }
    // DocumentName works both ways: it goes in as the wanted name and, after Execute, holds the
    // full path of the file written, which is what is returned. The files land in the fixture's
    // temporary directory and disappear with it.
    QString PrintPdf(const QString& name)
    {
        report->Output = TkxPageReportOutput::proPDF;
        report->PDFFolder = dir.path();
        report->DocumentName = name;
        report->Execute();
        return report->DocumentName;
    }
    // Limits the query to one invoice. Each call adds another filter to the list, so it is meant
    // to be called once for each report.
    void OnlyInvoice(const QString& number)
    {
        report->Filters.Add(QStringLiteral("PruebaFacturas"), QStringLiteral("Numero"))->Expression = number;
    }

    // Members are destroyed in reverse order of declaration, so the database must stay above the
    // connection and the connection above the report, for the case where TearDown did not release
    // them already.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxSession saved;
    TkxQueryPageReportHooks savedHooks;
    std::unique_ptr<TqrFacturaPrueba> report;
    QStringList messages;
    int answer = mrOk;
    QTemporaryDir dir;
};

TEST_F(QueryPageReportDb, AnInvoicePrintsToPdfFromItsStoredDesign)
{
    StoreAndLoadDesign(kFactura);
    OnlyInvoice(QStringLiteral("FV-2026/0042"));
    const QString pdf = PrintPdf(QStringLiteral("Factura FV-2026/0042"));
    // The slash of the number becomes a space in the file name, giving "Factura FV-2026 0042.pdf"
    // directly in the folder rather than a file in a subfolder.
    EXPECT_EQ(pdf, QDir(dir.path()).filePath(QStringLiteral("Factura FV-2026 0042.pdf")));
    const QString text = PdfText(pdf);
    // The amounts appear as the mask '#,##0.00' prints them with Spanish separators: 500000.50
    // becomes 500.000,50.
    for (const char* expected : {"Talleres Pérez, S.L.", "FACTURA", "FV-2026/0042", "Cliente:", "Ferreteria Lopez",
                                 "B12345678", "Torno de banco", "2.000.000,00", "Fresadora vertical", "500.000,50",
                                 "Tuerca M8", "0,25"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // 2,000,000.00 + 500,000.50 + 0.25
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total\\s+2\\.500\\.000,75")))) << text.toStdString();
    // The words come from the invoice's Total column, not from the sum of the lines, so this also
    // shows that the column added in DefineQuery reaches the expressions of the design.
    EXPECT_TRUE(text.contains(QStringLiteral("DOS MILLONES QUINIENTOS MIL CON SETENTA Y CINCO"))) << text.toStdString();
    // Positions in the extracted text stand for the order on the page: header before lines, lines
    // in the order of Linea, and the total after the last line.
    EXPECT_LT(text.indexOf(QStringLiteral("Ferreteria")), text.indexOf(QStringLiteral("Torno")));
    EXPECT_LT(text.indexOf(QStringLiteral("Torno")), text.indexOf(QStringLiteral("Fresadora")));
    EXPECT_LT(text.indexOf(QStringLiteral("Tuerca")), text.indexOf(QStringLiteral("2.500.000,75")));
    // One record with one copy must ask for acceptance exactly once; a second pass would open the
    // lines again.
    EXPECT_EQ(report->calls, QStringList{QStringLiteral("FV-2026/0042/1")});

    // pdftoppm is given the name without its last four characters because it adds ".png" itself,
    // and -singlefile keeps it from adding a page number. The file then has exactly the name in
    // png.
    const QString png = KxTestFilePath(QStringLiteral("kxQueryPageReport_factura.png"));
    RunTool(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png.chopped(4)});
    ASSERT_TRUE(QFile::exists(png));
    // zbarimg prints each code found as its type, a colon and its data, so one search checks both
    // the kind of barcode and its content. The design sets no BarType for bcNumero, so the Code
    // 128 result also pins the default type.
    const QString codes = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
    EXPECT_TRUE(codes.contains(QStringLiteral("EAN-13:5901234123457"))) << codes.toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("CODE-128:FV-2026/0042"))) << codes.toStdString();
}

// The designer moves the customer's name 192 pixels (144 points) to the
// right and the design is saved; the next print shows it there.
TEST_F(QueryPageReportDb, TheDesignerMovesAFieldAndTheNextPrintShowsIt)
{
    report->Layout = kFactura;
    OnlyInvoice(QStringLiteral("FV-2026/0042"));
    // The position is measured in a real print and not taken from the design, so the margins of
    // the page cancel out when the two prints are subtracted.
    const double before = WordLeft(PrintPdf(QStringLiteral("antes")), QStringLiteral("Ferreteria"));
    ASSERT_GT(before, 0);

    answer = mrYes; // "¿Desea Guardar los Cambios?"
    bool moved = false;
    // DesignLayout does not return until the designer is closed, so the work on it is queued
    // beforehand and runs from the designer's own event loop. Queued after the call, it would come
    // too late.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* host = qobject_cast<TkxDesignReport*>(w); host && host->Designing()) {
                auto* field = host->findChild<TkxQRDBText*>(QStringLiteral("qrCliente"));
                if (!field) break;
                // MoveSelection acts on whatever is selected, so the field has to be selected
                // first.
                host->Designer()->Select(field);
                host->Designer()->MoveSelection(192, 0);
                moved = true;
                // Closing a changed design raises the question about saving, which the message
                // presenter answers with mrYes; that answer is what brings the new layout back
                // into the report.
                host->Designer()->RequestClose();
            }
    });
    report->DesignLayout();
    ASSERT_TRUE(moved);
    EXPECT_NE(report->Layout, kFactura);
    // The field stood at Left = 100 in kFactura, and 100 + 192 = 292. No other object of that
    // design has this value, so finding it in the text proves the move.
    EXPECT_TRUE(report->Layout.contains(QStringLiteral("Left = 292"))) << report->Layout.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("¿Desea Guardar los Cambios?")));

    const double after = WordLeft(PrintPdf(QStringLiteral("despues")), QStringLiteral("Ferreteria"));
    // At 96 pixels to the inch 192 pixels are 2 inches, which is 144 points; the tolerance of 0.6
    // points leaves room for rounding in the print and in pdftotext.
    EXPECT_NEAR(after - before, 144.0, 0.6);
}

// A design that does not load is shown in the designer's error box, and
// an empty report is offered instead.
TEST_F(QueryPageReportDb, TheDesignerOffersAnEmptyReportForABrokenDesign)
{
    // The text is well formed but its root object holds no TkxQuickReport, so there is nothing to
    // design.
    report->Layout = QStringLiteral("object X: TkxDesignReport\r\nend\r\n");
    answer = mrYes;
    bool hadReport = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* host = qobject_cast<TkxDesignReport*>(w); host && host->Designing()) {
                // The report is checked while the designer is open, before the close request,
                // since the window may be gone once DesignLayout returns.
                hadReport = host->GetReport() != nullptr;
                host->Designer()->RequestClose();
            }
    });
    report->DesignLayout();
    EXPECT_TRUE(hadReport);
    ASSERT_FALSE(messages.isEmpty());
    // The error has to be the first message; the question about saving can only follow it.
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Error cargando form"))) << messages.first().toStdString();
    // The broken text did not contain this class name, so its presence shows that the empty report
    // offered in its place was saved into the layout.
    EXPECT_TRUE(report->Layout.contains(QStringLiteral("TkxQuickReport"))) << report->Layout.toStdString();
}

// Copies of the query's records: each record's copies in order, the
// counters read by the design; a report that lowers a record's copies at
// its last copy goes on with the next record.
TEST_F(QueryPageReportDb, EveryRecordOfTheQueryPrintsItsCopiesInOrder)
{
    // lowerName, lowerAt and lowerTo are passed to the report for AcceptRecord; expected lists the
    // lines of the whole PDF, all records together.
    struct Case {
        const char* what;
        int copies;
        const char* lowerName;
        int lowerAt, lowerTo;
        QStringList expected;
    };
    // In "lowered" the printed copies of 0043 still say "de 3", because the count changes only at
    // the third pass, and 0044 starts again with 3. In the last case the very first pass sets 0
    // copies, so 0042 prints nothing and the run still goes on to 0043.
    const Case cases[] = {
        {"two copies", 2, "", 0, 0,
         {"FV-2026/0042 copia 1 de 2", "FV-2026/0042 copia 2 de 2", "FV-2026/0043 copia 1 de 2",
          "FV-2026/0043 copia 2 de 2", "FV-2026/0044 copia 1 de 2", "FV-2026/0044 copia 2 de 2"}},
        {"lowered", 3, "FV-2026/0043", 3, 2,
         {"FV-2026/0042 copia 1 de 3", "FV-2026/0042 copia 2 de 3", "FV-2026/0042 copia 3 de 3",
          "FV-2026/0043 copia 1 de 3", "FV-2026/0043 copia 2 de 3", "FV-2026/0044 copia 1 de 3",
          "FV-2026/0044 copia 2 de 3", "FV-2026/0044 copia 3 de 3"}},
        {"first lowered to none", 2, "FV-2026/0042", 1, 0,
         {"FV-2026/0043 copia 1 de 2", "FV-2026/0043 copia 2 de 2", "FV-2026/0044 copia 1 de 2",
          "FV-2026/0044 copia 2 de 2"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new report for each case, so that the recorded calls and the copy settings of the case
        // before do not carry over; with them the limit of 100 passes would also count across
        // cases.
        report = std::make_unique<TqrFacturaPrueba>(nullptr, conn.get());
        report->Layout = kCopias;
        report->SetCopies(c.copies);
        report->lowerName = QString::fromLatin1(c.lowerName);
        report->lowerAt = c.lowerAt;
        report->lowerTo = c.lowerTo;
        // The counter gives each case its own file name, copias1 to copias3, so that a PDF left
        // from an earlier case cannot be read by mistake.
        EXPECT_EQ(PdfLines(PrintPdf(QStringLiteral("copias%1").arg(++n))), c.expected);
    }
}

// The records to print come from the query: one per row, its key the
// result field, no copies yet.
TEST_F(QueryPageReportDb, CollectRecordsListsTheRowsOfTheQuery)
{
    // A leftover entry, to show that CollectRecords empties the list before filling it: the count
    // must be 3, not 4.
    report->RecordsToPrint.Add()->KeyValues = Variant(QStringLiteral("vieja"));
    report->CollectRecords();
    ASSERT_EQ(report->RecordsToPrint.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Counts through the three invoices of SetUp: 42 + 0 gives FV-2026/0042 and 42 + 2 gives
        // FV-2026/0044.
        EXPECT_EQ(report->RecordsToPrint.GetItem(i)->KeyValues.ToString(), QStringLiteral("FV-2026/00%1").arg(42 + i));
        EXPECT_EQ(report->RecordsToPrint.GetItem(i)->Copies(), 0);
    }
    EXPECT_EQ(report->collected, 1);
    // Printed from the list (no query; the report's own data sets stand
    // for the record): two copies of the second only.
    report->Layout = kCopias;
    report->UseRecordsToPrint = true;
    // The other two entries keep the 0 copies they were collected with and so must leave no line
    // in the PDF.
    report->RecordsToPrint.GetItem(1)->SetCopies(2);
    // The lines lack the invoice number because no query is open to supply the field Numero; the
    // copy counters do not depend on it.
    EXPECT_EQ(PdfLines(PrintPdf(QStringLiteral("lista"))), (QStringList{"copia 1 de 2", "copia 2 de 2"}));
    // Records with 0 copies are still offered once, at copy 1, which gives AcceptRecord its chance
    // to act on them. The list also shows that CollectRecords itself made no such calls.
    EXPECT_EQ(report->calls, (QStringList{"FV-2026/0042/1", "FV-2026/0043/1", "FV-2026/0043/2", "FV-2026/0044/1"}));
}

// Texts of the design in the chosen language: a final colon or full stop
// stays after the translation; a text without a translation prints as it
// is, trimmed; without a language nothing is translated.
TEST_F(QueryPageReportDb, DesignTextsPrintInTheChosenLanguage)
{
    Exec(QStringLiteral("INSERT INTO Textos VALUES (:I, :T)"), {1, QStringLiteral("Cliente")});
    Exec(QStringLiteral("INSERT INTO Textos VALUES (:I, :T)"), {2, QStringLiteral("Total")});
    Exec(QStringLiteral("INSERT INTO Textos VALUES (:I, :T)"), {3, QStringLiteral("Fecha")});
    Exec(QStringLiteral("INSERT INTO TextosIdiomas VALUES (:M, :L, :T)"), {1, QStringLiteral("EN"), QStringLiteral("Customer")});
    Exec(QStringLiteral("INSERT INTO TextosIdiomas VALUES (:M, :L, :T)"), {2, QStringLiteral("EN"), QStringLiteral("Amount")});
    // Only Total has a CA text, so a run in that language mixes translated and untranslated
    // labels.
    Exec(QStringLiteral("INSERT INTO TextosIdiomas VALUES (:M, :L, :T)"), {2, QStringLiteral("CA"), QStringLiteral("Import")});
    // A translation row with an empty text must count as no translation: the EN print still shows
    // "Fecha" and not a blank.
    Exec(QStringLiteral("INSERT INTO TextosIdiomas VALUES (:M, :L, :T)"), {3, QStringLiteral("EN"), QString()});

    // The language option does not exist until SetTranslateTexts is called, so code that uses it
    // has to make that call first.
    EXPECT_EQ(report->LanguageOption(), nullptr);
    report->SetTranslateTexts(true);
    ASSERT_NE(report->LanguageOption(), nullptr);
    EXPECT_EQ(report->LanguageOption()->Name(), QStringLiteral("Idioma"));
    EXPECT_FALSE(report->LanguageOption()->StoredInView);
    report->Layout = kTextos;
    OnlyInvoice(QStringLiteral("FV-2026/0042"));

    report->LanguageOption()->SetValue(Variant(QStringLiteral("EN")));
    QStringList seen;
    // The callback is given the text as the design holds it, blanks included, which is what the
    // check on seen looks for.
    report->OnTranslateText = [&](int, QString& text) { seen << text; };
    QStringList lines = PdfLines(PrintPdf(QStringLiteral("en")));
    // lbCliente and lbOtro share Top = 4, so they come out as one line. PdfLines collapses blanks,
    // so this comparison cannot show the trimming; the direct call of OnPrintText below does that.
    EXPECT_EQ(lines, (QStringList{"Customer: Sin traducir", "Amount.", "Fecha"}));
    EXPECT_TRUE(seen.contains(QStringLiteral("  Sin traducir  ")));
    // The handler trims what it is given.
    report->RunPrepareDesign();
    QString text = QStringLiteral("  Sin traducir  ");
    report->DesignHost()->OnPrintText(nullptr, text);
    EXPECT_EQ(text, QStringLiteral("Sin traducir"));
    // A semicolon at the end is kept in the same way as a colon. The next check shows that the
    // lookup depends on case: "total" finds no entry for "Total" and comes back unchanged.
    EXPECT_EQ(report->TranslateText(QStringLiteral("Total;")), QStringLiteral("Amount;"));
    EXPECT_EQ(report->TranslateText(QStringLiteral("total")), QStringLiteral("total"));

    report->OnTranslateText = nullptr;
    report->LanguageOption()->SetValue(Variant(QStringLiteral("CA")));
    EXPECT_EQ(PdfLines(PrintPdf(QStringLiteral("ca"))), (QStringList{"Cliente: Sin traducir", "Import.", "Fecha"}));
    // An empty language switches translation off again for a report that has already printed in
    // two languages, so no earlier translation may stick.
    report->LanguageOption()->SetValue(Variant(QString()));
    EXPECT_EQ(PdfLines(PrintPdf(QStringLiteral("ninguno"))), (QStringList{"Cliente: Sin traducir", "Total.", "Fecha"}));
}

// The PDF made is e-mailed: mode 2 sends it at once (an empty address
// goes as it is), mode 1 opens "Enviar PDF" on the file, with the owner's
// class as document kind, the address and the language.
TEST_F(QueryPageReportDb, ThePdfIsEmailed)
{
    // The owner's only task is to have a recognisable class: the dialog must receive "QTimer" as
    // its document kind.
    QTimer owner;
    report = std::make_unique<TqrFacturaPrueba>(&owner, conn.get());
    report->Layout = kCopias;
    QStringList sent;
    // Both replacement hooks keep references to lists local to this test and only record what they
    // are given, so no mail leaves and no dialog opens.
    QueryPageReportHooks().SendEmail = [&](const QString& file, const QString& address, int program) {
        sent << file << address << QString::number(program);
    };
    QStringList dialog;
    QueryPageReportHooks().RunEmailDialog = [&](TkxPDFOptionsEmailReport& d) {
        dialog << d.DocumentKind << d.FileName << d.RowString(QStringLiteral("DireccionEmail")) << d.Language;
    };
    report->EmailMode = 2;
    report->MailProgram = 1;
    const QString first = PrintPdf(QStringLiteral("directo"));
    // Three strings for one sending: the path returned by the print, the empty address and the
    // mail program number set above.
    EXPECT_EQ(sent, (QStringList{first, QString(), QStringLiteral("1")}));
    EXPECT_TRUE(dialog.isEmpty());

    report->EmailMode = 1;
    report->EmailAddress = QStringLiteral("ana@cliente.es");
    // Even with false this call provides the language option, which the next line uses. The
    // language can thus be handed to the mail dialog while the texts of the design stay
    // untranslated.
    report->SetTranslateTexts(false);
    report->LanguageOption()->SetValue(Variant(QStringLiteral("CA")));
    const QString second = PrintPdf(QStringLiteral("dialogo"));
    EXPECT_EQ(dialog, (QStringList{QStringLiteral("QTimer"), second, QStringLiteral("ana@cliente.es"), QStringLiteral("CA")}));
    // Still the three strings of the first print, so mode 1 left the sending to the dialog.
    EXPECT_EQ(sent.size(), 3);
    // The owner is a local object and is destroyed at the end of the test, before TearDown runs;
    // the report has to be released while its owner still exists.
    report.reset();
}

// A screen run shows its pages in the page preview.
TEST_F(QueryPageReportDb, AScreenRunShowsThePagePreview)
{
    report->Layout = kFactura;
    OnlyInvoice(QStringLiteral("FV-2026/0042"));
    report->Output = TkxPageReportOutput::proScreen;
    report->Execute();
    // The cast gives null when there is no preview or it is of another class, so the assertion
    // below covers both before the pointer is used.
    auto* preview = qobject_cast<TkxModulePReportPreview*>(report->Preview());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->PageCount(), 1);
    ASSERT_NE(preview->QRPrinter(), nullptr);
    // Both the printer's title and the window's caption begin with the ReportName set in the
    // constructor, followed by " - "; only this beginning is compared.
    EXPECT_TRUE(preview->QRPrinter()->Title.startsWith(QStringLiteral("Factura - "))) << preview->QRPrinter()->Title.toStdString();
    EXPECT_TRUE(preview->windowTitle().startsWith(QStringLiteral("Factura - "))) << preview->windowTitle().toStdString();
    // The pages stay with the preview when the report goes.
    report.reset();
    EXPECT_EQ(preview->PageCount(), 1);
    // The preview has outlived its report, so the test deletes it itself; TearDown then no longer
    // finds it among the top level windows.
    delete preview;
}

} // namespace
