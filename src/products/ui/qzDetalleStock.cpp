/*
 * Two stock detail reports open from a product: order lines and stock movements. TqzDetalleStock
 * turns the product and warehouse it receives into filters on m_tabla, so a derived window has to
 * set that table in mfOnCreate, before BeforeShowModule runs. TqrDetallePedidos knows no concrete
 * tables; a TLado tells it the tables, the status filter, the window to open and how to create its
 * components. Both reports split the drill-down key at the same separator to find the document to
 * show.
 */
#include "products/ui/qzDetalleStock.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/dmProductos.h"
#include "purchases/dmDocumentosCompras.h"
#include "stock/dmMovimientos.h"
#include "stock/pcExtractoProducto.h"

namespace products {

namespace {
const QString kProductosDetalle = QStringLiteral("Productos");
const QString kMovimientosDetalle = QStringLiteral("Movimientos");
const QString kSoloTotalesDetalle = QStringLiteral("SoloTotales");
// The drill-down key's separator (the line report's).
constexpr QChar kSeparadorDetalle = QChar(8);
} // namespace

TqrDetallePedidos::TqrDetallePedidos(QObject* owner, const TLado& lado) : TkxQueryLineReport(owner), m_lado(lado)
{
    // release() takes the connection out of the smart pointer, which would otherwise delete it at
    // the end of this statement while the components below still use it.
    TkxConnection* conexion = CreateFormsConnection(this).release();
    TkxDataComponent* lineas = lado.Lineas(this, conexion);
    GetSources().Add(lado.Cabecera(this, conexion));
    GetSources().Add(lineas);
    GetSources().Add(CreateDataComponent<TdcProductos>(this, conexion));
    // The order matters: DrillDown expects the document number as the second part of the key.
    for (const char* f : {"TipoDoc", "Numero"}) DrillDownFields.Add(lado.TablaLin, QString::fromLatin1(f));
    Options.Add(QStringLiteral("Solo Totales"), kSoloTotalesDetalle, ifBoolean)->SetValue(false);
    // Every field of the line component.
    for (TField* f : lineas->Query()->Fields()) DesignColumns.Add(f->FieldName(), lado.TablaLin);
    GetOrder().Add(lado.TablaCab, QStringLiteral("Numero"));
}

void TqrDetallePedidos::DefineQuery(TkxQueryMaker* maker)
{
    maker->Joins.Add(m_lado.TablaCab, QStringLiteral("Empresa;TipoDoc;Numero"), m_lado.TablaLin, QStringLiteral("Empresa;TipoDoc;Numero"), 0);
    maker->Joins.Add(m_lado.TablaLin, QStringLiteral("Empresa;Producto"), kProductosDetalle, QStringLiteral("Empresa;Codigo"), 0);
    // DrillDown opens its window with the same document type, 2, so the two must be changed
    // together.
    maker->Filters.Add(m_lado.TablaCab, QStringLiteral("TipoDoc"))->Expression = QStringLiteral("2");
    maker->Filters.Add(m_lado.TablaCab, QStringLiteral("Estado"))->Expression = m_lado.Estado;
    SetOnlyTotals(Options.FindByName(kSoloTotalesDetalle)->GetValue().ToBool());
}

// A key made of "2", the separator and " 1045" splits into two parts and opens the window on the
// pair 2 and "1045". The type is not taken from the key, because the query lets only that one
// through. A key with fewer than two parts is ignored.
void TqrDetallePedidos::DrillDown(const QString& key)
{
    const QStringList partes = key.split(kSeparadorDetalle);
    if (partes.size() < 2) return;
    TkxModuleForm* w = CreateModule(m_lado.Ventana);
    if (!w) return;
    w->Link().InputValue = VarArrayOf({Variant(2), Variant(partes.at(1).trimmed())});
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

// The link value may be a single product or an array of product and warehouse. value() returns an
// empty Variant for a missing position, so a single value simply leaves the warehouse unfiltered.
// Values already set in Producto or Almacen win over the link.
void TqzDetalleStock::BeforeShowModule()
{
    // The filters go in before the view builds the options sheet.
    const VariantList valores = Link().InputValue.IsArray() ? Link().InputValue.Elements() : VariantList{Link().InputValue};
    if (Producto.isEmpty() && !valores.value(0).IsEmpty()) Producto = valores.value(0).ToString().trimmed();
    if (Almacen.isEmpty() && !valores.value(1).IsEmpty()) Almacen = valores.value(1).ToString().trimmed();
    if (!Producto.isEmpty()) GetFieldFilters().Add(m_tabla, QStringLiteral("Producto"), Producto);
    if (!Almacen.isEmpty()) GetFieldFilters().Add(m_tabla, QStringLiteral("Almacen"), Almacen);
    TkxModuleLinesReport::BeforeShowModule();
}

TqrDetallePedidos* PrepararDetallePedidos(TqzDetalleStock* window, const QString& titulo, const TqrDetallePedidos::TLado& lado)
{
    window->SetTitle(titulo);
    auto* report = new TqrDetallePedidos(window, lado);
    window->SetReport(report);
    return report;
}

void TqzPR002R::mfOnCreate()
{
    m_tabla = QStringLiteral("DocumentosComprasLin");
    TqrDetallePedidos::TLado lado;
    lado.TablaCab = QStringLiteral("DocumentosComprasCab");
    lado.TablaLin = m_tabla;
    lado.Estado = QStringLiteral("<>2");
    lado.Ventana = QStringLiteral("TqzPV202");
    // These functions are only stored here; the report's constructor calls them with itself as
    // owner and with its own connection.
    lado.Cabecera = [](QObject* owner, TkxConnection* c) { return CreateDataComponent<purchases::TdcDocumentosComprasCab>(owner, c); };
    lado.Lineas = [](QObject* owner, TkxConnection* c) { return CreateDataComponent<purchases::TdcDocumentosComprasLin>(owner, c); };
    report = PrepararDetallePedidos(this, QStringLiteral("Detalle Stock Pdt. Recibir"), lado);
}

TqrMovimientosProducto::TqrMovimientosProducto(QObject* owner) : TkxQueryLineReport(owner)
{
    TkxConnection* conexion = CreateFormsConnection(this).release();
    GetSources().Add(CreateDataComponent<stock::TdcMovimientos>(this, conexion));
    // DrillDown reads these by position, first the origin and then the document.
    for (const char* f : {"Origen", "Documento"}) DrillDownFields.Add(kMovimientosDetalle, QString::fromLatin1(f));
    const struct {
        const char* Campo;
        int Ancho;
    } columnas[] = {{"Fecha", 72},        {"Almacen", 60}, {"Tipo", 50},     {"Origen", 60},    {"Documento", 70},
                    {"NombreOrigen", 150}, {"NumeroSerie", 70}, {"FechaCaducidad", 72}, {"Unidades", 65}, {"PrecioNeto", 65}};
    for (const auto& c : columnas) DesignColumns.Add(QString::fromLatin1(c.Campo), kMovimientosDetalle)->Width = c.Ancho;
    GetOrder().Add(kMovimientosDetalle, QStringLiteral("Fecha"));
    // The number settles the order of movements that share a date.
    GetOrder().Add(kMovimientosDetalle, QStringLiteral("Numero"));
}

void TqrMovimientosProducto::DrillDown(const QString& key)
{
    const QStringList partes = key.split(kSeparadorDetalle);
    if (partes.size() < 2) return;
    // An origin that is not a number becomes 0 through toInt.
    AbrirDocumentoMovimiento(partes.at(0).trimmed().toInt(), partes.at(1).trimmed());
}

// The origin and document decide both the window class and its key value. Where no class comes
// back, the movement has no document to open and the call ends quietly.
void AbrirDocumentoMovimiento(int origen, const QString& documento)
{
    const stock::TDocumentoMovimiento doc = stock::DocumentoDeMovimiento(origen, documento);
    if (doc.Clase.isEmpty()) return;
    TkxModuleForm* w = CreateModule(doc.Clase);
    if (!w) return;
    w->Link().InputValue = doc.Valor;
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

void TqzPR002S::mfOnCreate()
{
    m_tabla = kMovimientosDetalle;
    SetTitle(QStringLiteral("Detalle Stock Producto"));
    report = new TqrMovimientosProducto(this);
    SetReport(report);
}

// The batch, expiry and date filters go in before the base call, which adds product and warehouse
// and then goes on to build the view. Empty values add no filter.
void TqzPR002S::BeforeShowModule()
{
    if (!Lote.isEmpty()) GetFieldFilters().Add(m_tabla, QStringLiteral("NumeroSerie"), Lote);
    if (!FechaCaducidad.isEmpty()) GetFieldFilters().Add(m_tabla, QStringLiteral("FechaCaducidad"), FechaCaducidad);
    if (!Fecha.isEmpty()) GetFieldFilters().Add(m_tabla, QStringLiteral("Fecha"), Fecha);
    TqzDetalleStock::BeforeShowModule();
}

} // namespace products
