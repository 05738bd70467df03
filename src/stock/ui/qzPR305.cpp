/*
 * Prints label sheets for the lines of stock documents, with as many labels per line as it has
 * rounded units. A concrete report creates its line and header data on the report's own connection
 * and hands them to Iniciar, which builds the layout, the key order and the list of data sets.
 * Once the records are collected, each gets its copy count from its line. While printing, the
 * first copy of a record selects line, header and product and refills Calculados, and further
 * copies reuse that state. The window adds a PDF run beside the inherited ones.
 */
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
#include "stock/stockLectores.h"
#include "framework/data/kxQuery.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <climits>

namespace stock {

namespace qzPR305 {

namespace {

const QString kLineasPR305 = QStringLiteral("DiarioMovProductosLin");
// The order matters: SeleccionarLinea matches key values to these names by position.
const QStringList kClavePR305{QStringLiteral("CodDiario"), QStringLiteral("Numero"), QStringLiteral("Linea")};

// "Calculados": the texts a label prints besides the records.
class TmdCalculados : public TkxMemoryDataComponent {
public:
    TmdCalculados(QObject* owner, const QString& name, bool alergenos) : TkxMemoryDataComponent(owner, name), m_alergenos(alergenos) {}

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("ProductoYLote"), 255)->SetDisplayLabel(QStringLiteral("Producto y Lote"));
        AddStringField(QStringLiteral("ProductoLoteYFechaCaducidad"), 255)
            ->SetDisplayLabel(QStringLiteral("Producto, Lote y Fecha Caducidad"));
        // Defined only with the flag set; AcceptRecord writes the field under the same condition.
        if (m_alergenos) AddStringField(QStringLiteral("Alergenos"), 255);
    }

private:
    bool m_alergenos;
};

// Labels of 30 mm on a page of 100 x 100 mm: the description, the product
// and batch, and the document's number.
QString DisenoEtiquetas(const QString& lineas, const QString& cabecera, const QString& calculados)
{
    QStringList l{QStringLiteral("object EtiquetasLineas_Form: TkxDesignReport"), QStringLiteral("  object Report: TkxQuickReport"),
                  QStringLiteral("    Page.PaperSize = Custom"),                 QStringLiteral("    Page.Width = 100"),
                  QStringLiteral("    Page.Length = 100"),                       QStringLiteral("    Page.LeftMargin = 5"),
                  QStringLiteral("    Page.TopMargin = 5"),                      QStringLiteral("    Page.RightMargin = 5"),
                  QStringLiteral("    Page.BottomMargin = 5"),                   QStringLiteral("    object Detalle: TkxQRBand"),
                  QStringLiteral("      Height = 113"),                          QStringLiteral("      BandType = rbDetail")};
    // Each text is 18 high and the tops are 22 apart, which leaves a gap of 4. The last one ends
    // at 70 + 18 = 88, inside the band's height of 113.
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
    // Declares the three data sets under the same names the texts above refer to, so a renamed
    // component must reach both places through the parameters.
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
    // Doubling the remainder compares it with half a unit in whole numbers, free of floating point
    // error. 0.5 units ties on 0, which is even, and gives no label; 1.5 ties on 1, which is odd,
    // and gives 2; 1.6 is past the half and gives 2.
    const int64_t dobleResto = (u % Money::Scale) * 2;
    const bool sube = dobleResto > Money::Scale || (dobleResto == Money::Scale && (enteras & 1) != 0);
    const int64_t n = enteras + (sube ? 1 : 0);
    // Caps the count, since a larger 64-bit value would not survive the cast to int.
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

TqrEtiquetasLineasStock::TqrEtiquetasLineasStock(QObject* owner, const QString& nombre, const QString& tabla, const QStringList& clave,
                                                 bool alergenos)
    : TkxQueryLabelPageReport(owner), m_tabla(tabla), m_clave(clave), m_alergenos(alergenos)
{
    // The smart pointer gives up the connection here; the raw pointer serves the product data, the
    // allergen query and, through Conexion(), the components of the derived reports.
    m_conexion = CreateFormsConnection(this).release();
    ReportName = nombre;
    DesignAllowed = true;
}

// Runs from the derived constructor, after it has created both components on Conexion(): their
// data set names go into the layout, so neither may be null.
void TqrEtiquetasLineasStock::Iniciar(TkxDataComponent* lineas, TkxDataComponent* cabecera)
{
    m_lineas = lineas;
    dcProductos = CreateDataComponent<products::TdcProductos>(this, m_conexion, QStringLiteral("dcProductos"));
    Calculados = CreateMemoryDataComponent<TmdCalculados>(this, QStringLiteral("Calculados"), m_alergenos);
    // Must be open before AcceptRecord deletes and appends records in it.
    Calculados->DataSet()->Open();
    Layout = DisenoEtiquetas(ComponentName(lineas->DataSet()), ComponentName(cabecera->DataSet()), QStringLiteral("Calculados"));
    GetSources().Add(lineas);
    // The key fields are both fetched and sorted by, in the order of m_clave, so labels come out
    // in key order, for a journal by kind, number and line.
    for (const QString& campo : m_clave) {
        GetResultFields().Add(m_tabla, campo);
        GetOrder().Add(m_tabla, campo);
    }
    for (TDataSet* ds : {lineas->DataSet(), cabecera->DataSet(), dcProductos->DataSet(), static_cast<TDataSet*>(Calculados->DataSet())})
        DataSets.Add(ds);
}

// Moves the line data to the record with this key. Each value is converted to text or integer
// according to the type of its field, because the lookup goes by the table's own key types. A key
// with too few values gives false, and values beyond the key's length are ignored.
bool TqrEtiquetasLineasStock::SeleccionarLinea(const Variant& keyValues)
{
    const VariantList clave = keyValues.Elements();
    if (clave.size() < m_clave.size()) return false;
    VariantList valores;
    for (qsizetype i = 0; i < m_clave.size(); ++i) {
        const TField* f = m_lineas->FieldByName(m_clave[i]);
        valores << (f->DataType() == TFieldType::String ? Variant(clave[i].ToString()) : Variant(clave[i].ToInt()));
    }
    return m_lineas->SelectByPK(Variant(valores));
}

// Joins the product's codes within the current company, in ascending order, as in "1, 7". A
// product without rows gives an empty text.
QString TqrEtiquetasLineasStock::Alergenos(const QString& producto)
{
    TkxQuery q;
    q.SetConnection(m_conexion);
    q.SetSQLText(QStringLiteral("SELECT Alergeno FROM ProductosAlergenos WHERE Empresa = :Empresa AND Producto = :Producto ORDER BY Alergeno"));
    q.ParamByName(QStringLiteral("Empresa")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("Producto")).SetAsString(producto);
    q.Open();
    QStringList codigos;
    for (q.First(); !q.Eof(); q.Next()) codigos << q.Fields()[0]->AsString();
    return codigos.join(QStringLiteral(", "));
}

void TqrEtiquetasLineasStock::AfterCollectRecords()
{
    for (int i = 0; i < RecordsToPrint.Count(); ++i) {
        TkxRecordToPrint* r = RecordsToPrint.GetItem(i);
        // A record whose line can't be selected keeps the text, copies and selection it came with.
        if (!SeleccionarLinea(r->KeyValues)) continue;
        const int copias = Etiquetas();
        r->Text = Variant(m_lineas->FieldByName(QStringLiteral("Descripcion"))->AsString());
        r->SetCopies(copias);
        // A line that rounds to no labels, such as one of 0.5 units, stays in the list but is
        // deselected.
        if (copias == 0) r->SetSelected(false);
    }
}

void TqrEtiquetasLineasStock::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    skip = false;
    // Further copies of a label print the same data, so the selections and Calculados from the
    // first copy stay in place and no query is repeated.
    if (currentCopy > 1) return;
    skip = !SeleccionarLinea(keyValues);
    if (skip) return;
    const auto texto = [this](const char* campo) { return m_lineas->FieldByName(QString::fromLatin1(campo))->AsString(); };
    const QString lote = m_lineas->FieldByName(CampoLote)->AsString();
    // Header and product are looked up from fields of the line just selected, so neither can come
    // before SeleccionarLinea.
    SeleccionarCabecera();
    dcProductos->SelectByPK(Variant(texto("Producto")));
    const TField* caducidad = m_lineas->FieldByName(QStringLiteral("FechaCaducidad"));
    // Emptied before the append, so that Calculados holds just the record of the label being
    // printed.
    TDataSet* c = Calculados->DataSet();
    while (!c->IsEmpty()) c->Delete();
    c->Append();
    c->FieldByName(QStringLiteral("ProductoYLote"))->SetAsString(ProductoYLote(texto("Producto"), lote));
    // A line without expiry date passes an invalid QDateTime instead of reading a null field as a
    // date.
    c->FieldByName(QStringLiteral("ProductoLoteYFechaCaducidad"))
        ->SetAsString(ProductoLoteYFechaCaducidad(texto("Producto"), lote,
                                                  caducidad->IsNull() ? QDateTime() : caducidad->AsDateTime()));
    if (m_alergenos) c->FieldByName(QStringLiteral("Alergenos"))->SetAsString(Alergenos(texto("Producto")));
    c->Post();
}

// The base constructor has already made the connection, so Conexion() is usable here. The final
// false leaves allergens out of Calculados.
TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner)
    : TqrEtiquetasLineasStock(owner, QStringLiteral("Etiquetas Entradas/Salidas"), kLineasPR305, kClavePR305, false)
{
    dcLineas = CreateDataComponent<TdcDiarioMovProductosLin>(this, Conexion(), QStringLiteral("dcDiarioMovProductosLin"));
    dcCabecera = CreateDataComponent<TdcDiarioMovProductosCab>(this, Conexion(), QStringLiteral("dcDiarioMovProductosCab"));
    Iniciar(dcLineas, dcCabecera);
}

int TqrLiniaEtiquetas::Etiquetas() const
{
    return EtiquetasLinea(dcLineas->FieldByName(QStringLiteral("Descripcion"))->AsString(),
                          dcLineas->FieldByName(QStringLiteral("Unidades"))->AsCurrency());
}

// Uses the first two parts of the line's key, kind and number. A missing header raises instead of
// printing a label with the data of another journal.
void TqrLiniaEtiquetas::SeleccionarCabecera()
{
    dcCabecera->SelectByPKOrRaise(VarArrayOf({Variant(dcLineas->FieldByName(QStringLiteral("CodDiario"))->AsInteger()),
                                              Variant(dcLineas->FieldByName(QStringLiteral("Numero"))->AsString())}));
}

} // namespace qzPR305

namespace {
// The tag of "&PDF", as the page-report window's.
constexpr int kSalidaPDF = 2;
} // namespace

// Called once from mfOnCreate of the concrete window, with a report already built. The report
// takes the window's title as its name, replacing the one given in its constructor.
void TqzEtiquetasStock::Preparar(const QString& titulo, TkxQueryLabelPageReport* informe)
{
    SetTitle(titulo);
    informe->ReportName = Title();
    AskPrinter = false;
    SetReport(informe);
    btnPDF = new QPushButton(QStringLiteral("&PDF"), FootPanel);
    btnPDF->setObjectName(QStringLiteral("btnPDF"));
    btnPDF->setProperty("tag", kSalidaPDF);
    // The cast is unchecked and relies on the foot panel having a horizontal box layout.
    static_cast<QHBoxLayout*>(FootPanel->layout())->addWidget(btnPDF);
    // The click goes through the virtual StartRun with the PDF tag, inside Guarded like a nested
    // call, so a derived window can still step in.
    connect(btnPDF, &QPushButton::clicked, this, [this] { Guarded([this] { StartRun(kSalidaPDF); }); });
}

void TqzEtiquetasStock::StartRun(int tag)
{
    if (tag != kSalidaPDF) {
        TkxModulePageLabels::StartRun(tag);
        return;
    }
    // A second click during a run, or a window without a report, does nothing.
    if (Running() || !Report()) return;
    OptionSheet->setFocus();
    // The output mode is set and the options are read before BeforeRun; the document name follows
    // it and must be in place when Run starts.
    RunMode = int(TkxPageReportOutput::proPDF);
    ReadOptionsSheet();
    BeforeRun();
    if (auto* informe = dynamic_cast<TkxQueryPageReport*>(Report()))
        informe->DocumentName = TkxModulePageReport::PdfDocumentName(windowTitle(), Session().CurrentCompanyName);
    Run();
}

void TqzPR305::mfOnCreate()
{
    // The report's constructor already creates its data and layout, so it is complete when
    // Preparar attaches it.
    report = new qzPR305::TqrLiniaEtiquetas(this);
    Preparar(QStringLiteral("Etiquetas Entradas/Salidas"), report);
}

// Narrows the lines to one journal by adding two filters, both given as text. Calls add up:
// nothing here clears earlier filters, so it is meant for a newly created window.
void TqzPR305::Filtrar(int codDiario, const QString& numero)
{
    GetFieldFilters().Add(QStringLiteral("DiarioMovProductosLin"), QStringLiteral("CodDiario"), QString::number(codDiario));
    GetFieldFilters().Add(QStringLiteral("DiarioMovProductosLin"), QStringLiteral("Numero"), numero);
}

} // namespace stock
