/*
 * Prints labels for the lines of a sales document, with the number of copies taken from each
 * line's units. The subclass constructor makes the lines and header components and passes them to
 * PrepararLineas, which sets up the query, its key and the standard design. Once the records are
 * collected, AfterCollectRecords gives each its text and copies; at print time AcceptRecord
 * selects the line again, then its header, then the records these name. Both steps find a line
 * through SeleccionarLinea, which relies on the result columns having the order of m_clave.
 */
#include "sales/ui/qzVE302ET.h"

#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "masters/dmTransporte.h"
#include "portfolio/dmFormasPago.h"
#include "products/dmProductos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/dmVendedores.h"

#include <climits>
#include <initializer_list>

namespace sales {

namespace {

QString TextoCampo(TkxDataComponent* dc, const char* name) { return dc->FieldByName(QString::fromLatin1(name))->AsString(); }

// Labels of 30 mm on a page of 100 x 100 mm: the line's description and
// product, the customer and the document's number, the line and its header
// being the data sets named.
QString DisenoEtiquetasLineas(const QString& lineas, const QString& cabecera)
{
    // Writes one text object of the design as lines of nested object text. The indentation places
    // it inside the band, and the data set appears both as a reference and as a quoted name.
    const auto texto = [](const char* name, int left, int top, int width, const QString& dataSet, const char* field) {
        return QStringList{QStringLiteral("      object %1: TkxQRDBText").arg(QString::fromLatin1(name)),
                           QStringLiteral("        Left = %1").arg(left),
                           QStringLiteral("        Top = %1").arg(top),
                           QStringLiteral("        Width = %1").arg(width),
                           QStringLiteral("        Height = 18"),
                           QStringLiteral("        DataSet = %1").arg(dataSet),
                           QStringLiteral("        DataField = '%1'").arg(QString::fromLatin1(field)),
                           QStringLiteral("        DataSetName = '%1'").arg(dataSet),
                           QStringLiteral("      end")};
    };
    // Must equal the component name the report's constructor gives its customers component,
    // because the design finds its data by name.
    const QString clientes = QStringLiteral("dcClientes");
    QStringList lines{QStringLiteral("object EtiquetasLineas_Form: TkxDesignReport"),
                      QStringLiteral("  object Report: TkxQuickReport"),
                      QStringLiteral("    Page.PaperSize = Custom"),
                      QStringLiteral("    Page.Width = 100"),
                      QStringLiteral("    Page.Length = 100"),
                      QStringLiteral("    Page.LeftMargin = 5"),
                      QStringLiteral("    Page.TopMargin = 5"),
                      QStringLiteral("    Page.RightMargin = 5"),
                      QStringLiteral("    Page.BottomMargin = 5"),
                      QStringLiteral("    object Detalle: TkxQRBand"),
                      QStringLiteral("      Height = 113"),
                      QStringLiteral("      BandType = rbDetail")};
    lines << texto("qrDescripcion", 8, 4, 320, lineas, "Descripcion") << texto("qrProducto", 8, 26, 150, lineas, "Producto")
          << texto("qrCliente", 8, 48, 320, clientes, "Nombre") << texto("qrAlbaran", 8, 70, 150, cabecera, "Numero");
    lines << QStringLiteral("    end") << QStringLiteral("  end");
    // Every data set the text objects refer to is declared here as well; a new object on another
    // data set needs its name added to this list.
    for (const QString& ds : {lineas, cabecera, clientes})
        lines << QStringLiteral("  object %1: TkxDesignDataSet").arg(ds) << QStringLiteral("  end");
    lines << QStringLiteral("end");
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

// ------------------------------------------------------------ a line's labels

namespace qzVE302ET {

int CopiasEtiquetaLinea(Money unidades)
{
    const int64_t u = unidades.Units();
    if (u <= 0) return 0;
    int64_t enteras = u / Money::Scale;
    const int64_t resto = u % Money::Scale;
    if (resto * 2 > Money::Scale || (resto * 2 == Money::Scale && enteras % 2 == 1)) ++enteras;
    // The whole part is 64 bits wide, so it is capped before the conversion to int.
    return enteras > INT_MAX ? INT_MAX : static_cast<int>(enteras);
}

TEtiquetaLinea EtiquetaLinea(const QString& descripcion, Money unidades)
{
    // The description decides before the units do: a line with 5 units and no description still
    // gets no labels. The text is not trimmed, so one made of blanks counts as a description.
    if (descripcion.isEmpty()) return {false, 0};
    return {true, CopiasEtiquetaLinea(unidades)};
}

} // namespace qzVE302ET

// ------------------------------------------------------------ the report over a document's lines

TqrEtiquetasLineasVentas::TqrEtiquetasLineasVentas(QObject* owner, TkxConnection* connection)
    : TkxQueryLabelPageReport(owner), m_conexion(connection)
{
    // The report is passed as owner when the connection is made, and release() ends the smart
    // pointer's hold, so the connection outlives this constructor.
    if (!m_conexion) m_conexion = CreateFormsConnection(this).release();
    ReportName = QString::fromUtf8("Etiquetas Líneas");
    DesignAllowed = true;
    dcProductos = CreateDataComponent<products::TdcProductos>(this, m_conexion, QStringLiteral("dcProductos"));
    dcClientes = CreateDataComponent<TdcClientes>(this, m_conexion, QStringLiteral("dcClientes"));
    dcFormasPago = CreateDataComponent<portfolio::TdcFormasPago>(this, m_conexion, QStringLiteral("dcFormasPago"));
    dcVendedores = CreateDataComponent<TdcVendedores>(this, m_conexion, QStringLiteral("dcVendedores"));
    dcTransportistas = CreateDataComponent<masters::TdcTransportistas>(this, m_conexion, QStringLiteral("dcTransportistas"));
}

void TqrEtiquetasLineasVentas::PrepararLineas(TkxDataComponent* lineas, TkxDataComponent* cabecera, const QStringList& clave)
{
    m_lineas = lineas;
    m_cabecera = cabecera;
    m_clave = clave;
    // The design takes the names of the data sets from the components given, which is why the same
    // text serves different kinds of document.
    Layout = DisenoEtiquetasLineas(ComponentName(lineas->DataSet()), ComponentName(cabecera->DataSet()));
    GetSources().Add(lineas);
    // The key fields are added in the order of clave, as result columns and then as sort order.
    // SeleccionarLinea matches the key values to m_clave by position, so the two must not diverge.
    for (const QString& campo : clave) GetResultFields().Add(lineas->TableName(), campo);
    for (const QString& campo : clave) GetOrder().Add(lineas->TableName(), campo);
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{lineas, cabecera, dcProductos, dcClientes, dcFormasPago,
                                                                          dcVendedores, dcTransportistas})
        DataSets.Add(dc->DataSet());
}

bool TqrEtiquetasLineasVentas::SeleccionarLinea(const Variant& keyValues)
{
    if (!keyValues.IsArray()) return false;
    const auto& key = keyValues.ToArray();
    // A shorter key cannot identify a line and is refused; values beyond the length of m_clave are
    // ignored.
    if (key.size() < m_clave.size()) return false;
    // The key's values as the line's fields take them: a text or a number.
    VariantList valores;
    // Position i of the key belongs to field i of m_clave: for Numero and Linea, value 0 is the
    // note's number and value 1 the line. Each value is converted by its field's type, since the
    // query may deliver it in another one.
    for (int i = 0; i < m_clave.size(); ++i) {
        if (m_lineas->FieldByName(m_clave.at(i))->DataType() == TFieldType::String) valores << Variant(key.at(i).ToString());
        else valores << Variant(static_cast<long long>(key.at(i).ToInt64()));
    }
    return m_lineas->SelectByPK(VarArrayOf(valores));
}

void TqrEtiquetasLineasVentas::AfterCollectRecords()
{
    for (int i = 0; i < RecordsToPrint.Count(); ++i) {
        TkxRecordToPrint* r = RecordsToPrint.GetItem(i);
        if (!SeleccionarLinea(r->KeyValues)) continue;
        const QString descripcion = TextoCampo(m_lineas, "Descripcion");
        const qzVE302ET::TEtiquetaLinea etiqueta =
            qzVE302ET::EtiquetaLinea(descripcion, m_lineas->FieldByName(QStringLiteral("Unidades"))->AsCurrency());
        // Leaving here skips the text and the copies. A line with a description but 0 units does
        // not come this way: its selection is untouched and it gets 0 copies.
        if (!etiqueta.Seleccionada) {
            r->SetSelected(false);
            continue;
        }
        r->Text = Variant(descripcion);
        r->SetCopies(etiqueta.Copias);
    }
}

void TqrEtiquetasLineasVentas::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    // Later copies print what the first one selected.
    skip = false;
    // Relies on the first copy of the same record having been accepted just before, so that its
    // line, header and related records are still selected.
    if (currentCopy > 1) return;
    skip = !SeleccionarLinea(keyValues);
    if (skip) return;
    // The order matters: the header is found through the selected line, and the customer, payment
    // method, carrier and agent are then read from the header. The results of these last
    // selections are not tested, so a missing record does not stop the label.
    SeleccionarCabecera();
    dcClientes->SelectByPK(Variant(static_cast<long long>(m_cabecera->FieldByName(QStringLiteral("VenCliente"))->AsInteger())));
    dcProductos->SelectByPK(Variant(TextoCampo(m_lineas, "Producto")));
    dcFormasPago->SelectByPK(Variant(TextoCampo(m_cabecera, "FormaPago")));
    dcTransportistas->SelectByPK(Variant(TextoCampo(m_cabecera, "Transportista")));
    dcVendedores->SelectByPK(Variant(TextoCampo(m_cabecera, "Vendedor")));
}

void PrepararVentanaEtiquetasLineas(TkxModulePageLabels& ventana, TqrEtiquetasLineasVentas* report)
{
    ventana.SetTitle(QString::fromUtf8("Etiquetas Líneas"));
    // Replaces the name given in the report's constructor, and so has to follow SetTitle.
    report->ReportName = ventana.Title();
    ventana.AskPrinter = false;
    ventana.SetReport(report);
}

// ------------------------------------------------------------ delivery notes

namespace qzVE302ET {

TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner, TkxConnection* connection) : TqrEtiquetasLineasVentas(owner, connection)
{
    dcLineas = CreateDataComponent<TdcAlbaranesVentasLin>(this, Conexion(), QStringLiteral("dcAlbaranesVentasLin"));
    dcCabecera = CreateDataComponent<TdcAlbaranesVentasCab>(this, Conexion(), QStringLiteral("dcAlbaranesVentasCab"));
    // Called from this constructor and not the base one, because the two components have to exist
    // first. Numero and Linea together identify a line.
    PrepararLineas(dcLineas, dcCabecera, {QStringLiteral("Numero"), QStringLiteral("Linea")});
}

// Raises when the note is missing, unlike the line's own selection, whose failure merely skips the
// record.
void TqrLiniaEtiquetas::SeleccionarCabecera() { dcCabecera->SelectByPKOrRaise(Variant(TextoCampo(dcLineas, "Numero"))); }

} // namespace qzVE302ET

void TqzVE302ET::mfOnCreate()
{
    // No connection is passed, so the report opens one of its own; the window is its owner.
    report = new qzVE302ET::TqrLiniaEtiquetas(this);
    PrepararVentanaEtiquetasLineas(*this, report);
}

} // namespace sales
