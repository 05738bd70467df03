// The page engine prints expression controls through the report expression
// language: a stored design whose detail band shows, per line, an amount
// (quantity × price), a choice made with IF and the amount in words, and
// whose summary shows a text built with STR and an expression that fails;
// read back from the PDF with pdftotext. Values worked by hand: 3 × 12.35 =
// 37.05, 2 × 1250.50 = 2501.00, and the words follow the amounts-in-words
// rules (2501: DOS MIL QUINIENTOS UNO).
#include "framework/reports/ui/kxQRPrinter.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/reports/kxDesignDataSet.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs report expressions along two paths: through the whole chain from stored design text to
// printed PDF, and straight through the evaluator with a context filled by hand. Lines joins
// literals into the design text, TdmLineas supplies the in-memory invoice lines both tests fill,
// and TdmVars a second data set for the direct test. Both tests open a data set, then append, fill
// and post its rows before an expression is evaluated. The printing test also needs its classes
// registered before the design loads, and the data set added to the host before BindDataSets.
QString Lines(std::initializer_list<const char*> lines)
{
    // Each line, the last one included, ends in CR LF. The literals are read as UTF-8 because the
    // design holds letters such as ñ and á.
    QString text;
    for (const char* l : lines) text += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return text;
}

// Inside a quoted property a doubled quote stands for one, so ''GRANDE'' reaches the expression
// language as 'GRANDE'. Precio appears both alone and as dcLineas.Precio, which covers both ways
// of naming a field. The divisor Cantidad - 2 is 1 on the first row and 0 on the second, so
// qrFallo fails only because the second row is current at the summary.
const QString kFactura = Lines({
    "object Factura_Form: TkxDesignReport",
    "  object Report: TkxQuickReport",
    "    object Detalle: TkxQRBand",
    "      Height = 22",
    "      BandType = rbDetail",
    "      object qrArticulo: TkxQRDBText",
    "        Left = 8",
    "        Width = 110",
    "        DataSet = dcLineas",
    "        DataField = 'Articulo'",
    "        DataSetName = 'dcLineas'",
    "      end",
    "      object qrImporte: TkxQRExpr",
    "        Left = 120",
    "        Width = 90",
    "        Alignment = taRightJustify",
    "        Expression = 'Cantidad * dcLineas.Precio'",
    "        Mask = '#,##0.00'",
    "      end",
    "      object qrTipo: TkxQRExpr",
    "        Left = 230",
    "        Width = 90",
    "        Expression = 'IF(Cantidad * Precio > 100, ''GRANDE'', ''pequeño'')'",
    "      end",
    "      object qrLetras: TkxQRExpr",
    "        Left = 330",
    "        Width = 400",
    "        Expression = 'kxNumberToText(Cantidad * Precio)'",
    "      end",
    "    end",
    "    object Resumen: TkxQRBand",
    "      Height = 44",
    "      BandType = rbSummary",
    "      object qrPaginas: TkxQRExpr",
    "        Left = 8",
    "        Width = 300",
    "        Expression = '''Página '' + STR(PAGENUMBER) + '' de la factura'''",
    "      end",
    "      object qrFallo: TkxQRExpr",
    "        Top = 22",
    "        Left = 8",
    "        Width = 400",
    "        Expression = 'Precio / (Cantidad - 2)'",
    "      end",
    "    end",
    "  end",
    "  object dcLineas: TkxDesignDataSet",
    "  end",
    "end",
});

// The field names are the ones the design's DataField and the expressions of both tests spell out,
// so renaming one here breaks those texts without a compile error.
class TdmLineas : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("Articulo"), 40);
        AddIntegerField(QStringLiteral("Cantidad"));
        AddBCDField(QStringLiteral("Precio"));
    }
};

// The IF threshold of 100 falls between the two amounts: 37.05 takes the third argument, pequeño,
// and 2501.00 the second, GRANDE. The mask applies to the amount column alone, which is why 2501
// prints there as 2.501,00.
TEST(ReportExpressionPrintTest, ADetailBandPrintsIfArithmeticAndAmountsInWords)
{
    // The design names its classes as text, so they are registered before LoadDesign reads it.
    RegisterDataControlClasses();
    RegisterControlDesignProperties();
    RegisterDesignClasses();
    RegisterDesignDataSetClass();
    RegisterReportDesignClasses();

    // Declared ahead of the host and the printer, which keep using its data set, so it is
    // destroyed after them.
    std::unique_ptr<TdmLineas> lineas(CreateMemoryDataComponent<TdmLineas>(nullptr, QStringLiteral("dcLineas")));
    TDataSet* ds = lineas->DataSet();
    // This name ties the data set to the design, where DataSetName and the qualifier in
    // dcLineas.Precio both say dcLineas.
    ds->setObjectName(QStringLiteral("dcLineas"));
    ds->SetName(ds->objectName());
    ds->Open();
    const struct {
        const char* articulo;
        int cantidad;
        const char* precio;
    } rows[] = {{"Tornillo", 3, "12.35"}, {"Motor", 2, "1250.50"}};
    // The order of the rows matters: the one with quantity 2 must come last for the summary's
    // division to fail.
    for (const auto& r : rows) {
        ds->Append();
        ds->FieldByName(QStringLiteral("Articulo"))->SetAsString(QString::fromUtf8(r.articulo));
        ds->FieldByName(QStringLiteral("Cantidad"))->SetAsInteger(r.cantidad);
        // The price text uses a dot as decimal sign. The result is dereferenced unchecked, so each
        // literal in the table has to be a valid amount.
        ds->FieldByName(QStringLiteral("Precio"))->SetAsCurrency(*Money::FromSqlText(QString::fromLatin1(r.precio)));
        ds->Post();
    }

    TkxDesignReport host;
    // Order counts here: the text is set, the design loaded, the data set added, and only then are
    // the controls bound to it.
    host.DesignText = kFactura;
    host.LoadDesign();
    host.DataSets().Add(ds);
    host.BindDataSets();
    TkxQRPrinter printer(*host.GetReport());
    // The same data set drives the detail band, one band per row. Two bands of height 22 and a
    // summary of 44 take 88 in all, so a single page is expected.
    printer.DataSet = ds;
    TkxPreparedPages pages;
    ASSERT_EQ(printer.Prepare(pages), 1);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("factura.pdf"));
    ExportPagesToPDF(pdf, &pages);
    QProcess p;
    // The -layout option keeps the controls of one band on one output line, and the final dash
    // sends the text to standard output. The wait also returns false when the tool cannot be
    // started, so a missing pdftotext fails the test here.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Runs of blanks shrink to one and empty lines are dropped, so the comparison depends on the
    // order of the texts and not on the exact column gaps.
    QStringList lines;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (!l.simplified().isEmpty()) lines << l.simplified();
    // The summary prints with the last line current: 1250.50 / (2 - 2).
    EXPECT_EQ(lines.join(u'\n').toStdString(), "Tornillo 37,05 pequeño TREINTA Y SIETE CON CINCO\n"
                                               "Motor 2.501,00 GRANDE DOS MIL QUINIENTOS UNO\n"
                                               "Página 1 de la factura\n"
                                               "Error: división por cero");
}

// Shares no field name with TdmLineas. A bare TotalCopies can therefore come only from this set,
// and VarsDataSet.Articulo has to fail.
class TdmVars : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddIntegerField(QStringLiteral("CurrentCopy"));
        AddIntegerField(QStringLiteral("TotalCopies"));
    }
};

// The engine's evaluator reads PAGENUMBER, the fields of the report's data
// set and of every data set reachable to the design ("VarsDataSet").
TEST(ReportExpressionPrintTest, TheEngineReadsThePageNumberAndTheFieldsOfItsDataSets)
{
    // No design is loaded in this test, so no class registration is needed.
    std::unique_ptr<TdmLineas> lineas(CreateMemoryDataComponent<TdmLineas>(nullptr, QStringLiteral("dcLineas")));
    std::unique_ptr<TdmVars> vars(CreateMemoryDataComponent<TdmVars>(nullptr, QStringLiteral("VarsDataSet")));
    TDataSet* ds = lineas->DataSet();
    TDataSet* vs = vars->DataSet();
    // The object names serve as the qualifiers in the expressions below.
    ds->setObjectName(QStringLiteral("dcLineas"));
    vs->setObjectName(QStringLiteral("VarsDataSet"));
    ds->Open();
    vs->Open();
    ds->Append();
    ds->FieldByName(QStringLiteral("Articulo"))->SetAsString(QStringLiteral("Motor"));
    ds->FieldByName(QStringLiteral("Cantidad"))->SetAsInteger(2);
    ds->FieldByName(QStringLiteral("Precio"))->SetAsCurrency(*Money::FromSqlText(u"1250.50"));
    ds->Post();
    vs->Append();
    vs->FieldByName(QStringLiteral("CurrentCopy"))->SetAsInteger(2);
    vs->FieldByName(QStringLiteral("TotalCopies"))->SetAsInteger(3);
    vs->Post();

    // Master plays the report's own data set and DataSets the others within reach. Page 4 is what
    // turns PAGENUMBER * 2 into 8.
    TkxQRExprContext context;
    context.Master = ds;
    context.DataSets = {vs};
    context.PageNumber = 4;
    // Without a mask 2 × 1250.50 comes out as plain 2501. A qualifier limits the search to its own
    // data set: VarsDataSet.Articulo fails although the master has an Articulo. Failures come back
    // as text starting with Error:, not as exceptions.
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"PAGENUMBER * 2", "8"},
        {"'Copia ' + STR(VarsDataSet.CurrentCopy) + ' de ' + STR(TotalCopies)", "Copia 2 de 3"},
        {"dcLineas.Cantidad * Precio", "2501"},
        {"UPPER(Articulo)", "MOTOR"},
        {"IF(VarsDataSet.CurrentCopy = 1, 'ORIGINAL', 'COPIA')", "COPIA"},
        {"dcOtro.Cantidad", "Error: el campo «dcOtro.Cantidad» no existe"},
        {"VarsDataSet.Articulo", "Error: el campo «VarsDataSet.Articulo» no existe"},
    };
    // A new evaluator is made for each case, so no case leans on the state of an earlier one. The
    // trace names the expression that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(ReportExpressionEvaluator()(QString::fromUtf8(c.expression), context).ToString().toStdString(),
                  c.text);
    }
}

} // namespace
