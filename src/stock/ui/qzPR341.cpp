/*
 * Prints the stock movements with balances that accumulate as the lines pass. The constructor
 * declares sources, columns, options and order; BeforeGenerate zeroes two arrays that hold one
 * slot per summary level, AccumulateTotals applies a movement to every slot, and ResetTotals
 * clears the slot of a group. The computed columns read back the slot of the level being printed,
 * so what they show depends on those calls coming in that order. The window class creates the
 * report and hands it to its base.
 */
#include "stock/ui/qzPR341.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/dmProductos.h"
#include "stock/dmMovimientos.h"
#include "products/ui/qzDetalleStock.h"

namespace stock {

namespace {
const QString kMovimientos341 = QStringLiteral("Movimientos");
const QString kProductos341 = QStringLiteral("Productos");
const QString kSoloTotales341 = QStringLiteral("SoloTotales");
// Work orders have a window of their own elsewhere, but the journal opens none.
constexpr int kOrigenOrdenTrabajo = 8;

// A column without a field or with a null value counts as zero, so such a line leaves the balances
// as they were.
Money Valor341(const TkxQueryCol* c) { return c && c->Field && !c->Field->IsNull() ? c->Field->AsCurrency() : Money(); }
} // namespace

TqrConsultaMovimientos::TqrConsultaMovimientos(QObject* owner) : TqrInformeStock(owner)
{
    GetSources().Add(CreateDataComponent<TdcMovimientos>(this, Conexion()));
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, Conexion()));
    // The order of these fields is the order of the key's parts: DrillDown reads the origin at
    // position 0 and the document at position 1.
    for (const char* f : {"Origen", "Documento", "Tipo"}) DrillDownFields.Add(kMovimientos341, QString::fromLatin1(f));
    m_colImporte = FixedCols.Add(kMovimientos341, QStringLiteral("Importe"));
    m_colTipo = FixedCols.Add(kMovimientos341, QStringLiteral("Tipo"));
    m_colUnidades = FixedCols.Add(kMovimientos341, QStringLiteral("Unidades"));
    Options.Add(QStringLiteral("Solo Totales"), kSoloTotales341, ifBoolean)->SetValue(Variant(false));

    // The six computed columns: entries and exits of the detail lines, the
    // balance of the line's level.
    const auto entrada = [this] { return m_colTipo->Field && m_colTipo->Field->AsInteger() == 0; };
    // Type 0 is an entry and any other type an exit, so a line of type 1 with 5 units fills
    // "Unidades Salidas" and leaves "Unidades Entradas" empty. The name also acts as a switch in
    // the loop below: the text "Acumulad", found in _UnidadesAcumuladas and _ImporteAcumulado,
    // marks the columns to total, so renaming one of them changes its summaries.
    const struct {
        const char* Nombre;
        const char* Titulo;
        bool Stock;
        std::function<void(TLineReportCol*, TLineSummaryLevel)> Valor;
    } columnas[] = {
        {"_UnidadesEntradas", "Unidades Entradas", true,
         [this, entrada](TLineReportCol* c, TLineSummaryLevel l) {
             if (l == TLineSummaryLevel::slNone && entrada()) c->SetAsCurrency(Valor341(m_colUnidades));
         }},
        {"_UnidadesSalidas", "Unidades Salidas", true,
         [this, entrada](TLineReportCol* c, TLineSummaryLevel l) {
             if (l == TLineSummaryLevel::slNone && !entrada()) c->SetAsCurrency(Valor341(m_colUnidades));
         }},
        {"_UnidadesAcumuladas", "Saldo Unidades", true,
         [this](TLineReportCol* c, TLineSummaryLevel l) { c->SetAsCurrency(SaldoUnidades(l)); }},
        {"_ImporteEntradas", "Importe Entradas", false,
         [this, entrada](TLineReportCol* c, TLineSummaryLevel l) {
             if (l == TLineSummaryLevel::slNone && entrada()) c->SetAsCurrency(Valor341(m_colImporte));
         }},
        {"_ImporteSalidas", "Importe Salidas", false,
         [this, entrada](TLineReportCol* c, TLineSummaryLevel l) {
             if (l == TLineSummaryLevel::slNone && !entrada()) c->SetAsCurrency(Valor341(m_colImporte));
         }},
        {"_ImporteAcumulado", "Importe Acumulado", false,
         [this](TLineReportCol* c, TLineSummaryLevel l) { c->SetAsCurrency(SaldoImporte(l)); }},
    };
    // The columns a new user starts from.
    const struct {
        const char* Campo;
        const QString& Tabla;
        int Ancho;
    } diseno[] = {{"Fecha", kMovimientos341, 70},     {"Producto", kMovimientos341, 70}, {"Nombre", kProductos341, 150},
                  {"Almacen", kMovimientos341, 60},   {"Documento", kMovimientos341, 80}};
    for (const auto& d : diseno) DesignColumns.Add(QString::fromLatin1(d.Campo), d.Tabla)->Width = d.Ancho;
    // The balances totalled, so that every summary line asks for their
    // value; entries and exits stay empty there.
    for (const auto& c : columnas)
        AddColumnaCalculada(QString::fromLatin1(c.Nombre), QString::fromUtf8(c.Titulo), TLineContentsType::ctCurrency,
                            c.Stock ? FormatoStocks() : FormatoMoneda(), QLatin1String(c.Nombre).contains(QLatin1String("Acumulad")),
                            true, c.Valor);
    // The balance follows the order in which lines arrive; date and then number make it
    // chronological.
    GetOrder().Add(kMovimientos341, QStringLiteral("Fecha"));
    GetOrder().Add(kMovimientos341, QStringLiteral("Numero"));
}

void TqrConsultaMovimientos::DefinirConsulta(TkxQueryMaker* maker)
{
    // The Nombre column of the starting design is read through this join.
    maker->Joins.Add(kMovimientos341, QStringLiteral("Producto"), kProductos341, QStringLiteral("Codigo"), 0);
}

void TqrConsultaMovimientos::BeforeGenerate(TLineReport*)
{
    SetOnlyTotals(Marcada(kSoloTotales341));
    // The same report object can be run again, and the detail balance in slot 0 is cleared nowhere
    // else.
    m_unidades.fill(Money());
    m_importe.fill(Money());
}

void TqrConsultaMovimientos::AccumulateTotals()
{
    // Entries add and exits subtract, in units and amount alike. With an entry of 10, an exit of 4
    // and an entry of 3, slot 0 goes 10, 6, 9; if level 1 is reset after the second line, its slot
    // ends at 3.
    const bool entrada = m_colTipo->Field && m_colTipo->Field->AsInteger() == 0;
    const Money unidades = Valor341(m_colUnidades);
    const Money importe = Valor341(m_colImporte);
    for (int i = 0; i < kNiveles; ++i) {
        m_unidades[i] = entrada ? m_unidades[i] + unidades : m_unidades[i] - unidades;
        m_importe[i] = entrada ? m_importe[i] + importe : m_importe[i] - importe;
    }
}

void TqrConsultaMovimientos::ResetTotals(TLineSummaryLevel level)
{
    // The detail lines' balance runs through the whole report (the bands of
    // a group's heading ask for level 0 too): it starts again only with a run.
    const int i = static_cast<int>(level);
    // Besides level 0, this turns away levels past the last slot, which would write outside the
    // arrays.
    if (i <= 0 || i >= kNiveles) return;
    m_unidades[i] = Money();
    m_importe[i] = Money();
}

Money TqrConsultaMovimientos::SaldoUnidades(TLineSummaryLevel level) const
{
    const int i = static_cast<int>(level);
    // A level without a slot reads as zero.
    return i >= 0 && i < kNiveles ? m_unidades[i] : Money();
}

Money TqrConsultaMovimientos::SaldoImporte(TLineSummaryLevel level) const
{
    const int i = static_cast<int>(level);
    return i >= 0 && i < kNiveles ? m_importe[i] : Money();
}

void TqrConsultaMovimientos::DrillDown(const QString& key)
{
    const QStringList partes = PartesClave(key);
    // Without a document number there is nothing to open.
    if (partes.size() < 2 || partes.at(1).isEmpty()) return;
    const int origen = partes.at(0).toInt();
    if (origen == kOrigenOrdenTrabajo) return;
    products::AbrirDocumentoMovimiento(origen, partes.at(1));
}

void TqzPR341::mfOnCreate()
{
    // The title is set first because the design title is taken from it.
    SetTitle(QStringLiteral("Diario de Movimientos"));
    report = new TqrConsultaMovimientos(this);
    report->DesignTitle = QStringList{Title()};
    SetReport(report);
}

} // namespace stock
