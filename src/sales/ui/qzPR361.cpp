/*
 * Builds a query that sums order lines by warehouse and product, then turns its rows into report
 * lines. AfterOpenQuery copies the rows in order into the production list, which decides what is
 * merged or rejected. FilterRecord then takes one line at a time, moves the data set past the rows
 * that line covers and fills m_fig with its sums and stocks. The calculated columns read only
 * m_fig, so it must be complete before a line is written.
 */
#include "sales/ui/qzPR361.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ReportEngine.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "sales/dmClientes.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/ui/qrNecesidadesPedidos.h"
#include "stock/dmMovimientos.h"
#include "stock/qmStock.h"
#include "stock/spProductos.h"

namespace sales {
namespace qzPR361 {

namespace {

const QString kCab361 = QStringLiteral("DocumentosVentasCab");
const QString kLin361 = QStringLiteral("DocumentosVentasLin");
const QString kProd361 = QStringLiteral("Productos");
const QString kCamara361 = QStringLiteral("AlmacenCamara");
// The grouped sums of the lines, as the columns of the query.
const struct {
    // Used both as the query column's name and by AfterOpenQuery to find the value again, so a
    // rename must be made in both places.
    const char* Nombre;
    const char* Suma;
    // Sum to subtract from Suma, or null when the column is a plain sum.
    const char* Resta;
} kSumas361[] = {
    {"Cantidad", "DocumentosVentasLin.Cantidad", nullptr},
    {"Unidades", "DocumentosVentasLin.Unidades", nullptr},
    {"UnidadesAEnviar1Viaje", "DocumentosVentasLin.UnidadesAEnviar", "DocumentosVentasLin.UnidadesAEnviar2Viaje"},
    {"UnidadesAEnviar2Viaje", "DocumentosVentasLin.UnidadesAEnviar2Viaje", nullptr},
};

// A missing or null field gives a default Money, so a sum over nothing but nulls does not stop the
// reading of the rows.
Money Importe(const TDataSet* ds, const char* nombre)
{
    const TField* f = ds->FindField(QString::fromLatin1(nombre));
    return f && !f->IsNull() ? f->AsCurrency() : Money();
}

} // namespace

TqrNecesidadesSegunPedidos::TqrNecesidadesSegunPedidos(QObject* owner) : TqrInformeStock(owner)
{
    // The figures of each line are worked out in FilterRecord, so the report depends on the row
    // filter being on.
    UseRowFilter = true;
    TkxConnection* c = Conexion();
    m_cabecera = CreateDataComponent<TdcDocumentosVentasCab>(this, c);
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, c));
    GetSources().Add(m_cabecera, QStringLiteral("Cabecera"));
    GetSources().Add(CreateDataComponent<TdcDocumentosVentasLin>(this, c), QStringLiteral("Líneas"));
    GetSources().Add(CreateDataComponent<stock::TdcProductosStocks>(this, c));
    GetSources().Add(CreateDataComponent<TdcClientes>(this, c));
    m_stock = new stock::TqzGetStock(this, c);
    m_unidadesMedida = new stock::TspGetUnidadesPorMedida(this, c);

    TkxInputField* camara = Options.Add(QStringLiteral("Almacen Camara"), kCamara361, ifText);
    products::FillListaAlmacenes(camara->GetItems(), c);

    // AfterOpenQuery and FilterRecord read these four fields directly, so they have to be in the
    // query even when the user's design leaves their columns out.
    for (const char* campo : {"Almacen"}) FixedCols.Add(kLin361, QString::fromLatin1(campo));
    for (const char* campo : {"Codigo", "UnidadMedidaCompra", "EnlazarCon"}) FixedCols.Add(kProd361, QString::fromLatin1(campo));
    DesignColumns.Add(QStringLiteral("Codigo"), kProd361)->Width = 70;
    DesignColumns.Add(QStringLiteral("Nombre"), kProd361)->Width = 150;
    DesignColumns.Add(QStringLiteral("Almacen"), kLin361)->Width = 64;

    // Converts units into purchase units: 120 units at 12 per measure give 10. A zero factor, as
    // when the product has no purchase unit, returns false and the column is left unset instead of
    // dividing by zero.
    const auto por = [this](const Money& m, Money& v) {
        if (m_fig.UnidadesPorMedida.IsZero()) return false;
        v = m / m_fig.UnidadesPorMedida;
        return true;
    };
    // The lambdas refer to the member itself, not to a copy, so each assignment to m_fig in
    // FilterRecord is what the columns show next.
    const TFiguras& f = m_fig;
    Columna("_TotalUnidades", "Total Unidades", [&f](Money& v) { v = f.Linea.TotalUnidades; return true; });
    Columna("_TotalCantidad", "Total Cantidad", [&f](Money& v) { v = f.Linea.TotalCantidad; return true; });
    Columna("_TotalUnidadMedida", "Total Por Unidad Medida Compra", [&f, por](Money& v) { return por(f.Linea.TotalUnidades, v); });
    Columna("_StockActual", "Stock Actual", [&f](Money& v) { v = f.Stock; return true; });
    Columna("_StockActualCamara", "Stock Actual (Camara)", [&f](Money& v) { v = f.StockCamara; return true; });
    // The result is not cut at zero: 100 ordered with 30 in stock gives 70, while 30 ordered with
    // 100 in stock gives -70, a surplus.
    Columna("_Faltas", "Faltas", [&f](Money& v) { v = f.Linea.TotalUnidades - f.Stock; return true; });
    Columna("_FaltasCamara", "Faltas (Camara)", [&f](Money& v) { v = f.Linea.TotalUnidades - f.StockCamara; return true; });
    Columna("_TotalFaltasUnidadMedida", "Total Faltas Por Unidad Medida Compra",
            [&f, por](Money& v) { return por(f.Linea.TotalUnidades - f.Stock, v); });
    Columna("_TotalFaltasUnidadMedidaCamara", "Total Faltas Por Unidad Medida (Camara)",
            [&f, por](Money& v) { return por(f.Linea.TotalUnidades - f.StockCamara, v); });
    Columna("_TotalCortados", "Total Cortados", [&f](Money& v) { v = f.Linea.Cortados; return true; });
    Columna("_UnidadesAEnviar1Viaje", "Enviar 1er Viaje (Und)", [&f](Money& v) { v = f.Linea.Viaje1; return true; });
    Columna("_UnidadesAEnviar2Viaje", "Enviar 2do Viaje (Und)", [&f](Money& v) { v = f.Linea.Viaje2; return true; });
    GetOrder().Add(kLin361, QStringLiteral("Almacen"));
    GetOrder().Add(kProd361, QStringLiteral("Codigo"));
}

// Wraps valor in the callback that fills the column. It writes only at level slNone, so this code
// sets nothing on summary levels, and a false from valor leaves the column without a value.
TkxQueryReportCol* TqrNecesidadesSegunPedidos::Columna(const char* nombre, const char* titulo, std::function<bool(Money&)> valor)
{
    TkxQueryReportCol* c = AddColumnaCalculada(
        QString::fromLatin1(nombre), QString::fromUtf8(titulo), TLineContentsType::ctCurrency, masters::RegistroEmpresaActiva().FmtCantidad,
        false, true, [valor = std::move(valor)](TLineReportCol* col, TLineSummaryLevel level) {
            Money v;
            if (level == TLineSummaryLevel::slNone && valor(v)) col->SetAsCurrency(v);
        });
    c->Width = 50;
    // The starting design wide enough for the caption.
    DesignColumns.GetItem(DesignColumns.Count() - 1)->Width = QString::fromUtf8(titulo).size() > 22 ? 150 : 72;
    return c;
}

// The kind is kept twice, in the header component and in m_tipoDoc, which DefinirConsulta turns
// into the filter. Set it before the query is built, or the filter uses the earlier kind.
void TqrNecesidadesSegunPedidos::SetTipoDoc(int tipo)
{
    m_cabecera->SetTipoDoc(tipo);
    m_tipoDoc = tipo;
}

void TqrNecesidadesSegunPedidos::DefinirConsulta(TkxQueryMaker* maker)
{
    const TkxDialect& d = maker->Dialect();
    for (const auto& s : kSumas361) {
        const QString nombre = QString::fromLatin1(s.Nombre);
        // A sum that is already a column of the query is not added a second time.
        if (maker->Columns.Find(QString(), nombre)) continue;
        QString expr = d.SumMoney(QString::fromLatin1(s.Suma));
        // Subtracts one total from the other: lines with 50 units to send in all, 20 of them on
        // the second trip, give 30 for the first trip.
        if (s.Resta) expr += QStringLiteral(" - ") + d.SumMoney(QString::fromLatin1(s.Resta));
        maker->Columns.AddExpression(nombre, expr, nombre, TFieldType::BCD)->Aggregate = true;
    }
    maker->Joins.Add(kCab361, QStringLiteral("TipoDoc;Numero"), kLin361, QStringLiteral("TipoDoc;Numero"), 0);
    maker->Joins.Add(kCab361, QStringLiteral("VenCliente"), QStringLiteral("Clientes"), QStringLiteral("Codigo"), 0);
    maker->Joins.Add(kLin361, QStringLiteral("Producto"), kProd361, QStringLiteral("Codigo"), 0);
    maker->Joins.Add(kLin361, QStringLiteral("Producto;Almacen"), QStringLiteral("ProductosStocks"), QStringLiteral("Producto;Almacen"), 0);

    // By warehouse and product, then the view's grouping and every plain
    // column of the select list.
    const auto agrupar = [maker](const QString& tabla, const QString& campo) {
        // Guards against grouping twice by the same field.
        if (!maker->GroupBy.Find(tabla, campo)) maker->GroupBy.Add(tabla, campo);
    };
    agrupar(kLin361, QStringLiteral("Almacen"));
    agrupar(kProd361, QStringLiteral("Codigo"));
    AgruparPorColumnas(*this, maker);
    // Sales orders, of any state; the kind goes through the filter parser, bound.
    maker->Filters.Add(kCab361, QStringLiteral("TipoDoc"))->Expression = QString::number(m_tipoDoc);
}

void TqrNecesidadesSegunPedidos::AfterOpenQuery(TkxQueryMaker* maker)
{
    TqrInformeStock::AfterOpenQuery(maker);
    const auto campo = [maker](const QString& tabla, const QString& nombre) {
        // Gives null for a column the query does not hold; the fields looked up here are the fixed
        // ones added in the constructor.
        const TkxQueryCol* c = maker->Columns.Find(tabla, nombre);
        return c ? c->Field : nullptr;
    };
    m_codigo = campo(kProd361, QStringLiteral("Codigo"));
    m_almacen = campo(kLin361, QStringLiteral("Almacen"));
    m_unidadMedida = campo(kProd361, QStringLiteral("UnidadMedidaCompra"));
    TField* enlazar = campo(kProd361, QStringLiteral("EnlazarCon"));
    // The rows in order, for the lines and the cut products.
    QList<stock::TFilaListaProduccion> filas;
    TDataSet* ds = maker->GetQuery();
    // Every row is copied, none skipped, so a row's index in filas is its position in the data
    // set. FilterRecord counts on this to find the line of the current record.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        stock::TFilaListaProduccion f;
        f.Almacen = m_almacen->AsString().trimmed();
        f.Codigo = m_codigo->AsString().trimmed();
        f.EnlazarCon = enlazar->AsString().trimmed();
        f.Cantidad = Importe(ds, "Cantidad");
        f.Unidades = Importe(ds, "Unidades");
        f.Viaje1 = Importe(ds, "UnidadesAEnviar1Viaje");
        f.Viaje2 = Importe(ds, "UnidadesAEnviar2Viaje");
        filas << f;
    }
    // The pass above leaves the set at its end; the report has to start from the first row.
    ds->First();
    m_lista.Preparar(filas);
}

void TqrNecesidadesSegunPedidos::BeforeGenerate(TLineReport* engine)
{
    TqrInformeStock::BeforeGenerate(engine);
    // Clears the figures left by the last line of an earlier run.
    m_fig = TFiguras();
}

void TqrNecesidadesSegunPedidos::FilterRecord(const Variant& values, bool& reject)
{
    TqrInformeStock::FilterRecord(values, reject);
    TDataSet* ds = DataSource();
    // RecNo counts from 1 and the list from 0: the first record looks up row 0.
    const int fila = ds->RecNo() - 1;
    m_fig = TFiguras();
    // A record with no matching row in the list is rejected with its figures cleared.
    if (fila < 0 || fila >= m_lista.Filas()) {
        reject = true;
        return;
    }
    m_fig.Linea = m_lista.Linea(fila);
    // The engine goes on after the last row of the line.
    for (int i = fila; i < m_fig.Linea.UltimaFila; ++i) ds->Next();
    // Tested after the move, so that the remaining rows of a rejected line are passed over too and
    // do not come back as lines of their own. It also spares the stock lookups.
    if (m_fig.Linea.Rechazada) {
        reject = true;
        return;
    }
    const int empresa = CurrentCompany();
    const QString producto = m_codigo->AsString().trimmed();
    m_fig.Stock = m_stock->Execute(empresa, producto, m_almacen->AsString().trimmed());
    const QString camara = TextoOpcion(kCamara361);
    // With no cold store chosen StockCamara keeps its default, and the cold store columns are
    // worked out from that.
    if (!camara.isEmpty()) m_fig.StockCamara = m_stock->Execute(empresa, producto, camara);
    const QString unidad = m_unidadMedida->AsString().trimmed();
    // Without a unit the factor stays zero, which por takes as "no value".
    if (!unidad.isEmpty()) m_fig.UnidadesPorMedida = m_unidadesMedida->Execute(empresa, producto, unidad);
}

} // namespace qzPR361

void TqzPR361::mfOnCreate()
{
    SetTitle(QStringLiteral("Lista Producción"));
    report = new qzPR361::TqrNecesidadesSegunPedidos(this);
    // Equal to the default of m_tipoDoc, but the call also sets the kind on the header component.
    report->SetTipoDoc(2);
    SetReport(report);
    report->DesignTitle = QStringList{Title()};
}

} // namespace sales
