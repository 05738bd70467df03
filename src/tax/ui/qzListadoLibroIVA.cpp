/*
 * Gives the VAT book listings their common part: options, order number, column design, book filter
 * and the jump from a line to its invoice. The constructor sets up the data component, the key
 * fields and the options; BeforeGenerate then reads the options and resets the counters for each
 * run. While lines are produced, AccumulateTotals compares invoice numbers and leaves its finding
 * in m_primeraLinea and m_contador, which the order column reads. m_emitidas, fixed at
 * construction, chooses between issued and received invoices throughout.
 */
#include "tax/ui/qzListadoLibroIVA.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "framework/reports/ReportEngine.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"

namespace tax {

namespace {
const QString kLibroCab = QStringLiteral("ZEVFacturasCab");
const QString kLibroSoloTotales = QStringLiteral("SoloTotales");
const QString kLibroFechaListado = QStringLiteral("FechaListado");
const QString kLibroPagina = QStringLiteral("Pagina");
// A column without a table, since its value is counted during the run; the report and design
// columns must share this name.
const QString kLibroOrden = QStringLiteral("_ContadorRegistro");

void ColumnaOrden(TkxQueryReportCol* c)
{
    c->Title().SetCaption(QStringLiteral("Nº Orden"));
    c->ContentsType = TLineContentsType::ctInteger;
    c->Alignment = TReportAlignment::Right;
    c->Title().Alignment = TReportAlignment::Right;
}
// The design's width of a column (1/96 inch): the sums and amounts 85, the
// account and a payment's date and means 75, the book date 100 (its title
// "Fecha Registro Fiscal" on two lines), the name 150.
int AnchoColumna(const QString& campo, const QString& tabla)
{
    // Tested before the names, so a column without a table gets 85 even if it is called "Fecha".
    if (tabla.isEmpty()) return 85;
    if (campo == QLatin1String("Nombre")) return 150;
    if (campo == QLatin1String("Fecha")) return tabla == QLatin1String("ZEVFacturasCab") ? 100 : 75;
    if (campo == QLatin1String("Cuenta") || campo == QLatin1String("Medio")) return 75;
    if (campo.startsWith(QLatin1String("Porc"))) return 60;
    return 85;
}
} // namespace

TqrListadoLibroIVABase::TqrListadoLibroIVABase(QObject* owner, TkxConnection* connection, bool emitidas)
    : TkxQueryLineReport(owner), m_emitidas(emitidas)
{
    dcCab = CreateDataComponent<accounting::TdcZEVFacturasCab>(this, connection);
    dcCab->SetEmitidas(emitidas);
    // The hidden number that tells one invoice from the next.
    GetResultFields().Add(kLibroCab, QStringLiteral("Numero"));
    // DrillDown relies on this order when it takes the key apart: year, book, number.
    for (const char* campo : {"Ejercicio", "Libro", "Numero"}) DrillDownFields.Add(kLibroCab, QString::fromLatin1(campo));

    Options.Add(QStringLiteral("Solo Totales"), kLibroSoloTotales, ifBoolean)->SetValue(Variant(false));
    Options.Add(QStringLiteral("Fecha Impresión"), kLibroFechaListado, ifDate, QStringLiteral("Impresion"), QStringLiteral("Impresión"));
    Options.Add(QStringLiteral("Nº Página"), kLibroPagina, ifInteger, QStringLiteral("Impresion"), QStringLiteral("Impresión"));

    // "Nº Orden": the invoice's order number on its first line only.
    TkxQueryReportCol* orden = ReportColumns.Add(kLibroOrden);
    ColumnaOrden(orden);
    // Summary lines and the further lines of an invoice are left without a value. AccumulateTotals
    // must have seen the line before this is asked.
    orden->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        if (level == TLineSummaryLevel::slNone && m_primeraLinea) column->SetAsInteger(m_contador);
    };
}

// The expressions come from the connection's dialect, so they suit its database. A date of 15 May
// gives month 5 and quarter 2.
void TqrListadoLibroIVABase::AddColumnasMes(const QString& fecha)
{
    const TkxDialect& d = dcCab->Connection()->Dialect();
    ExpressionCols.AddExpression(QStringLiteral("MesFactura"), d.MonthOf(fecha), QStringLiteral("Mes"), TFieldType::Integer);
    ExpressionCols.AddExpression(QStringLiteral("TrimestreFactura"), d.QuarterOf(fecha), QStringLiteral("Trimestre"),
                                 TFieldType::Integer);
}

void TqrListadoLibroIVABase::FiltrarLibro(TkxQueryMaker* maker) const
{
    // This must agree with the SetEmitidas call in the constructor: 1 is the book of issued
    // invoices, 0 that of received ones.
    maker->Filters.Add(kLibroCab, QStringLiteral("Libro"))->Expression = m_emitidas ? QStringLiteral("1") : QStringLiteral("0");
}

void TqrListadoLibroIVABase::AddColumnasDiseno(const QList<QPair<QString, QStringList>>& columnas, const QStringList& totales)
{
    TkxQueryReportCol* orden = DesignColumns.Add(kLibroOrden);
    ColumnaOrden(orden);
    orden->Width = 60;
    for (const auto& [tabla, campos] : columnas)
        for (const QString& campo : campos) {
            TkxQueryReportCol* c = DesignColumns.Add(campo, tabla);
            c->Width = AnchoColumna(campo, tabla);
            // Names in the totals list match in any case, whereas AnchoColumna compares them
            // exactly.
            c->Total = totales.contains(campo, Qt::CaseInsensitive);
        }
}

void TqrListadoLibroIVABase::AccumulateTotals()
{
    const TkxQueryCol* col = QueryMaker()->ResultFields.Find(kLibroCab, QStringLiteral("Numero"));
    const int numero = col && col->Field ? col->Field->AsInteger() : 0;
    // Invoice numbers 7, 7, 9 give the counts 1, 1, 2, and the order number shows on the first and
    // third lines. The lines of one invoice must therefore come one after another, or it would be
    // counted again.
    m_primeraLinea = numero != m_ultimoNumero;
    if (m_primeraLinea) ++m_contador;
    m_ultimoNumero = numero;
}

void TqrListadoLibroIVABase::BeforeGenerate(TLineReport* engine)
{
    const Variant solo = Options.FindByName(kLibroSoloTotales)->GetValue();
    SetOnlyTotals(!solo.IsEmpty() && solo.ToBool());
    const Variant fecha = Options.FindByName(kLibroFechaListado)->GetValue();
    engine->PrintDate = fecha.IsEmpty() ? QDateTime() : fecha.ToDateTime();
    const Variant pagina = Options.FindByName(kLibroPagina)->GetValue();
    const int primera = pagina.IsEmpty() ? 0 : pagina.ToInt();
    // The option is the number of the first page: 5 gives an offset of 4. Empty, zero or negative
    // gives 0.
    engine->PageNumberOffset = primera > 0 ? primera - 1 : 0;
    m_contador = 0;
    // No invoice is expected to have -1, so the first line starts a new one even when its number
    // reads as 0. Without the reset a second run would go on counting from the first.
    m_ultimoNumero = -1;
    m_primeraLinea = false;
}

void TqrListadoLibroIVABase::DrillDown(const QString& key)
{
    // The key's parts are separated by character 8; a key with fewer than three cannot name an
    // invoice and is ignored.
    const QStringList partes = key.split(QChar(8));
    if (partes.size() < 3) return;
    TkxModuleForm* window = CreateModule(m_emitidas ? QStringLiteral("TqzZEV565") : QStringLiteral("TqzZEV561"));
    if (!window) return;
    // The year, book and number go in as the "PK" input before the window is shown, so that it can
    // open on that invoice.
    window->Link().InputValue =
        Variant(VariantList{Variant(partes[0].toInt()), Variant(partes[1].toInt()), Variant(partes[2].toInt())});
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

void TqzListadoLibroIVA::mfOnCreate()
{
    SetTitle(Titulo());
    // CrearListado decides which listing this window runs; the report is created on the window's
    // own connection.
    report = CrearListado(Connection());
    SetReport(report);
}

} // namespace tax
