/*
 * Lists the bills of one portfolio, fixed at construction, with a running total worked out while
 * the lines are produced. DefineQuery narrows the query and clears the totals; after that
 * AccumulateTotals adds each bill and ResetTotals clears a level. The "_Acumulado" column only
 * reads those totals, at the level that NivelDetalle or NivelResumen gives.
 */
#include "treasury/ui/qrCartera.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "portfolio/dmEfectos.h"

namespace treasury {

namespace {

const QString kCarEfectos = QStringLiteral("Efectos");
const QString kCarIncluirCancelados = QStringLiteral("IncluirCancelados");
const QString kCarSoloTotales = QStringLiteral("SoloTotales");

} // namespace

// The public constructor means receivables; a derived class reaches the other portfolio through
// the protected one.
TqrCartera::TqrCartera(QObject* owner, TkxConnection* connection) : TqrCartera(owner, connection, portfolio::TCartera::Cobro) {}

TqrCartera::TqrCartera(QObject* owner, TkxConnection* connection, portfolio::TCartera cartera)
    : TkxQueryLineReport(owner), m_cartera(cartera)
{
    dcEfectos = AnadirFuentesEfectos(this, connection, cartera);
    GetResultFields().Add(kCarEfectos, QStringLiteral("Numero"));
    // The running total reads the pending amount also when it is not shown.
    FixedCols.Add(kCarEfectos, QStringLiteral("ImportePdte"));
    DrillDownFields.Add(kCarEfectos, QStringLiteral("Numero"));
    Options.Add(QStringLiteral("Incluir Cancelados"), kCarIncluirCancelados, ifBoolean)->SetValue(Variant(false));
    Options.Add(QStringLiteral("Solo Totales"), kCarSoloTotales, ifBoolean)->SetValue(Variant(false));

    TkxQueryReportCol* acumulado = ColumnaImporte(this, QStringLiteral("_Acumulado"), QStringLiteral("Acumulado"), 0);
    acumulado->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        const int nivel = level == TLineSummaryLevel::slNone ? NivelDetalle() : NivelResumen(level);
        // A level without a total of its own comes as a negative number, and the column is then
        // left unset.
        if (nivel >= 0) column->SetAsCurrency(m_acumulado.Valor(nivel));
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

// The deepest grouping is tested first. With GroupBy alone, bills of 100 and 50 in one group and
// 30 in the next show 100, 150 and 30, while level 0 reaches 180.
int TqrCartera::NivelDetalle() const
{
    if (GroupBy2.Count() > 0) return 2;
    if (GroupBy.Count() > 0) return 1;
    return 0;
}

void TqrCartera::DefineQuery(TkxQueryMaker* maker)
{
    UnirFuentesEfectos(maker);
    // Added on every run, so receivables and payables do not mix; the cancelled bills are filtered
    // out unless the option asks for them.
    maker->Filters.Add(kCarEfectos, QStringLiteral("Cartera"))->Expression = QString::number(static_cast<int>(m_cartera));
    if (!OpcionActiva(this, kCarIncluirCancelados)) maker->Filters.Add(kCarEfectos, QStringLiteral("Cancelado"))->Expression = QStringLiteral("0");
    m_acumulado.Iniciar();
}

void TqrCartera::AccumulateTotals()
{
    // The column is looked up for each record, so no field pointer outlives its query. A missing
    // column or a null amount adds zero.
    const TkxQueryCol* col = QueryMaker()->Columns.Find(kCarEfectos, QStringLiteral("ImportePdte"));
    const TField* f = col && col->Field ? col->Field : nullptr;
    m_acumulado.Sumar(f && !f->IsNull() ? f->AsCurrency() : Money());
}

void TqrCartera::ResetTotals(TLineSummaryLevel level) { m_acumulado.Reiniciar(level); }

// The option is read at each run, so a change made since the last one takes effect.
void TqrCartera::BeforeGenerate(TLineReport* /*engine*/) { SetOnlyTotals(OpcionActiva(this, kCarSoloTotales)); }

void TqrCartera::DrillDown(const QString& key) { AbrirEfecto(m_cartera, key.toInt()); }

} // namespace treasury
