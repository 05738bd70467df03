#include "treasury/ui/qrCartera.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/reports/ReportEngine.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "portfolio/dmEfectos.h"

namespace treasury {

namespace {

const QString kCarEfectos = QStringLiteral("Efectos");
const QString kCarIncluirCancelados = QStringLiteral("IncluirCancelados");
const QString kCarSoloTotales = QStringLiteral("SoloTotales");

// The level of a summary line (0 the end of the list).
int NivelResumen(TLineSummaryLevel level)
{
    switch (level) {
    case TLineSummaryLevel::slEndReport: return 0;
    case TLineSummaryLevel::sl1: return 1;
    case TLineSummaryLevel::sl2: return 2;
    case TLineSummaryLevel::sl3: return 3;
    case TLineSummaryLevel::sl4: return 4;
    default: return -1;
    }
}

} // namespace

TqrCartera::TqrCartera(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner)
{
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, connection);
    dcEfectos->SetTipoCartera(portfolio::TCartera::Cobro);
    GetSources().Add(dcEfectos);
    for (const char* clase : {"TdcZEVCuentas", "TdcClientes", "TdcBancos", "TdcTiposEfecto", "TdcFormasPago", "TdcVendedores"})
        if (TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(clase), this, connection)) GetSources().Add(dc);
    GetResultFields().Add(kCarEfectos, QStringLiteral("Numero"));
    DrillDownFields.Add(kCarEfectos, QStringLiteral("Numero"));
    Options.Add(QStringLiteral("Incluir Cancelados"), kCarIncluirCancelados, ifBoolean)->SetValue(Variant(false));
    Options.Add(QStringLiteral("Solo Totales"), kCarSoloTotales, ifBoolean)->SetValue(Variant(false));

    TkxQueryReportCol* acumulado = ReportColumns.Add(QStringLiteral("_Acumulado"));
    acumulado->Title().SetCaption(QStringLiteral("Acumulado"));
    acumulado->ContentsType = TLineContentsType::ctCurrency;
    acumulado->Format = QStringLiteral("#,##0.00##;; ");
    acumulado->Alignment = TReportAlignment::Right;
    acumulado->Title().Alignment = TReportAlignment::Right;
    acumulado->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        const int nivel = level == TLineSummaryLevel::slNone ? NivelDetalle() : NivelResumen(level);
        if (nivel >= 0) column->SetAsCurrency(m_acumulado[static_cast<size_t>(nivel)]);
    };

    for (const char* campo : {"Numero", "Documento", "FechaVto", "ImportePdte"})
        DesignColumns.Add(QString::fromLatin1(campo), kCarEfectos)->Width = 110;
    TkxQueryReportCol* columna = DesignColumns.Add(QStringLiteral("_Acumulado"));
    columna->Title().SetCaption(QStringLiteral("Acumulado"));
    columna->Width = 110;
    columna->Alignment = TReportAlignment::Right;
    columna->Format = acumulado->Format;
    columna->ContentsType = TLineContentsType::ctCurrency;
    columna->Title().Alignment = TReportAlignment::Right;
    GetOrder().Add(kCarEfectos, QStringLiteral("FechaVto"));
}

int TqrCartera::NivelDetalle() const
{
    if (GroupBy2.Count() > 0) return 2;
    if (GroupBy.Count() > 0) return 1;
    return 0;
}

void TqrCartera::DefineQuery(TkxQueryMaker* maker)
{
    const auto unir = [maker](const char* campo, const char* tabla, const char* clave) {
        if (maker->Sources.Find(QString::fromLatin1(tabla)))
            maker->Joins.Add(kCarEfectos, QString::fromLatin1(campo), QString::fromLatin1(tabla), QString::fromLatin1(clave), 0);
    };
    unir("Cuenta", "ZEVCuentas", "Cuenta");
    unir("ClienteProveedor", "Clientes", "Codigo");
    unir("TipoEfecto", "TiposEfecto", "Codigo");
    unir("Banco", "Bancos", "Codigo");
    unir("FormaPago", "FormasPago", "Codigo");
    // The sales agent: the bill keeps his code as a number, the agents'
    // table as a text.
    if (maker->Sources.Find(QStringLiteral("Vendedores")))
        maker->Joins.AddSQLDirect(QStringLiteral("LEFT JOIN Vendedores ON (Efectos.Empresa = Vendedores.Empresa) AND (%1 = Vendedores.Codigo)")
                                      .arg(maker->Dialect().IntegerAsText(QStringLiteral("Efectos.VendedorComprador"))));
    maker->Filters.Add(kCarEfectos, QStringLiteral("Cartera"))->Expression = QStringLiteral("0");
    const Variant incluir = Options.FindByName(kCarIncluirCancelados)->GetValue();
    if (incluir.IsEmpty() || !incluir.ToBool()) maker->Filters.Add(kCarEfectos, QStringLiteral("Cancelado"))->Expression = QStringLiteral("0");
    m_acumulado.fill(Money());
}

void TqrCartera::AccumulateTotals()
{
    const TkxQueryCol* col = QueryMaker()->Columns.Find(kCarEfectos, QStringLiteral("ImportePdte"));
    const TField* f = col && col->Field ? col->Field : nullptr;
    const Money importe = f && !f->IsNull() ? f->AsCurrency() : Money();
    for (Money& total : m_acumulado) total += importe;
}

void TqrCartera::ResetTotals(TLineSummaryLevel level)
{
    const int nivel = NivelResumen(level);
    if (nivel >= 0) m_acumulado[static_cast<size_t>(nivel)] = Money();
}

void TqrCartera::BeforeGenerate(TLineReport* /*engine*/)
{
    const Variant solo = Options.FindByName(kCarSoloTotales)->GetValue();
    SetOnlyTotals(!solo.IsEmpty() && solo.ToBool());
}

void TqrCartera::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzCA601"));
    if (!window) return;
    window->Link().InputValue = Variant(key.toInt());
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace treasury
