// The report host of the run-time designer: a banded report design loads
// into the host, its data-bound components are bound by the names they keep
// to the report's data sets, the text written back holds an empty stand-in
// per data set, a design without the report is refused, the palette's
// "Report" page offers the report components, the print event reaches the
// host's handler, and the designer's editors and undo work on report designs.
#include "framework/reports/ui/kxDesignReport.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/kxDesignDataSet.h"
#include "framework/reports/ui/kxQuickReport.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"
#include "framework/windows/kxDesignLite.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestDesignHost.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

namespace {

// A report with a title, a detail band of customers and a sub-detail band
// of their lines, as the text form writes it: bands placed under each other
// inside the 10 mm margins of an A4 page (38 pixels at 96 dots per inch,
// 718 wide), one stand-in per data set.
const QString kDesign = KxDesignLines({
    "object Factura_Form: TkxDesignReport",
    "  Left = 20",
    "  Top = 30",
    "  Width = 820",
    "  Height = 600",
    "  object Report: TkxQuickReport",
    "    object Titulo: TkxQRBand",
    "      Left = 38",
    "      Top = 38",
    "      Width = 718",
    "      Height = 30",
    "      object lbTitulo: TkxQRLabel",
    "        Left = 8",
    "        Top = 6",
    "        Caption = 'Factura'",
    "      end",
    "    end",
    "    object Detalle: TkxQRBand",
    "      Left = 38",
    "      Top = 68",
    "      Width = 718",
    "      BandType = rbDetail",
    "      object qrNombre: TkxQRDBText",
    "        Left = 8",
    "        Top = 4",
    "        Width = 200",
    "        DataSet = dcClientes",
    "        DataField = 'Nombre'",
    "        DataSetName = 'dcClientes'",
    "      end",
    "      object qrFoto: TkxQRDBImage",
    "        Left = 400",
    "        Top = 2",
    "        Width = 30",
    "        Height = 30",
    "        DataSet = dcClientes",
    "        DataField = 'Foto'",
    "        DataSetName = 'dcClientes'",
    "      end",
    "      object qrTotal: TkxQRExpr",
    "        Left = 240",
    "        Top = 4",
    "        Expression = 'SUM(dcLineas.Importe)'",
    "      end",
    "    end",
    "    object Lineas: TkxQRSubDetail",
    "      Left = 38",
    "      Top = 108",
    "      Width = 718",
    "      DataSet = dcLineas",
    "      DataSetName = 'dcLineas'",
    "      object qrArticulo: TkxQRDBText",
    "        Left = 8",
    "        Top = 4",
    "        DataSet = dcLineas",
    "        DataField = 'Articulo'",
    "        DataSetName = 'dcLineas'",
    "      end",
    "    end",
    "  end",
    "  object dcClientes: TkxDesignDataSet",
    "  end",
    "  object dcLineas: TkxDesignDataSet",
    "  end",
    "end",
});

class TdmClientes : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("Nombre"), 40);
        AddStringField(QStringLiteral("Foto"), 40);
    }
};

class TdmLineas : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("Articulo"), 20);
        AddIntegerField(QStringLiteral("Importe"));
    }
};

class ReportHostTest : public TkxDesignHostTest {
protected:
    static void SetUpTestSuite()
    {
        TkxDesignHostTest::SetUpTestSuite();
        RegisterDesignDataSetClass();
        RegisterReportDesignClasses();
    }

    void SetUp() override
    {
        TkxDesignHostTest::SetUp();
        clientes.reset(CreateMemoryDataComponent<TdmClientes>(nullptr, QStringLiteral("dcClientes")));
        lineas.reset(CreateMemoryDataComponent<TdmLineas>(nullptr, QStringLiteral("dcLineas")));
        for (TDataSet* ds : {static_cast<TDataSet*>(clientes->DataSet()), static_cast<TDataSet*>(lineas->DataSet())}) {
            ds->setObjectName(ds == clientes->DataSet() ? QStringLiteral("dcClientes") : QStringLiteral("dcLineas"));
            ds->SetName(ds->objectName());
            ds->Open();
        }
        clientes->DataSet()->Append();
        clientes->DataSet()->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Ana Pérez"));
        clientes->DataSet()->Post();
    }
    TDataSet* Clientes() const { return clientes->DataSet(); }
    TDataSet* LineasSet() const { return lineas->DataSet(); }

    std::unique_ptr<TdmClientes> clientes;
    std::unique_ptr<TdmLineas> lineas;
};

QString NameOf(const TDataSet* ds) { return ds ? ds->objectName() : QStringLiteral("(ninguno)"); }

template <class T> T* Find(const QObject* host, const char* name)
{
    return host->findChild<T*>(QString::fromLatin1(name));
}

TEST_F(ReportHostTest, ADesignLoadsBindsByNameAndIsWrittenBackTheSame)
{
    TkxDesignReport host;
    host.DesignName = QStringLiteral("Factura.rpt");
    host.DesignText = kDesign;
    host.LoadDesign();
    ASSERT_NE(host.GetReport(), nullptr);
    EXPECT_EQ(host.GetReport()->objectName(), QStringLiteral("Report"));
    EXPECT_TRUE(shown.empty());

    // As stored, the components are bound to the stand-ins of their names.
    auto* nombre = Find<TkxQRDBText>(&host, "qrNombre");
    auto* articulo = Find<TkxQRDBText>(&host, "qrArticulo");
    auto* lineasBand = Find<TkxQRSubDetail>(&host, "Lineas");
    ASSERT_TRUE(nombre && articulo && lineasBand);
    ASSERT_EQ(host.DesignDataSets().Count(), 2);
    EXPECT_TRUE(qobject_cast<TkxDesignDataSet*>(nombre->DataSetObject()));
    EXPECT_EQ(NameOf(nombre->DataSet()), QStringLiteral("dcClientes"));
    EXPECT_EQ(NameOf(lineasBand->DataSet()), QStringLiteral("dcLineas"));

    // Printing: the real data sets by name; the stand-ins go.
    host.DataSets().Add(Clientes());
    host.DataSets().Add(LineasSet());
    host.BindDataSets();
    EXPECT_EQ(nombre->DataSet(), Clientes());
    EXPECT_EQ(Find<TkxQRDBImage>(&host, "qrFoto")->DataSet(), Clientes());
    EXPECT_EQ(lineasBand->DataSet(), LineasSet());
    EXPECT_EQ(articulo->DataSet(), LineasSet());
    EXPECT_TRUE(host.HasImage());
    EXPECT_TRUE(host.findChildren<TkxDesignDataSet*>().isEmpty());

    // Saved again: the same text (the host named after the design, without
    // its extension), with a stand-in per data set and none of their data.
    host.Save();
    EXPECT_EQ(host.DesignText, kDesign) << host.DesignText.toStdString();
    EXPECT_FALSE(host.DesignText.contains(QStringLiteral("Ana")));
    EXPECT_EQ(NameOf(nombre->DataSet()), QStringLiteral("dcClientes"));
    EXPECT_TRUE(qobject_cast<TkxDesignDataSet*>(nombre->DataSetObject()));
    EXPECT_EQ(host.DesignDataSets().Count(), 2);
}

TEST_F(ReportHostTest, AComponentWhoseDataSetIsNoLongerOfferedStaysUnboundAndKeepsItsName)
{
    TkxDesignReport host;
    host.DesignName = QStringLiteral("Factura");
    host.DesignText = kDesign;
    host.LoadDesign();
    host.DataSets().Add(Clientes());
    host.BindDataSets();
    EXPECT_EQ(Find<TkxQRDBText>(&host, "qrNombre")->DataSet(), Clientes());
    EXPECT_EQ(Find<TkxQRDBText>(&host, "qrArticulo")->DataSet(), nullptr);
    EXPECT_EQ(Find<TkxQRSubDetail>(&host, "Lineas")->DataSet(), nullptr);

    // Stored now: one stand-in (for the one data set offered); the unbound
    // components keep the name they had.
    host.Save();
    EXPECT_EQ(host.DesignText.count(QStringLiteral(": TkxDesignDataSet")), 1);
    EXPECT_TRUE(host.DesignText.contains(QStringLiteral("  object dcClientes: TkxDesignDataSet\r\n")));
    EXPECT_EQ(host.DesignText.count(QStringLiteral("DataSetName = 'dcLineas'")), 2);
    EXPECT_FALSE(host.DesignText.contains(QStringLiteral("DataSet = dcLineas")));
}

TEST_F(ReportHostTest, ADesignWithoutItsReportIsRefused)
{
    struct Case {
        QString text;
        QString message;
    };
    const Case cases[] = {
        // No report at all.
        {KxDesignLines({"object F: TkxDesignReport", "  object Otro: TkxQRLabel", "  end", "end"}),
         QStringLiteral("TqrFactura: Error cargando form.\n\r\n\r\"Report Designer not found.\"")},
        // A report of another name.
        {KxDesignLines({"object F: TkxDesignReport", "  object Informe: TkxQuickReport", "  end", "end"}),
         QStringLiteral("TqrFactura: Error cargando form.\n\r\n\r\"Report Designer not found.\"")},
        // A text that does not read.
        {KxDesignLines({"object F: TkxDesignReport", "  object Report: TkxQuickReport", "end"}),
         QStringLiteral("TqrFactura: Error cargando form.\n\r\n\r\"Error en la línea 4 del diseño: falta \"end\" de "
                        "TkxDesignReport.\"")},
    };
    for (const Case& c : cases) {
        shown.clear();
        TkxDesignReport host;
        host.DesignName = QStringLiteral("TqrFactura");
        host.DesignText = c.text;
        EXPECT_THROW(host.LoadDesign(), EAbort);
        EXPECT_EQ(host.GetReport(), nullptr);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, c.message);
        EXPECT_EQ(shown[0].kind, TMsgDlgType::mtError);
        EXPECT_EQ(shown[0].buttons, mbOKOnly);
        // The report windows then start from a new report.
        host.NewReport();
        ASSERT_NE(host.GetReport(), nullptr);
        EXPECT_EQ(host.GetReport()->objectName(), QStringLiteral("Report"));
        EXPECT_FALSE(host.GetReport()->isHidden());
    }
    // A case differing only in letter case is the report.
    TkxDesignReport host;
    host.DesignText = KxDesignLines({"object F: TkxDesignReport", "  object REPORT: TkxQuickReport", "  end", "end"});
    host.LoadDesign();
    EXPECT_NE(host.GetReport(), nullptr);
}

TEST_F(ReportHostTest, APrintEventHandlerReceivesTheTextsOfTheTextComponents)
{
    TkxDesignReport host;
    host.DesignText = kDesign;
    host.LoadDesign();
    // Without a handler texts print as they are.
    host.BindDataSets();
    EXPECT_EQ(Find<TkxQRLabel>(&host, "lbTitulo")->DoPrint(QStringLiteral("Factura")), QStringLiteral("Factura"));

    std::vector<QString> senders;
    host.OnPrintText = [&senders](QObject* sender, QString& text) {
        senders.push_back(sender->objectName());
        if (text == u"Factura") text = QStringLiteral("Invoice");
    };
    host.BindDataSets();
    EXPECT_EQ(Find<TkxQRLabel>(&host, "lbTitulo")->DoPrint(QStringLiteral("Factura")), QStringLiteral("Invoice"));
    EXPECT_EQ(Find<TkxQRDBText>(&host, "qrNombre")->DoPrint(QStringLiteral("Ana")), QStringLiteral("Ana"));
    EXPECT_EQ(Find<TkxQRExpr>(&host, "qrTotal")->DoPrint(QStringLiteral("12")), QStringLiteral("12"));
    EXPECT_EQ(senders, (std::vector<QString>{QStringLiteral("lbTitulo"), QStringLiteral("qrNombre"),
                                             QStringLiteral("qrTotal")}));

    // Rotated labels and rotated data texts too.
    auto* band = Find<TkxQRBand>(&host, "Detalle");
    auto* rotated = new TkxQRRotateLabel(band);
    rotated->setObjectName(QStringLiteral("qrGirado"));
    auto* rotatedData = new TkxQRDBRotateText(band);
    rotatedData->setObjectName(QStringLiteral("qrGiradoDatos"));
    host.BindDataSets();
    EXPECT_EQ(rotated->DoPrint(QStringLiteral("Factura")), QStringLiteral("Invoice"));
    EXPECT_EQ(rotatedData->DoPrint(QStringLiteral("Factura")), QStringLiteral("Invoice"));
}

TEST_F(ReportHostTest, ThePaletteOffersTheReportPage)
{
    const QStringList expected = {
        QStringLiteral("TkxQRLabel"),       QStringLiteral("TkxQRDBText"),      QStringLiteral("TkxQRExpr"),
        QStringLiteral("TkxQRExprMemo"),    QStringLiteral("TkxQRBand"),        QStringLiteral("TkxQRChildBand"),
        QStringLiteral("TkxQRSubDetail"),   QStringLiteral("TkxQRShape"),       QStringLiteral("TkxQRImage"),
        QStringLiteral("TkxQRDBImage"),     QStringLiteral("TkxQRGroup"),       QStringLiteral("TkxQRDBBarcode"),
        QStringLiteral("TkxQRRotateLabel"), QStringLiteral("TkxQRDBRotateText"), QStringLiteral("TkxQRDBRichText")};
    EXPECT_EQ(DesignerPaletteClasses(QStringLiteral("Report")), expected);
    // Each is a class of stored designs, as are the report and the stand-in.
    for (const QString& c : expected + QStringList{QStringLiteral("TkxQuickReport"), QStringLiteral("TkxDesignDataSet")})
        EXPECT_NE(RegisteredComponentClass(c), nullptr) << c.toStdString();

    // The designer's tool window shows the page.
    TkxDesignReport host;
    host.NewReport();
    host.SetDesigning(true);
    auto* page = host.Designer()->ToolWindow()->findChild<QListWidget*>(QStringLiteral("PaletteReport"));
    ASSERT_TRUE(page);
    QStringList offered;
    for (int i = 0; i < page->count(); ++i) offered << page->item(i)->text();
    EXPECT_EQ(offered, expected);
    host.SetDesigning(false);
}

// Every report component reads back from the text it writes, with the
// stored properties it was given.
TEST_F(ReportHostTest, EveryReportComponentRoundTrips)
{
    const QString text = KxDesignLines({
        "object R_Form: TkxDesignReport",
        "  Width = 1200",
        "  Height = 900",
        "  object Report: TkxQuickReport",
        "    Width = 1123",
        "    Height = 794",
        "    Page.Orientation = poLandscape",
        "    Page.LeftMargin = 5.0",
        "    Units = Inches",
        "    object Cabecera: TkxQRGroup",
        "      Left = 19",
        "      Top = 38",
        "      Width = 1066",
        "      Expression = 'dcClientes.Zona'",
        "      FooterBand = Pie",
        "      object qrMemo: TkxQRExprMemo",
        "        Lines = (",
        "          'Zona: {dcClientes.Zona}'",
        "          'Fin')",
        "      end",
        "      object qrCodigo: TkxQRDBBarcode",
        "        DataSet = dcClientes",
        "        Expression = 'dcClientes.Codigo'",
        "        DataSetName = 'dcClientes'",
        "      end",
        "    end",
        "    object Hijo: TkxQRChildBand",
        "      Left = 19",
        "      Top = 78",
        "      Width = 1066",
        "      ParentBand = Cabecera",
        "      PrintIfEmpty = True",
        "      object qrLinea: TkxQRShape",
        "        Brush.Color = clYellow",
        "        Pen.Color = clRed",
        "        Pen.Width = 2",
        "        Shape = qrsHorLine",
        "      end",
        "      object qrLogo: TkxQRImage",
        "        Picture = {",
        "          0102}",
        "        Stretch = True",
        "      end",
        "      object qrGirado: TkxQRRotateLabel",
        "        Caption = 'Vertical'",
        "        Angle = 90",
        "      end",
        "      object qrNota: TkxQRDBRichText",
        "        DataSet = dcClientes",
        "        DataField = 'Nota'",
        "        DataSetName = 'dcClientes'",
        "      end",
        "      object qrNombreGirado: TkxQRDBRotateText",
        "        Alignment = taCenter",
        "        DataSet = dcClientes",
        "        DataField = 'Nombre'",
        "        Angle = 45",
        "        DataSetName = 'dcClientes'",
        "      end",
        "    end",
        "    object Pie: TkxQRBand",
        "      Left = 19",
        "      Top = 118",
        "      Width = 1066",
        "      BandType = rbGroupFooter",
        "      object qrFotoAuto: TkxQRDBImage",
        "        AutoHeight = True",
        "        DataSetName = 'dcClientes'",
        "      end",
        "    end",
        "  end",
        "  object dcClientes: TkxDesignDataSet",
        "  end",
        "end",
    });
    TkxDesignReport host;
    host.DesignName = QStringLiteral("R");
    host.DesignText = text;
    host.LoadDesign();
    host.DataSets().Add(Clientes());
    EXPECT_EQ(Find<TkxQRChildBand>(&host, "Hijo")->ParentBand(), Find<TkxQRGroup>(&host, "Cabecera"));
    EXPECT_EQ(Find<TkxQRGroup>(&host, "Cabecera")->FooterBand(), Find<TkxQRBand>(&host, "Pie"));
    EXPECT_EQ(Find<TkxQRExprMemo>(&host, "qrMemo")->Lines(),
              (QStringList{QStringLiteral("Zona: {dcClientes.Zona}"), QStringLiteral("Fin")}));
    EXPECT_EQ(Find<TkxQRShape>(&host, "qrLinea")->PenColor, 0xFF0000u);
    EXPECT_EQ(Find<TkxQRImage>(&host, "qrLogo")->Picture(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(host.GetReport()->Page().Orientation, TkxQuickReport::poLandscape);
    host.Save();
    // The image that kept only its data set's name was bound by it.
    QString expected = text;
    expected.replace(QStringLiteral("        AutoHeight = True\r\n"),
                     QStringLiteral("        DataSet = dcClientes\r\n        AutoHeight = True\r\n"));
    EXPECT_EQ(host.DesignText, expected) << host.DesignText.toStdString();
}

TEST_F(ReportHostTest, TheStandInHoldsNoRecordsAndNeverOpens)
{
    TkxDesignDataSet standIn;
    standIn.Open();
    EXPECT_FALSE(standIn.Active());
    EXPECT_TRUE(standIn.Fields().isEmpty());
    EXPECT_EQ(standIn.RecordCount(), 0);
}

// Designing offers the real data sets: the data-field list is that of the
// control's data set, the expression editor stores what the user accepts,
// and undo puts moved, deleted and edited components back, bound again.
TEST_F(ReportHostTest, DesigningOffersTheDataSetsAndUndoes)
{
    TkxDesignReport host;
    host.DesignName = QStringLiteral("Factura");
    host.DesignText = kDesign;
    host.LoadDesign();
    host.DataSets().Add(Clientes());
    host.DataSets().Add(LineasSet());
    host.SetDesigning(true);
    TkxLiteDesigner* designer = host.Designer();
    ASSERT_TRUE(designer->Active());
    EXPECT_EQ(host.InsertedDataSets(), (QList<TDataSet*>{Clientes(), LineasSet()}));
    EXPECT_TRUE(host.findChildren<TkxDesignDataSet*>().isEmpty());

    auto* nombre = Find<TkxQRDBText>(&host, "qrNombre");
    EXPECT_EQ(nombre->DataSet(), Clientes());
    EXPECT_EQ(TkxQRDataFieldProperty::Values(nombre), (QStringList{QStringLiteral("Nombre"), QStringLiteral("Foto")}));
    designer->Select(nombre);
    EXPECT_EQ(designer->PropertyValues(QStringLiteral("DataField")),
              (QStringList{QStringLiteral("Nombre"), QStringLiteral("Foto")}));
    // No list: no DataSet property, one that holds no data set, or none set.
    EXPECT_TRUE(TkxQRDataFieldProperty::Values(Find<TkxQRLabel>(&host, "lbTitulo")).isEmpty());
    QObject notADataSet;
    QObject holder;
    holder.setProperty("DataSet", QVariant::fromValue<QObject*>(&notADataSet));
    EXPECT_TRUE(TkxQRDataFieldProperty::Values(&holder).isEmpty());
    holder.setProperty("DataSet", QStringLiteral("dcClientes"));
    EXPECT_TRUE(TkxQRDataFieldProperty::Values(&holder).isEmpty());
    // Bound by typing a data set's name in the inspector.
    auto* articulo = Find<TkxQRDBText>(&host, "qrArticulo");
    designer->Select(articulo);
    designer->SetSelectionProperty(QStringLiteral("DataSet"), QStringLiteral("dcClientes"));
    EXPECT_EQ(articulo->DataSet(), Clientes());
    designer->Undo();
    articulo = Find<TkxQRDBText>(&host, "qrArticulo");
    EXPECT_EQ(articulo->DataSet(), LineasSet());

    // The expression editor, with the host as report (the builder answers
    // for the user here; the program's own is put back at the end).
    struct TBuilderGuard {
        TkxExpressionBuilder kept = ExpressionBuilder();
        ~TBuilderGuard() { ExpressionBuilder() = kept; }
    } builderGuard;
    TkxDesignReport* builderReport = nullptr;
    QString builderGot;
    ExpressionBuilder() = [&](TkxDesignReport* report, const QString& expression, QWidget*) -> std::optional<QString> {
        builderReport = report;
        builderGot = expression;
        return QStringLiteral("COUNT");
    };
    designer->Select(Find<TkxQRExpr>(&host, "qrTotal"));
    EXPECT_TRUE(designer->EditSelectionProperty(QStringLiteral("Expression")));
    EXPECT_EQ(builderReport, &host);
    EXPECT_EQ(builderGot, QStringLiteral("SUM(dcLineas.Importe)"));
    EXPECT_EQ(Find<TkxQRExpr>(&host, "qrTotal")->Expression(), QStringLiteral("COUNT"));
    // Cancelled: nothing changes.
    ExpressionBuilder() = [](TkxDesignReport*, const QString&, QWidget*) -> std::optional<QString> {
        return std::nullopt;
    };
    EXPECT_FALSE(designer->EditSelectionProperty(QStringLiteral("Expression")));

    // Move the title, delete a data text, then undo step by step.
    auto* title = Find<TkxQRLabel>(&host, "lbTitulo");
    designer->Select(title);
    designer->MoveSelection(10, 0);
    EXPECT_EQ(title->pos(), QPoint(18, 6));
    designer->Select(Find<TkxQRDBText>(&host, "qrNombre"));
    designer->DeleteSelection();
    EXPECT_EQ(Find<TkxQRDBText>(&host, "qrNombre"), nullptr);
    // A label added from the palette into a band.
    QWidget* added = designer->AddControl(QStringLiteral("TkxQRLabel"), Find<TkxQRBand>(&host, "Detalle"), QPoint(500, 5));
    EXPECT_EQ(added->objectName(), QStringLiteral("kxQRLabel1"));

    QTest::keyClick(&host, Qt::Key_Z, Qt::ControlModifier); // the label added
    EXPECT_EQ(Find<TkxQRLabel>(&host, "kxQRLabel1"), nullptr);
    QTest::keyClick(&host, Qt::Key_Z, Qt::ControlModifier); // the deletion
    nombre = Find<TkxQRDBText>(&host, "qrNombre");
    ASSERT_NE(nombre, nullptr);
    EXPECT_EQ(nombre->DataSet(), Clientes());
    EXPECT_EQ(nombre->geometry(), QRect(8, 4, 200, 17));
    EXPECT_FALSE(nombre->isHidden());
    EXPECT_EQ(Find<TkxQRLabel>(&host, "lbTitulo")->pos(), QPoint(18, 6));
    QTest::keyClick(&host, Qt::Key_Z, Qt::ControlModifier); // the move
    EXPECT_EQ(Find<TkxQRLabel>(&host, "lbTitulo")->pos(), QPoint(8, 6));
    QTest::keyClick(&host, Qt::Key_Z, Qt::ControlModifier); // the expression
    EXPECT_EQ(Find<TkxQRExpr>(&host, "qrTotal")->Expression(), QStringLiteral("SUM(dcLineas.Importe)"));
    EXPECT_EQ(host.GetReport(), Find<TkxQuickReport>(&host, "Report"));

    // A data text added and bound in the inspector keeps its data set's name.
    designer->AddControl(QStringLiteral("TkxQRDBText"), Find<TkxQRBand>(&host, "Detalle"), QPoint(300, 20));
    designer->SetSelectionProperty(QStringLiteral("DataSet"), QStringLiteral("dcClientes"));
    designer->SetSelectionProperty(QStringLiteral("DataField"), QStringLiteral("'Nombre'"));

    // Closing with Yes stores the design as it now is: stand-ins, no data.
    answers = {mrYes};
    EXPECT_TRUE(host.DesignerClose());
    EXPECT_FALSE(host.Designing());
    QString expected = kDesign;
    expected.replace(QStringLiteral("        Expression = 'SUM(dcLineas.Importe)'\r\n      end\r\n"),
                     QStringLiteral("        Expression = 'SUM(dcLineas.Importe)'\r\n      end\r\n") +
                         KxDesignLines({"      object kxQRDBText1: TkxQRDBText", "        Left = 300", "        Top = 20",
                                "        TabOrder = 0", "        DataSet = dcClientes", "        DataField = 'Nombre'",
                                "        DataSetName = 'dcClientes'", "      end"}));
    EXPECT_EQ(host.DesignText, expected) << host.DesignText.toStdString();
    EXPECT_TRUE(host.InsertedDataSets().isEmpty());
}

// The report itself deleted and put back, bound again.
TEST_F(ReportHostTest, UndoPutsBackADeletedReport)
{
    TkxDesignReport host;
    host.DesignText = kDesign;
    host.LoadDesign();
    host.DataSets().Add(Clientes());
    host.SetDesigning(true);
    TkxLiteDesigner* designer = host.Designer();
    designer->Select(host.GetReport());
    designer->DeleteSelection();
    EXPECT_EQ(host.GetReport(), nullptr);
    EXPECT_EQ(Find<TkxQRDBText>(&host, "qrNombre"), nullptr);
    designer->Undo();
    ASSERT_NE(host.GetReport(), nullptr);
    EXPECT_EQ(host.GetReport()->Bands().size(), 3);
    EXPECT_EQ(Find<TkxQRDBText>(&host, "qrNombre")->DataSet(), Clientes());
    host.SetDesigning(false);
}

// RunDesigner disables the main window until the designer closes: Cancel
// keeps it open, No leaves the stored text as it was; either way the real
// data sets leave the host.
TEST_F(ReportHostTest, RunningTheDesignerDisablesTheMainWindowUntilItCloses)
{
    QWidget mainWindow;
    TkxDesignForm::SetMainWindowSource([&mainWindow] { return &mainWindow; });
    TkxDesignReport host;
    host.DesignName = QStringLiteral("Factura");
    host.DesignText = kDesign;
    host.LoadDesign();
    host.DataSets().Add(Clientes());
    answers = {mrCancel, mrNo};
    bool disabledWhileDesigning = false, openAfterCancel = false;
    QTimer::singleShot(0, &host, [&] {
        disabledWhileDesigning = !mainWindow.isEnabled();
        host.Designer()->Select(Find<TkxQRLabel>(&host, "lbTitulo"));
        host.Designer()->MoveSelection(0, 5);
        host.Designer()->RequestClose();
        openAfterCancel = host.Designing();
        host.Designer()->RequestClose();
    });
    host.RunDesigner();
    TkxDesignForm::SetMainWindowSource([] { return nullptr; });
    EXPECT_TRUE(disabledWhileDesigning);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_FALSE(host.Designing());
    EXPECT_TRUE(mainWindow.isEnabled());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, QStringLiteral("¿Desea Guardar los Cambios?"));
    EXPECT_EQ(shown[0].buttons, mbYesNoCancel);
    EXPECT_EQ(host.DesignText, kDesign);
    EXPECT_TRUE(host.InsertedDataSets().isEmpty());
    EXPECT_TRUE(qobject_cast<TkxDesignDataSet*>(Find<TkxQRDBText>(&host, "qrNombre")->DataSetObject()));
}

// The expression builder offers the fields of the report's data sets: a
// double click writes one at the cursor; Cancel gives nothing back.
TEST_F(ReportHostTest, TheExpressionBuilderOffersTheFieldsOfTheReport)
{
    TkxDesignReport host;
    host.DataSets().Add(Clientes());
    host.DataSets().Add(LineasSet());
    for (const bool accept : {true, false}) {
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto* fields = dialog->findChild<QListWidget*>(QStringLiteral("lbFields"));
            auto* edit = dialog->findChild<QPlainTextEdit*>(QStringLiteral("edtExpression"));
            ASSERT_TRUE(fields && edit);
            for (int i = 0; i < fields->count(); ++i) offered << fields->item(i)->text();
            edit->moveCursor(QTextCursor::End);
            edit->insertPlainText(QStringLiteral(" + "));
            emit fields->itemDoubleClicked(fields->item(3));
            accept ? dialog->accept() : dialog->reject();
        });
        const std::optional<QString> result = ExpressionBuilder()(&host, QStringLiteral("10"), nullptr);
        EXPECT_EQ(offered, (QStringList{QStringLiteral("dcClientes.Nombre"), QStringLiteral("dcClientes.Foto"),
                                        QStringLiteral("dcLineas.Articulo"), QStringLiteral("dcLineas.Importe")}));
        if (accept) EXPECT_EQ(result, std::optional<QString>(QStringLiteral("10 + dcLineas.Importe")));
        else EXPECT_FALSE(result.has_value());
    }
}

// A screenshot of the report designer at work: the host and its tools.
TEST_F(ReportHostTest, Screenshot)
{
    TkxDesignReport host;
    host.DesignName = QStringLiteral("Factura");
    host.DesignText = kDesign;
    host.LoadDesign();
    host.DataSets().Add(Clientes());
    host.DataSets().Add(LineasSet());
    host.resize(800, 300);
    host.SetDesigning(true);
    host.Designer()->Select(Find<TkxQRDBText>(&host, "qrNombre"));
    QApplication::processEvents();
    // The host holds the whole page (it does not scroll it).
    if (const QWidget* page = host.findChild<QWidget*>(QStringLiteral("Report"))) {
        const QRect r = KxRectIn(page, &host);
        host.resize(std::max(host.width(), r.right() + 1), std::max(host.height(), r.bottom() + 1));
        QApplication::processEvents();
    }
    const QPixmap form = QPixmap::fromImage(KxCheckedShot(&host));
    const QPixmap tools = QPixmap::fromImage(KxCheckedShot(host.Designer()->ToolWindow()));
    QPixmap shot(form.width() + tools.width(), std::max(form.height(), tools.height()));
    shot.fill(Qt::white);
    QPainter p(&shot);
    p.drawPixmap(0, 0, form);
    p.drawPixmap(form.width(), 0, tools);
    p.end();
    EXPECT_TRUE(shot.save(KxScreenshotPath(QStringLiteral("report_designer_screenshot.png")), "PNG"));
    host.SetDesigning(false);
}

} // namespace
