#include "purchases/ui/qzPV302I.h"

#include "documents/ui/documentsPrint.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "masters/dmTransporte.h"
#include "masters/mastersCampos.h"
#include "products/dmProductos.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmProveedores.h"
#include "stock/dmMovimientos.h"

namespace purchases {

namespace {
const QString kCabPV302I = QStringLiteral("AlbaranesComprasCab");
const QString kCopiasPV302I = QStringLiteral("Copias");
} // namespace

// A detail band per note, each on a new page: the title, the note's
// number and date, the supplier's code and name, his note's number and
// the carrier; the lines' captions, one row per line (product,
// description, quantity, price, amount) and the lines' amounts added up.
QString DisenoAlbaranCompra()
{
    const QString cab = QStringLiteral("dcAlbaranesComprasCab");
    const QString lin = QStringLiteral("dcAlbaranesComprasLin");
    documents::TDisenoInforme d(QStringLiteral("AlbaranCompra_Form"));
    d.Detalle(QStringLiteral("Cabecera"), 150);
    d.Etiqueta(0, 0, 400, 28, QString::fromUtf8("ALBARÁN DE COMPRA"), true, 19);
    d.Etiqueta(0, 40, 120, 18, QString::fromUtf8("Nº Albarán:"), true);
    d.Campo(120, 40, 150, 18, cab, QStringLiteral("Numero"));
    d.Etiqueta(300, 40, 60, 18, QStringLiteral("Fecha:"), true);
    d.Campo(360, 40, 100, 18, cab, QStringLiteral("Fecha"));
    d.Etiqueta(0, 58, 120, 18, QStringLiteral("Proveedor:"), true);
    d.Campo(120, 58, 60, 18, cab, QStringLiteral("ComProveedor"));
    d.Campo(180, 58, 400, 18, cab, QStringLiteral("ComNombre"));
    d.Etiqueta(0, 76, 120, 18, QString::fromUtf8("Alb. Proveedor:"), true);
    d.Campo(120, 76, 150, 18, cab, QStringLiteral("ProvAlbaran"));
    d.Etiqueta(0, 94, 120, 18, QStringLiteral("Transportista:"), true);
    d.Campo(120, 94, 400, 18, QStringLiteral("dcTransportistas"), QStringLiteral("Descripcion"));
    d.ColumnasLineas(126, lin,
                     {{"Producto", "Producto", 0, 100, false},
                      {"Descripción", "Descripcion", 100, 300, false},
                      {"Cantidad", "Cantidad", 400, 70, true},
                      {"Precio", "PrecioCompra", 470, 80, true},
                      {"Importe", "Importe", 550, 90, true}});
    d.Pie(QStringLiteral("TotalesAlbaran"), QStringLiteral("Suma Importes:"), QStringLiteral("SumaImportes"));
    return d.Texto();
}

TqrCopiasAlbaranCompra::TqrCopiasAlbaranCompra(QObject* owner, const QString& nombre, const QString& diseno) : TkxQueryPageReport(owner)
{
    ReportName = nombre;
    DesignAllowed = true;
    Layout = diseno;
    Options.Add(kCopiasPV302I, kCopiasPV302I, ifInteger)->SetValue(Variant(1));
}

void TqrCopiasAlbaranCompra::PrepareOutput() { ApplyCopiesOption(kCopiasPV302I); }

namespace qzPV302I {

TqrReport::TqrReport(QObject* owner, TkxConnection* connection)
    : TqrCopiasAlbaranCompra(owner, QString::fromUtf8("Albarán de Compra"), DisenoAlbaranCompra())
{
    dcCabecera = CreateDataComponent<TdcAlbaranesComprasCab>(this, connection, QStringLiteral("dcAlbaranesComprasCab"));
    dcLineas = CreateDataComponent<TdcAlbaranesComprasLin>(this, connection, QStringLiteral("dcAlbaranesComprasLin"));
    dcProveedores = CreateDataComponent<TdcProveedores>(this, connection, QStringLiteral("dcProveedores"));
    dcTransportistas = CreateDataComponent<masters::TdcTransportistas>(this, connection, QStringLiteral("dcTransportistas"));
    dcProductos = CreateDataComponent<products::TdcProductos>(this, connection, QStringLiteral("dcProductos"));
    dcStocks = CreateDataComponent<stock::TdcProductosStocks>(this, connection, QStringLiteral("dcProductosStocks"));
    Totales = new TkxMemoryDataComponent(this, QStringLiteral("TotalesAlbaran"));
    Totales->Initialize();
    Totales->AddBCDField(QStringLiteral("SumaImportes"))->SetDisplayFormat(masters::FormatoEmpresa(QStringLiteral("FmtMoneda")));
    Totales->DataSet()->Open();
    GetSources().Add(dcCabecera);
    GetResultFields().Add(kCabPV302I, QStringLiteral("Numero"));
    GetOrder().Add(kCabPV302I, QStringLiteral("Numero"));
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{dcCabecera, dcLineas, dcProveedores, dcTransportistas,
                                                                        dcProductos, dcStocks})
        DataSets.Add(dc->Query());
    DataSets.Add(Totales->DataSet());
    // Each line as it prints: its product and the product's stock in the
    // line's warehouse.
    dcLineas->Query()->AfterScroll = [this](TDataSet*) {
        if (!m_sumando) LineaSeleccionada();
    };
}

void TqrReport::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    skip = false;
    if (currentCopy > 1) return;
    const Variant numero = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    skip = numero.IsNull() || !dcCabecera->SelectByPK(Variant(numero.ToString()));
    if (skip) return;
    const auto texto = [this](const char* campo) { return dcCabecera->FieldByName(QString::fromLatin1(campo))->AsString(); };
    dcProveedores->SelectByPK(dcCabecera->FieldByName(QStringLiteral("ComProveedor"))->Value());
    dcTransportistas->SelectByPK(Variant(texto("Transportista")));
    m_sumando = true;
    dcLineas->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(texto("Numero")), Variant(QStringLiteral("=")));
    Money suma;
    TDataSet* lin = dcLineas->Query();
    for (lin->First(); !lin->Eof(); lin->Next()) suma += lin->FieldByName(QStringLiteral("Importe"))->AsCurrency();
    m_sumando = false;
    TDataSet* t = Totales->DataSet();
    while (!t->IsEmpty()) t->Delete();
    t->Append();
    t->FieldByName(QStringLiteral("SumaImportes"))->SetAsCurrency(suma);
    t->Post();
    lin->First();
    LineaSeleccionada();
}

void TqrReport::LineaSeleccionada()
{
    TDataSet* lin = dcLineas->Query();
    if (!lin->Active() || lin->IsEmpty()) return;
    const QString producto = lin->FieldByName(QStringLiteral("Producto"))->AsString();
    dcProductos->SelectByPK(Variant(producto));
    dcStocks->SelectByPK(VarArrayOf({Variant(producto), Variant(lin->FieldByName(QStringLiteral("Almacen"))->AsString())}));
}

} // namespace qzPV302I

void TqzPV302I::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Imprimir Albarán de Compra"));
    report = new qzPV302I::TqrReport(this, Connection());
    SetReport(report);
}

} // namespace purchases
