/*
 * Works out a price list line by line. DefineQuery takes the options and builds the query,
 * BeforeFillReport adapts a caption, and the column callbacks then ask Line for the current row.
 * Line reads the row and calculates its prices once, leaving them in m_fila and m_precios for the
 * other columns of that line. A callback that needs m_fila must therefore call Line first, or it
 * would show the previous row.
 */
#include "products/ui/qzPR022.h"

#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxProcess.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmAuxiliares.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/productsOptions.h"

namespace products {

namespace qzPR022 {

namespace {

const QString kProductos = QStringLiteral("Productos");
const QString kDescripcion = QStringLiteral("_DescripcionMultidioma");

} // namespace

TqrListadoTarifas::TqrListadoTarifas(QObject* owner, TkxConnection* connection)
    : TkxQueryLineReport(owner), m_connection(connection)
{
    dcProductos = CreateDataComponent<TdcProductos>(this, connection);
    // These product fields are hidden from the report, which has calculated price columns of its
    // own.
    for (const char* name : {"TVTarifaVenta", "TVRecargo1", "TVRecargo2", "TVDto", "CALPrecioConIVA"})
        dcProductos->FieldByName(QString::fromLatin1(name))->SetVisible(false);
    dcCategorias = CreateDataComponent<TdcProductosCategorias>(this, connection);
    dcTiposIVA = CreateDataComponent<masters::TdcTiposIVA>(this, connection);
    GetSources().Add(dcProductos);
    GetSources().Add(dcCategorias);
    GetSources().Add(dcTiposIVA);
    // The product code is the key that DrillDown receives.
    DrillDownFields.Add(kProductos, QStringLiteral("Codigo"));

    TkxInputField* tarifa = Options.Add(QStringLiteral("Tarifa"), QStringLiteral("Tarifa"), ifText);
    tarifa->LookupListClass = LookUpListClassByName(QStringLiteral("TluTarifas"));
    TkxInputField* idioma = Options.Add(QStringLiteral("Idioma"), QStringLiteral("Idioma"), ifText);
    idioma->LookupListClass = LookUpListClassByName(QStringLiteral("TluIdiomas"));

    // The formats are copied into the columns here, so a report already made keeps them; the
    // decimals for the VAT prices are read again for each value.
    const masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    using C = TLineContentsType;
    AddColumn(QStringLiteral("_TarifaCodigo"), QStringLiteral("Tarifa"), C::ctString, 100, QString(), [this](TLineReportCol* c) {
        // The call is made for its effect: it brings m_fila to the current row before the tariff
        // is read.
        Line();
        c->SetAsString(m_fila.Tarifa);
    });
    AddColumn(QStringLiteral("_TarifaUnidad"), QStringLiteral("Unidad Medida"), C::ctString, 10, QString(),
              [this](TLineReportCol* c) { c->SetAsString(Line().Unidad); });
    AddColumn(QStringLiteral("_TarifaCantUnidadMedida"), QStringLiteral("Cant. por Und. Medida"), C::ctFloat, 0, QString(),
              [this](TLineReportCol* c) {
                  // A row without a quantity leaves the cell unset instead of showing 0.
                  if (Line().Cantidad) c->SetAsFloat(Line().Cantidad->ToDouble());
              });
    AddColumn(QStringLiteral("_PrecioVenta"), QStringLiteral("Precio Venta"), C::ctCurrency, 0, r.FmtPrecioVenta,
              [this](TLineReportCol* c) { c->SetAsCurrency(Line().Precio); });
    AddColumn(QStringLiteral("_Dto"), QStringLiteral("% Dto"), C::ctCurrency, 0, r.FmtDtos,
              [this](TLineReportCol* c) { c->SetAsCurrency(Line().Dto); });
    AddColumn(QStringLiteral("_PrecioVentaNeto"), QStringLiteral("Precio Venta Neto"), C::ctCurrency, 0, r.FmtPrecioVenta,
              [this](TLineReportCol* c) { c->SetAsCurrency(Line().Neto); });
    AddColumn(QStringLiteral("_PrecioVentaNetoUnidad"), QStringLiteral("Precio Venta Neto (Unidad)"), C::ctCurrency, 0,
              r.FmtPrecioVenta, [this](TLineReportCol* c) { c->SetAsCurrency(Line().NetoUnidad); });
    AddColumn(QStringLiteral("_PrecioVentaConIVA"), QStringLiteral("P. Venta con IVA"), C::ctCurrency, 0, r.FmtPrecioVenta,
              [this](TLineReportCol* c) {
                  c->SetAsCurrency(PrecioConIVAListado(m_fila, Line().Precio, masters::RegistroEmpresaActiva().Decimales, m_lote.get()));
              });
    AddColumn(QStringLiteral("_PrecioVentaNetoConIVA"), QStringLiteral("P. Venta Neto con IVA"), C::ctCurrency, 0,
              r.FmtPrecioVenta, [this](TLineReportCol* c) {
                  c->SetAsCurrency(PrecioConIVAListado(m_fila, Line().Neto, masters::RegistroEmpresaActiva().Decimales, m_lote.get()));
              });
    AddColumn(QStringLiteral("_CosteNeto"), QStringLiteral("Coste Neto"), C::ctCurrency, 0, r.FmtPrecioCoste,
              [this](TLineReportCol* c) {
                  Line();
                  c->SetAsCurrency(m_fila.CosteNeto);
              });
    AddColumn(QStringLiteral("_TarifaMoneda"), QStringLiteral("Moneda"), C::ctString, 0, QString(), [this](TLineReportCol* c) {
        Line();
        c->SetAsString(m_fila.TarifaMoneda);
    });
    // Builds the callback of a date column from a pointer to the member it shows, so the three
    // dates share one rule: a null date leaves the cell unset.
    const auto date = [this](QDateTime TFilaListadoTarifas::*member) {
        return [this, member](TLineReportCol* c) {
            Line();
            if (!(m_fila.*member).isNull()) c->SetAsDateTime(m_fila.*member);
        };
    };
    AddColumn(QStringLiteral("_TarifaFechaInicio"), QStringLiteral("Fecha Inicio"), C::ctDateTime, 0, QString(),
              date(&TFilaListadoTarifas::TarifaInicio));
    AddColumn(QStringLiteral("_FTarifaFechaFinal"), QStringLiteral("Fecha Fin"), C::ctDateTime, 0, QString(),
              date(&TFilaListadoTarifas::TarifaFin));
    AddColumn(QStringLiteral("_TarifaActualizado"), QStringLiteral("Actualizada"), C::ctDateTime, 0, QString(),
              date(&TFilaListadoTarifas::TarifaActualizado));
    AddColumn(kDescripcion, QStringLiteral("Descripción Multidioma"), C::ctString, 300, QString(), [this](TLineReportCol* c) {
        Line();
        c->SetAsString(m_fila.Traduccion);
    });

    // The design a new user starts from.
    DesignColumns.Add(QStringLiteral("Codigo"), kProductos);
    DesignColumns.Add(QStringLiteral("Nombre"), kProductos);
    for (const char* name : {"_TarifaCodigo", "_TarifaUnidad", "_PrecioVenta", "_Dto", "_PrecioVentaNeto",
                             "_PrecioVentaNetoUnidad", "_PrecioVentaConIVA", "_PrecioVentaNetoConIVA", "_CosteNeto"})
        DesignColumns.Add(QString::fromLatin1(name));
    GetOrder().Add(kProductos, QStringLiteral("Codigo"));
}

// Defined here because the header only declares TPrecioConIVALote, and unique_ptr needs the
// complete type to delete it.
TqrListadoTarifas::~TqrListadoTarifas() = default;

// Adds a calculated column whose callback fills the cell. Amounts are aligned to the right, other
// types keep their default alignment.
void TqrListadoTarifas::AddColumn(const QString& name, const QString& caption, TLineContentsType type, int width,
                                  const QString& format, std::function<void(TLineReportCol*)> value)
{
    TkxQueryReportCol* c = ReportColumns.Add(name);
    c->Title().SetCaption(caption);
    c->ContentsType = type;
    c->Width = width;
    c->Format = format;
    if (type == TLineContentsType::ctCurrency) c->Alignment = TReportAlignment::Right;
    // The callback runs at level slNone only. At the summary levels the value is left alone,
    // because a price of the current row would be no total.
    c->OnGetValue = [this, value = std::move(value)](TLineReportCol* column, TLineSummaryLevel level) {
        if (level == TLineSummaryLevel::slNone) value(column);
    };
}

void TqrListadoTarifas::DefineQuery(TkxQueryMaker* maker)
{
    // Trimmed, so an option holding only blanks counts as not chosen here, in Line and in the
    // caption.
    m_tarifa = Options.FindByName(QStringLiteral("Tarifa"))->GetAsString().trimmed();
    m_idioma = Options.FindByName(QStringLiteral("Idioma"))->GetAsString().trimmed();
    // Forgets the cached line. Otherwise, if the last run ended on record 1 and the new one starts
    // on record 1, Line would return the old prices.
    m_lineRecNo = -1;
    DefinirConsultaListadoTarifas(*maker, m_tarifa, m_idioma, ProductsOptions().TratarRAEEComoCoste);
}

void TqrListadoTarifas::BeforeFillReport()
{
    TkxQueryReportCol* c = ReportColumns.FindReportColumn(kDescripcion);
    // With the language "EN" the caption becomes "Descripción (EN)"; without one the general
    // caption returns, undoing that of an earlier run.
    const QString caption = m_idioma.isEmpty() ? QStringLiteral("Descripción Multidioma")
                                               : QStringLiteral("Descripción (") + m_idioma + QStringLiteral(")");
    c->Title().SetCaption(caption);
    // The design columns carry titles of their own, so the new caption has to be set there too.
    for (int i = 0; i < DesignColumns.Count(); ++i)
        if (DesignColumns.GetItem(i)->FieldName.compare(kDescripcion, Qt::CaseInsensitive) == 0)
            DesignColumns.GetItem(i)->Title().SetCaption(caption);
}

// Returns the prices of the current row, recalculating only when the record number changes: nine
// price columns on record 5 cost one calculation, and record 6 brings the next. Without a row the
// last result is returned unchanged.
const TPreciosListadoTarifas& TqrListadoTarifas::Line()
{
    TDataSet* row = DataSource();
    if (row && row->RecNo() != m_lineRecNo) {
        m_lineRecNo = row->RecNo();
        // The two flags come from the same texts the query was built with, so the reader knows
        // whether tariff and translation were asked for.
        m_fila = LeerFilaListadoTarifas(*row, !m_tarifa.isEmpty(), !m_idioma.isEmpty());
        m_precios = CalcularPreciosListadoTarifas(m_fila);
        // The helper for VAT type "Lote", in any letter case, is made at the first such row and
        // only if a factory is registered. It is then kept for later rows and runs, as it is not
        // reset.
        if (!m_lote && m_fila.TipoIVA.compare(QStringLiteral("Lote"), Qt::CaseInsensitive) == 0 && PrecioConIVALoteFactory())
            m_lote = PrecioConIVALoteFactory()(m_connection);
    }
    return m_precios;
}

void TqrListadoTarifas::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzPR002"));
    // The key and its kind are put in the link before the window is shown, so that it has them
    // when it opens.
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace qzPR022

void TqzPR022::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado de Tarifas"));
    report = new qzPR022::TqrListadoTarifas(this, Connection());
    SetReport(report);
}

} // namespace products
