/*
 * Builds a line report over purchase delivery-note lines and computes their amount in local
 * currency. TqrHistoricoCompras adds the raw figures to the query and derives the extra column
 * from them, while TqrLineReport supplies the tables, joins and starting design. The windows
 * create the report on a connection of their own, and TqzPR002HC turns its preset strings into
 * filters just before it is shown.
 */
#include "products/ui/qzPR034.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/pcDetallesProducto.h"
#include "products/ui/qzPR040.h"
#include "purchases/dmAlbaranesCompras.h"

namespace products {

namespace {
const QString kLin = QStringLiteral("AlbaranesComprasLin");
const QString kCab = QStringLiteral("AlbaranesComprasCab");
// The HC_ names are aliases of query expressions, so the computed column finds amount and rate
// under fixed names, whichever columns the design shows.
const QString kImporte = QStringLiteral("HC_Importe");
const QString kCotizacion = QStringLiteral("HC_Cotizacion");
const QString kSoloTotales = QStringLiteral("SoloTotales");
const QString kImporteDL = QStringLiteral("_ImporteDL");
const QString kImporteDLCaption = QStringLiteral("Importe (DL)");
} // namespace

TqrHistoricoCompras::TqrHistoricoCompras(QObject* owner) : TkxQueryLineReport(owner)
{
    DrillDownFields.Add(kCab, QStringLiteral("Numero"));
    Options.Add(QStringLiteral("Solo Totales"), kSoloTotales, ifBoolean);

    // This column has no table behind it; its value comes from OnGetValue, row by row.
    TkxQueryReportCol* c = ReportColumns.Add(kImporteDL);
    c->Title().SetCaption(kImporteDLCaption);
    c->ContentsType = TLineContentsType::ctCurrency;
    c->Alignment = TReportAlignment::Right;
    c->Format = masters::RegistroEmpresaActiva().FmtMoneda;
    // A total line spans notes with different rates, so only detail lines are converted. An amount
    // of 200 at a rate of 0.5 gives 100.
    c->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        if (level != TLineSummaryLevel::slNone || !DataSource()) return;
        column->SetAsCurrency(ImporteMonedaLocal(DataSource()->FieldByName(kImporte)->AsCurrency(),
                                                 DataSource()->FieldByName(kCotizacion)->AsFloat()));
    };
}

// The expressions name both the line and the note table, so a descendant must join the two in the
// same maker.
void TqrHistoricoCompras::DefineQuery(TkxQueryMaker* maker)
{
    maker->Columns.AddExpression(kImporte, kLin + QStringLiteral(".Importe"), kImporte, TFieldType::BCD);
    maker->Columns.AddExpression(QStringLiteral("HC_Cantidad"), kLin + QStringLiteral(".Cantidad"), QStringLiteral("HC_Cantidad"),
                                 TFieldType::BCD);
    maker->Columns.AddExpression(kCotizacion, kCab + QStringLiteral(".Cotizacion"), kCotizacion, TFieldType::Float);
}

// A design can carry its own caption for the column, so the fixed one is written again before the
// report is filled. The field name is matched without regard to case.
void TqrHistoricoCompras::BeforeFillReport()
{
    // The column keeps its caption in every design.
    for (int i = 0; i < DesignColumns.Count(); ++i)
        if (DesignColumns.GetItem(i)->FieldName.compare(kImporteDL, Qt::CaseInsensitive) == 0)
            DesignColumns.GetItem(i)->Title().SetCaption(kImporteDLCaption);
}

// A missing or empty option counts as off. The flag is written either way, so a run with the
// option off clears what an earlier run set.
void TqrHistoricoCompras::BeforeGenerate(TLineReport*)
{
    const TkxInputField* solo = Options.FindByName(kSoloTotales);
    SetOnlyTotals(solo && !solo->GetValue().IsEmpty() && solo->GetValue().ToBool());
}

// The key is the note's Numero, named as the drill-down field in the constructor; the input kind
// "PK" marks it as a primary key.
void TqrHistoricoCompras::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzPV302"));
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

namespace qzPR034 {

// The data components are created on the connection passed in and added as the report's sources,
// the tables that the design columns and the order below refer to.
TqrLineReport::TqrLineReport(QObject* owner, TkxConnection* connection) : TqrHistoricoCompras(owner)
{
    GetSources().Add(CreateDataComponent<purchases::TdcAlbaranesComprasLin>(this, connection));
    GetSources().Add(CreateDataComponent<TdcProductos>(this, connection));
    GetSources().Add(CreateDataComponent<purchases::TdcAlbaranesComprasCab>(this, connection));

    // The design a new user starts from.
    DesignColumns.Add(QStringLiteral("Numero"), kCab);
    DesignColumns.Add(QStringLiteral("Fecha"), kCab);
    DesignColumns.Add(QStringLiteral("ComProveedor"), kCab);
    DesignColumns.Add(QStringLiteral("Producto"), kLin);
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Productos"));
    DesignColumns.Add(QStringLiteral("Cantidad"), kLin);
    DesignColumns.Add(QStringLiteral("Importe"), kLin);
    // Added without a table name because the report computes it.
    DesignColumns.Add(kImporteDL);
    GetOrder().Add(kCab, QStringLiteral("Fecha"));
}

// The joins bring in the note table that the inherited expressions read the rate from. The access
// filter goes into the same query, so the rows it excludes don't count in the totals either.
void TqrLineReport::DefineQuery(TkxQueryMaker* maker)
{
    maker->Joins.Add(kLin, QStringLiteral("Producto"), QStringLiteral("Productos"), QStringLiteral("Codigo"), 0);
    maker->Joins.Add(kLin, QStringLiteral("Numero"), kCab, QStringLiteral("Numero"), 0);
    TqrHistoricoCompras::DefineQuery(maker);
    FiltroAccesoRestringido(*maker);
}

} // namespace qzPR034

void TqzPR034::mfOnCreate()
{
    SetTitle(QStringLiteral("Histórico Compras Productos"));
    // The connection is opened before the report is built, since the report's components are
    // created on it.
    auto* conexion = new TkxConnection(this);
    conexion->Open();
    report = new qzPR034::TqrLineReport(this, conexion);
    SetReport(report);
}

void TqzPR002HC::mfOnCreate()
{
    TqzPR034::mfOnCreate();
    SetTitle(QStringLiteral("Histórico Compras Producto"));
}

// The table holds pointers to the members, so the opener's values are read at this moment. Blank
// strings add no filter: with only Producto set, the report is limited by product alone.
void TqzPR002HC::BeforeShowModule()
{
    const std::tuple<QString, QString, const QString*> presets[] = {
        {QStringLiteral("AlbaranesComprasCab"), QStringLiteral("ComProveedor"), &Proveedor},
        {QStringLiteral("AlbaranesComprasCab"), QStringLiteral("Fecha"), &Fechas},
        {QStringLiteral("AlbaranesComprasLin"), QStringLiteral("Producto"), &Producto}};
    for (const auto& [table, field, value] : presets)
        if (!value->trimmed().isEmpty()) GetFieldFilters().Add(table, field, *value);
    TqzPR034::BeforeShowModule();
}

} // namespace products
