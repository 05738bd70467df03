#include "stock/ui/qzPR305.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ui/kxModulOptions.h"
#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/windows/kxDSheet.h"
#include "products/dmProductos.h"
#include "stock/dmDiarios.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <climits>

namespace stock {

namespace qzPR305 {

namespace {

const QString kLineasPR305 = QStringLiteral("DiarioMovProductosLin");
const QStringList kClavePR305{QStringLiteral("CodDiario"), QStringLiteral("Numero"), QStringLiteral("Linea")};

// "Calculados": the two texts a label prints besides the records.
class TmdCalculados : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("ProductoYLote"), 255)->SetDisplayLabel(QStringLiteral("Producto y Lote"));
        AddStringField(QStringLiteral("ProductoLoteYFechaCaducidad"), 255)
            ->SetDisplayLabel(QStringLiteral("Producto, Lote y Fecha Caducidad"));
    }
};

// Labels of 30 mm on a page of 100 x 100 mm: the description, the product
// and batch, and the journal's number.
QString DisenoEtiquetas(const QString& lineas, const QString& cabecera, const QString& calculados)
{
    QStringList l{QStringLiteral("object EtiquetasDiario_Form: TkxDesignReport"), QStringLiteral("  object Report: TkxQuickReport"),
                  QStringLiteral("    Page.PaperSize = Custom"),                 QStringLiteral("    Page.Width = 100"),
                  QStringLiteral("    Page.Length = 100"),                       QStringLiteral("    Page.LeftMargin = 5"),
                  QStringLiteral("    Page.TopMargin = 5"),                      QStringLiteral("    Page.RightMargin = 5"),
                  QStringLiteral("    Page.BottomMargin = 5"),                   QStringLiteral("    object Detalle: TkxQRBand"),
                  QStringLiteral("      Height = 113"),                          QStringLiteral("      BandType = rbDetail")};
    const struct {
        const char* Nombre;
        int Top;
        QString DataSet;
        const char* Campo;
    } textos[] = {{"qrDescripcion", 4, lineas, "Descripcion"},
                  {"qrProductoYLote", 26, calculados, "ProductoYLote"},
                  {"qrCaducidad", 48, calculados, "ProductoLoteYFechaCaducidad"},
                  {"qrDiario", 70, cabecera, "Numero"}};
    for (const auto& t : textos)
        l << QStringLiteral("      object %1: TkxQRDBText").arg(QString::fromLatin1(t.Nombre)) << QStringLiteral("        Left = 8")
          << QStringLiteral("        Top = %1").arg(t.Top) << QStringLiteral("        Width = 320") << QStringLiteral("        Height = 18")
          << QStringLiteral("        DataSet = %1").arg(t.DataSet)
          << QStringLiteral("        DataField = '%1'").arg(QString::fromLatin1(t.Campo))
          << QStringLiteral("        DataSetName = '%1'").arg(t.DataSet) << QStringLiteral("      end");
    l << QStringLiteral("    end") << QStringLiteral("  end");
    for (const QString& ds : {lineas, cabecera, calculados}) l << QStringLiteral("  object %1: TkxDesignDataSet").arg(ds) << QStringLiteral("  end");
    l << QStringLiteral("end");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

int EtiquetasLinea(const QString& descripcion, Money unidades)
{
    if (descripcion.isEmpty()) return 0;
    const int64_t u = unidades.Units();
    if (u <= 0) return 0;
    const int64_t enteras = u / Money::Scale;
    const int64_t dobleResto = (u % Money::Scale) * 2;
    const bool sube = dobleResto > Money::Scale || (dobleResto == Money::Scale && (enteras & 1) != 0);
    const int64_t n = enteras + (sube ? 1 : 0);
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner) : TkxQueryLabelPageReport(owner)
{
    m_conexion = CreateFormsConnection(this).release();
    ReportName = QStringLiteral("Etiquetas Entradas/Salidas");
    DesignAllowed = true;
    dcLineas = CreateDataComponent<TdcDiarioMovProductosLin>(this, m_conexion, QStringLiteral("dcDiarioMovProductosLin"));
    dcCabecera = CreateDataComponent<TdcDiarioMovProductosCab>(this, m_conexion, QStringLiteral("dcDiarioMovProductosCab"));
    dcProductos = CreateDataComponent<products::TdcProductos>(this, m_conexion, QStringLiteral("dcProductos"));
    Calculados = CreateMemoryDataComponent<TmdCalculados>(this, QStringLiteral("Calculados"));
    Calculados->DataSet()->Open();
    Layout = DisenoEtiquetas(ComponentName(dcLineas->DataSet()), ComponentName(dcCabecera->DataSet()), QStringLiteral("Calculados"));
    GetSources().Add(dcLineas);
    for (const QString& campo : kClavePR305) {
        GetResultFields().Add(kLineasPR305, campo);
        GetOrder().Add(kLineasPR305, campo);
    }
    for (TDataSet* ds : {dcLineas->DataSet(), dcCabecera->DataSet(), dcProductos->DataSet(), static_cast<TDataSet*>(Calculados->DataSet())})
        DataSets.Add(ds);
}

bool TqrLiniaEtiquetas::SeleccionarLinea(const Variant& keyValues)
{
    const VariantList clave = keyValues.Elements();
    if (clave.size() < kClavePR305.size()) return false;
    return dcLineas->SelectByPK(VarArrayOf({Variant(clave[0].ToInt()), Variant(clave[1].ToString()), Variant(clave[2].ToInt())}));
}

void TqrLiniaEtiquetas::AfterCollectRecords()
{
    for (int i = 0; i < RecordsToPrint.Count(); ++i) {
        TkxRecordToPrint* r = RecordsToPrint.GetItem(i);
        if (!SeleccionarLinea(r->KeyValues)) continue;
        const QString descripcion = dcLineas->FieldByName(QStringLiteral("Descripcion"))->AsString();
        const int copias = EtiquetasLinea(descripcion, dcLineas->FieldByName(QStringLiteral("Unidades"))->AsCurrency());
        r->Text = Variant(descripcion);
        r->SetCopies(copias);
        if (copias == 0) r->SetSelected(false);
    }
}

void TqrLiniaEtiquetas::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    skip = false;
    if (currentCopy > 1) return;
    skip = !SeleccionarLinea(keyValues);
    if (skip) return;
    const auto texto = [this](const char* campo) { return dcLineas->FieldByName(QString::fromLatin1(campo))->AsString(); };
    dcCabecera->SelectByPKOrRaise(VarArrayOf({Variant(dcLineas->FieldByName(QStringLiteral("CodDiario"))->AsInteger()),
                                              Variant(texto("Numero"))}));
    dcProductos->SelectByPK(Variant(texto("Producto")));
    const TField* caducidad = dcLineas->FieldByName(QStringLiteral("FechaCaducidad"));
    const QString fecha = caducidad->IsNull() ? QString() : caducidad->AsDateTime().toString(QStringLiteral("ddMMyy"));
    TDataSet* c = Calculados->DataSet();
    while (!c->IsEmpty()) c->Delete();
    c->Append();
    c->FieldByName(QStringLiteral("ProductoYLote"))->SetAsString((texto("Producto") + u' ' + texto("NumeroSerie")).trimmed());
    c->FieldByName(QStringLiteral("ProductoLoteYFechaCaducidad"))
        ->SetAsString((texto("Producto") + u' ' + texto("NumeroSerie") + u' ' + fecha).trimmed());
    c->Post();
}

} // namespace qzPR305

namespace {
// The tag of "&PDF", as the page-report window's.
constexpr int kSalidaPDF = 2;
} // namespace

void TqzPR305::mfOnCreate()
{
    SetTitle(QStringLiteral("Etiquetas Entradas/Salidas"));
    report = new qzPR305::TqrLiniaEtiquetas(this);
    report->ReportName = Title();
    AskPrinter = false;
    SetReport(report);
    btnPDF = new QPushButton(QStringLiteral("&PDF"), FootPanel);
    btnPDF->setObjectName(QStringLiteral("btnPDF"));
    btnPDF->setProperty("tag", kSalidaPDF);
    static_cast<QHBoxLayout*>(FootPanel->layout())->addWidget(btnPDF);
    connect(btnPDF, &QPushButton::clicked, this, [this] { Guarded([this] { StartRun(kSalidaPDF); }); });
}

void TqzPR305::StartRun(int tag)
{
    if (tag != kSalidaPDF) {
        TkxModulePageLabels::StartRun(tag);
        return;
    }
    if (Running() || !Report()) return;
    OptionSheet->setFocus();
    RunMode = int(TkxPageReportOutput::proPDF);
    ReadOptionsSheet();
    BeforeRun();
    report->DocumentName = TkxModulePageReport::PdfDocumentName(windowTitle(), Session().CurrentCompanyName);
    Run();
}

void TqzPR305::Filtrar(int codDiario, const QString& numero)
{
    GetFieldFilters().Add(QStringLiteral("DiarioMovProductosLin"), QStringLiteral("CodDiario"), QString::number(codDiario));
    GetFieldFilters().Add(QStringLiteral("DiarioMovProductosLin"), QStringLiteral("Numero"), numero);
}

} // namespace stock
