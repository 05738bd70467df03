#include "sales/ui/qzVE302ET.h"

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

#include <QStringList>

#include <climits>
#include <initializer_list>

namespace sales {

namespace qzVE302ET {

namespace {

const QString kLineas = QStringLiteral("AlbaranesVentasLin");

QString Campo(TkxDataComponent* dc, const char* name) { return dc->FieldByName(QString::fromLatin1(name))->AsString(); }

} // namespace

int CopiasEtiquetaLinea(Money unidades)
{
    const int64_t u = unidades.Units();
    if (u <= 0) return 0;
    int64_t enteras = u / Money::Scale;
    const int64_t resto = u % Money::Scale;
    if (resto * 2 > Money::Scale || (resto * 2 == Money::Scale && enteras % 2 == 1)) ++enteras;
    return enteras > INT_MAX ? INT_MAX : static_cast<int>(enteras);
}

TEtiquetaLinea EtiquetaLinea(const QString& descripcion, Money unidades)
{
    if (descripcion.isEmpty()) return {false, 0};
    return {true, CopiasEtiquetaLinea(unidades)};
}

QString DisenoEtiquetasLineas()
{
    // Labels of 30 mm on a page of 100 x 100 mm: the line's description and
    // product, the customer and the note.
    const auto texto = [](const char* name, int left, int top, int width, const char* dataSet, const char* field) {
        return QStringList{QStringLiteral("      object %1: TkxQRDBText").arg(QString::fromLatin1(name)),
                           QStringLiteral("        Left = %1").arg(left),
                           QStringLiteral("        Top = %1").arg(top),
                           QStringLiteral("        Width = %1").arg(width),
                           QStringLiteral("        Height = 18"),
                           QStringLiteral("        DataSet = %1").arg(QString::fromLatin1(dataSet)),
                           QStringLiteral("        DataField = '%1'").arg(QString::fromLatin1(field)),
                           QStringLiteral("        DataSetName = '%1'").arg(QString::fromLatin1(dataSet)),
                           QStringLiteral("      end")};
    };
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
    lines << texto("qrDescripcion", 8, 4, 320, "dcAlbaranesVentasLin", "Descripcion")
          << texto("qrProducto", 8, 26, 150, "dcAlbaranesVentasLin", "Producto")
          << texto("qrCliente", 8, 48, 320, "dcClientes", "Nombre")
          << texto("qrAlbaran", 8, 70, 150, "dcAlbaranesVentasCab", "Numero");
    lines << QStringLiteral("    end") << QStringLiteral("  end");
    for (const char* ds : {"dcAlbaranesVentasLin", "dcAlbaranesVentasCab", "dcClientes"})
        lines << QStringLiteral("  object %1: TkxDesignDataSet").arg(QString::fromLatin1(ds)) << QStringLiteral("  end");
    lines << QStringLiteral("end");
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner, TkxConnection* connection) : TkxQueryLabelPageReport(owner)
{
    if (!connection) connection = CreateFormsConnection(this).release();
    ReportName = QString::fromUtf8("Etiquetas Líneas");
    DesignAllowed = true;
    Layout = DisenoEtiquetasLineas();
    dcLineas = CreateDataComponent<TdcAlbaranesVentasLin>(this, connection, QStringLiteral("dcAlbaranesVentasLin"));
    dcCabecera = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection, QStringLiteral("dcAlbaranesVentasCab"));
    dcProductos = CreateDataComponent<products::TdcProductos>(this, connection, QStringLiteral("dcProductos"));
    dcClientes = CreateDataComponent<TdcClientes>(this, connection, QStringLiteral("dcClientes"));
    dcFormasPago = CreateDataComponent<portfolio::TdcFormasPago>(this, connection, QStringLiteral("dcFormasPago"));
    dcVendedores = CreateDataComponent<TdcVendedores>(this, connection, QStringLiteral("dcVendedores"));
    dcTransportistas = CreateDataComponent<masters::TdcTransportistas>(this, connection, QStringLiteral("dcTransportistas"));
    GetSources().Add(dcLineas);
    GetResultFields().Add(kLineas, QStringLiteral("Numero"));
    GetResultFields().Add(kLineas, QStringLiteral("Linea"));
    GetOrder().Add(kLineas, QStringLiteral("Numero"));
    GetOrder().Add(kLineas, QStringLiteral("Linea"));
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{dcLineas, dcCabecera, dcProductos, dcClientes,
                                                                          dcFormasPago, dcVendedores, dcTransportistas})
        DataSets.Add(dc->DataSet());
}

bool TqrLiniaEtiquetas::SeleccionarLinea(const Variant& keyValues)
{
    if (!keyValues.IsArray()) return false;
    const auto& key = keyValues.ToArray();
    if (key.size() < 2) return false;
    return dcLineas->SelectByPK(VarArrayOf({Variant(key[0].ToString()), Variant(static_cast<long long>(key[1].ToInt64()))}));
}

void TqrLiniaEtiquetas::AfterCollectRecords()
{
    for (int i = 0; i < RecordsToPrint.Count(); ++i) {
        TkxRecordToPrint* r = RecordsToPrint.GetItem(i);
        if (!SeleccionarLinea(r->KeyValues)) continue;
        const QString descripcion = Campo(dcLineas, "Descripcion");
        const TEtiquetaLinea etiqueta = EtiquetaLinea(descripcion, dcLineas->FieldByName(QStringLiteral("Unidades"))->AsCurrency());
        if (!etiqueta.Seleccionada) {
            r->SetSelected(false);
            continue;
        }
        r->Text = Variant(descripcion);
        r->SetCopies(etiqueta.Copias);
    }
}

void TqrLiniaEtiquetas::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    // Later copies print what the first one selected.
    skip = false;
    if (currentCopy > 1) return;
    skip = !SeleccionarLinea(keyValues);
    if (skip) return;
    dcCabecera->SelectByPKOrRaise(Variant(Campo(dcLineas, "Numero")));
    dcClientes->SelectByPK(Variant(static_cast<long long>(dcCabecera->FieldByName(QStringLiteral("VenCliente"))->AsInteger())));
    dcProductos->SelectByPK(Variant(Campo(dcLineas, "Producto")));
    dcFormasPago->SelectByPK(Variant(Campo(dcCabecera, "FormaPago")));
    dcTransportistas->SelectByPK(Variant(Campo(dcCabecera, "Transportista")));
    dcVendedores->SelectByPK(Variant(Campo(dcCabecera, "Vendedor")));
}

} // namespace qzVE302ET

void TqzVE302ET::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Etiquetas Líneas"));
    report = new qzVE302ET::TqrLiniaEtiquetas(this);
    report->ReportName = Title();
    AskPrinter = false;
    SetReport(report);
}

} // namespace sales
