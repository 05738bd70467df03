/*
 * Prints the document of a transfer. The query yields transfer numbers, and AcceptRecord loads the
 * header, the lines to print, both warehouses and the carrier. A listener on the lines keeps the
 * product component in step with the current line. The design finds the components by name, so the
 * names given in the constructor and those in DisenoTraspaso must agree. The window creates the
 * report and ends with mrOk after a run.
 */
#include "stock/ui/qzPR335I.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "masters/dmTransporte.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "stock/dmTraspasos.h"
#include "stock/stockLectores.h"
#include "stock/ui/stockDisenosInformes.h"

namespace stock {

namespace qzPR335I {

namespace {
const QString kCabImprimir = QStringLiteral("TraspasosProductosCab");
const QString kCopiasImprimir = QStringLiteral("Copias");
} // namespace

TqrReport::TqrReport(QObject* owner) : TkxQueryPageReport(owner)
{
    ReportName = QStringLiteral("Imprimir Traspaso");
    DesignAllowed = true;
    Layout = DisenoTraspaso();
    // Without release() the smart pointer would destroy the connection at the end of this
    // statement, while the six components created next still work on it.
    TkxConnection* conexion = CreateFormsConnection(this).release();
    dcCabecera = CreateDataComponent<TdcTraspasosProductosCab>(this, conexion, QStringLiteral("dcTraspasosProductosCab"));
    dcLineas = CreateDataComponent<TdcTraspasosProductosLin>(this, conexion, QStringLiteral("dcTraspasosProductosLin"));
    dcProductos = CreateDataComponent<products::TdcProductos>(this, conexion, QStringLiteral("dcProductos"));
    dcAlmacenOrigen = CreateDataComponent<products::TdcAlmacenes>(this, conexion, QStringLiteral("dcAlmacenOrigen"));
    dcAlmacenDestino = CreateDataComponent<products::TdcAlmacenes>(this, conexion, QStringLiteral("dcAlmacenDestino"));
    dcTransportistas = CreateDataComponent<masters::TdcTransportistas>(this, conexion, QStringLiteral("dcTransportistas"));
    // Only the header is a query source; the other components are filled by AcceptRecord and by
    // the listener, one transfer at a time.
    GetSources().Add(dcCabecera);
    GetResultFields().Add(kCabImprimir, QStringLiteral("Numero"));
    GetOrder().Add(kCabImprimir, QStringLiteral("Numero"));
    for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(dcCabecera), static_cast<TkxDataComponent*>(dcLineas),
                                 static_cast<TkxDataComponent*>(dcProductos), static_cast<TkxDataComponent*>(dcAlmacenOrigen),
                                 static_cast<TkxDataComponent*>(dcAlmacenDestino), static_cast<TkxDataComponent*>(dcTransportistas)})
        DataSets.Add(dc->Query());
    // The same text serves as caption and as name, and PrepareOutput looks the option up by that
    // name.
    Options.Add(kCopiasImprimir, kCopiasImprimir, ifInteger)->SetValue(Variant(1));
    // Each line shown brings its product.
    dcLineas->DataSet()->AddListener([this](TDataChange cambio, TField*) {
        // Opened covers the first line and Scrolled the following ones; other changes do not move
        // to another line, so they need no new product lookup.
        if (cambio != TDataChange::Scrolled && cambio != TDataChange::Opened) return;
        // A transfer without lines to print opens an empty set, which has no product code to look
        // up; dcProductos is then left as it was.
        if (dcLineas->DataSet()->Active() && !dcLineas->DataSet()->IsEmpty())
            dcProductos->SelectByPK(dcLineas->FieldByName(QStringLiteral("Producto"))->Value());
    });
}

void TqrReport::PrepareOutput()
{
    TkxQueryPageReport::PrepareOutput();
    const Variant v = Options.FindByName(kCopiasImprimir)->GetValue();
    // A null option is passed as 0, which lies outside the accepted range just as 101 does, and so
    // ends as one copy.
    SetCopies(CopiasImpresion(v.IsNull() ? 0 : v.ToInt()));
}

void TqrReport::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    // The page shows no copy number, so later copies reuse what copy 1 loaded: with three copies
    // the lookups below run once for the transfer. The packing list, which prints its copy number,
    // has to refresh its variables each time.
    if (currentCopy != 1) return;
    const Variant numero = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    // The lookup both tests that the transfer exists and loads the header whose fields give the
    // keys used below.
    skip = numero.IsNull() || !dcCabecera->SelectByPK(numero);
    if (skip) return;
    // Fields, values and operators are matched by position, so a new condition needs an entry in
    // all three lists. Opening the lines also triggers the listener, which brings the first line's
    // product.
    dcLineas->SelectWhere({QStringLiteral("Numero"), QStringLiteral("Imprimir")}, 0, QStringLiteral("Linea"),
                          VariantList{numero, Variant(1)}, VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
    // The results of these three lookups are ignored: a transfer without a carrier, or with a
    // warehouse that is not found, still prints.
    dcAlmacenOrigen->SelectByPK(dcCabecera->FieldByName(QStringLiteral("AlmacenOrigen"))->Value());
    dcAlmacenDestino->SelectByPK(dcCabecera->FieldByName(QStringLiteral("AlmacenDestino"))->Value());
    dcTransportistas->SelectByPK(dcCabecera->FieldByName(QStringLiteral("Transportista"))->Value());
}

// Titles at height 80 and cells of the line band use the same left edges and widths and must be
// changed together. The columns follow one another without gaps: 0+120=120, 120+220=340,
// 340+90=430, then three of 70 up to 640.
QString DisenoTraspaso()
{
    const QString cab = QStringLiteral("dcTraspasosProductosCab"), lin = QStringLiteral("dcTraspasosProductosLin");
    TDisenoPagina d(QStringLiteral("Traspaso"));
    d.Banda(QStringLiteral("Cabecera"), 100);
    d.Rotulo(0, 0, 300, QStringLiteral("TRASPASO DE ALMACÉN"));
    d.Rotulo(0, 26, 90, QStringLiteral("Número:"));
    d.Dato(90, 26, 140, cab, QStringLiteral("Numero"));
    d.Rotulo(260, 26, 60, QStringLiteral("Fecha:"));
    d.Dato(320, 26, 140, cab, QStringLiteral("Fecha"));
    d.Rotulo(0, 50, 90, QStringLiteral("Origen:"));
    d.Dato(90, 50, 200, QStringLiteral("dcAlmacenOrigen"), QStringLiteral("Descripcion"));
    d.Rotulo(320, 50, 90, QStringLiteral("Destino:"));
    d.Dato(410, 50, 230, QStringLiteral("dcAlmacenDestino"), QStringLiteral("Descripcion"));
    d.Rotulo(0, 80, 120, QStringLiteral("Producto"));
    d.Rotulo(120, 80, 220, QString::fromUtf8("Descripción"));
    d.Rotulo(340, 80, 90, QStringLiteral("Lote"));
    d.Rotulo(430, 80, 70, QStringLiteral("Cantidad"));
    d.Rotulo(500, 80, 70, QStringLiteral("Unidades"));
    d.Rotulo(570, 80, 70, QStringLiteral("Envases"));
    d.Banda(QStringLiteral("Lineas"), 18, lin);
    d.Dato(0, 0, 120, lin, QStringLiteral("Producto"));
    d.Dato(120, 0, 220, lin, QStringLiteral("Descripcion"));
    d.Dato(340, 0, 90, lin, QStringLiteral("NumeroSerie"));
    d.Dato(430, 0, 70, lin, QStringLiteral("Cantidad"));
    d.Dato(500, 0, 70, lin, QStringLiteral("Unidades"));
    d.Dato(570, 0, 70, lin, QStringLiteral("Envases"));
    return d.Texto({cab, lin, QStringLiteral("dcProductos"), QStringLiteral("dcAlmacenOrigen"), QStringLiteral("dcAlmacenDestino"),
                    QStringLiteral("dcTransportistas")});
}

} // namespace qzPR335I

void TqzPR335I::mfOnCreate()
{
    SetTitle(QStringLiteral("Imprimir Traspaso"));
    report = new qzPR335I::TqrReport(this);
    SetReport(report);
}

void TqzPR335I::AfterRun()
{
    // The base class finishes its own work first, because the modal result set next closes the
    // window.
    TkxModulePageReport::AfterRun();
    SetModalResult(mrOk);
}

} // namespace stock
