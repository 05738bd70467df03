#include "tax/ui/qzZEV563.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "framework/reports/ReportEngine.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"

#include <QSet>

namespace tax {

namespace qzZEV563 {

namespace {

const QString k563Cab = QStringLiteral("ZEVFacturasCab");
const QString k563IVA = QStringLiteral("ZEVFacturasIVA");
const QString k563SoloTotales = QStringLiteral("SoloTotales");
const QString k563FechaListado = QStringLiteral("FechaListado");
const QString k563Pagina = QStringLiteral("Pagina");

// The VAT line's columns: never emptied.
const QSet<QString>& ColumnasLinea563()
{
    static const QSet<QString> columnas = {
        QStringLiteral("BASE"),       QStringLiteral("PORCIVA"),         QStringLiteral("CUOTAIVA"),
        QStringLiteral("PORCRE"),     QStringLiteral("CUOTARE"),         QStringLiteral("TIPOBASE"),
        QStringLiteral("BASERECTIFICADA"), QStringLiteral("CUOTARECTIFICADA"), QStringLiteral("CUOTADEDUCIBLE"),
        QStringLiteral("PORCDEDUCIBLE"), QStringLiteral("NUMERO")};
    return columnas;
}

bool Vaciable563(const TField* f)
{
    switch (f->DataType()) {
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Currency:
    case TFieldType::BCD:
    case TFieldType::Float:
    case TFieldType::Date:
    case TFieldType::DateTime: return true;
    default: return false;
    }
}

} // namespace

TqrListadoLibroIVA::TqrListadoLibroIVA(QObject* owner, TkxConnection* connection, bool emitidas)
    : TkxQueryLineReport(owner), m_emitidas(emitidas)
{
    dcCab = CreateDataComponent<accounting::TdcZEVFacturasCab>(this, connection);
    dcCab->SetEmitidas(emitidas);
    GetSources().Add(dcCab);
    GetSources().Add(CreateDataComponent<accounting::TdcZEVFacturasIVA>(this, connection));
    GetSources().Add(CreateDataComponent<accounting::TdcZEVCuentas>(this, connection));
    // The hidden number that tells one invoice from the next.
    GetResultFields().Add(k563Cab, QStringLiteral("Numero"));
    for (const char* campo : {"Ejercicio", "Libro", "Numero"}) DrillDownFields.Add(k563Cab, QString::fromLatin1(campo));

    const TkxDialect& d = connection->Dialect();
    ExpressionCols.AddExpression(QStringLiteral("_BASECONIVA"),
                                 QStringLiteral("(COALESCE(ZEVFacturasIVA.Base, 0) + COALESCE(ZEVFacturasIVA.CuotaIVA, 0) + "
                                                "COALESCE(ZEVFacturasIVA.CuotaRE, 0))"),
                                 QStringLiteral("Base + Cuotas IVA"), TFieldType::Currency, QStringLiteral("#,##0.00"));
    ExpressionCols.AddExpression(QStringLiteral("MesFactura"), d.MonthOf(QStringLiteral("ZEVFacturasCab.Fecha")),
                                 QStringLiteral("Mes"), TFieldType::Integer);
    ExpressionCols.AddExpression(QStringLiteral("TrimestreFactura"), d.QuarterOf(QStringLiteral("ZEVFacturasCab.Fecha")),
                                 QStringLiteral("Trimestre"), TFieldType::Integer);

    Options.Add(QStringLiteral("Solo Totales"), k563SoloTotales, ifBoolean)->SetValue(Variant(false));
    Options.Add(QStringLiteral("Fecha Impresión"), k563FechaListado, ifDate, QStringLiteral("Impresion"), QStringLiteral("Impresión"));
    Options.Add(QStringLiteral("Nº Página"), k563Pagina, ifInteger, QStringLiteral("Impresion"), QStringLiteral("Impresión"));

    // "Nº Orden": the invoice's order number on its first line only.
    TkxQueryReportCol* orden = ReportColumns.Add(QStringLiteral("_ContadorRegistro"));
    orden->Title().SetCaption(QStringLiteral("Nº Orden"));
    orden->ContentsType = TLineContentsType::ctInteger;
    orden->Alignment = TReportAlignment::Right;
    orden->Title().Alignment = TReportAlignment::Right;
    orden->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        if (level == TLineSummaryLevel::slNone && m_primeraLinea) column->SetAsInteger(m_contador);
    };

    TkxQueryReportCol* columna = DesignColumns.Add(QStringLiteral("_ContadorRegistro"));
    columna->Title().SetCaption(QStringLiteral("Nº Orden"));
    columna->Width = 60;
    columna->Alignment = TReportAlignment::Right;
    columna->Title().Alignment = TReportAlignment::Right;
    columna->ContentsType = TLineContentsType::ctInteger;
    for (const char* campo : {"Fecha", "Documento", "Cuenta", "Nombre", "NIF", "ImporteFactura"})
        DesignColumns.Add(QString::fromLatin1(campo), k563Cab)->Width = 100;
    for (const char* campo : {"Base", "PorcIVA", "CuotaIVA", "CuotaRE"})
        DesignColumns.Add(QString::fromLatin1(campo), k563IVA)->Width = 80;
    // The amounts are totalled; the rates are not.
    for (int i = 0; i < DesignColumns.Count(); ++i) {
        TkxQueryReportCol* c = DesignColumns.GetItem(i);
        const QString n = c->FieldName;
        c->Total = n == QLatin1String("ImporteFactura") || n == QLatin1String("Base") || n == QLatin1String("CuotaIVA") ||
                   n == QLatin1String("CuotaRE");
    }
    GetOrder().Add(k563Cab, QStringLiteral("Ejercicio"));
    GetOrder().Add(k563Cab, QStringLiteral("Numero"));
    GetOrder().Add(k563IVA, QStringLiteral("Lin"));
}

void TqrListadoLibroIVA::DefineQuery(TkxQueryMaker* maker)
{
    maker->Joins.Add(k563Cab, QStringLiteral("Ejercicio;Libro;Numero"), k563IVA, QStringLiteral("Ejercicio;Libro;Numero"), 0);
    if (maker->Sources.Find(QStringLiteral("ZEVCuentas")))
        maker->Joins.Add(k563Cab, QStringLiteral("Cuenta"), QStringLiteral("ZEVCuentas"), QStringLiteral("Cuenta"), 0);
    // The book, as a bound value.
    maker->Filters.Add(k563Cab, QStringLiteral("Libro"))->Expression = m_emitidas ? QStringLiteral("1") : QStringLiteral("0");
    // Its rows are changed in memory once read.
    maker->SetReadOnly(false);
}

void TqrListadoLibroIVA::AfterOpenQuery(TkxQueryMaker* maker)
{
    TDataSet* filas = maker->GetQuery();
    if (!filas || !filas->Active()) return;
    const TkxQueryCol* numeroCol = maker->ResultFields.Find(k563Cab, QStringLiteral("Numero"));
    const TField* numero = numeroCol ? numeroCol->Field : nullptr;
    if (!numero) return;
    // The header's texts, amounts and dates of the result.
    QList<TField*> cabecera;
    for (int i = 0; i < maker->Columns.Count(); ++i) {
        const TkxQueryCol* c = maker->Columns.Items(i);
        if (!c->Field || c->Field == numero) continue;
        if (c->TableName.compare(k563Cab, Qt::CaseInsensitive) != 0) continue;
        if (ColumnasLinea563().contains(c->FieldName.toUpper())) continue;
        if (Vaciable563(c->Field) && !cabecera.contains(c->Field)) cabecera << c->Field;
    }
    for (TField* f : filas->Fields()) f->SetRequired(false);
    if (cabecera.isEmpty()) return;
    // Each row of the same invoice as the one before loses them.
    TDisableControlsScope sinControles(filas);
    filas->First();
    int anterior = -1;
    bool primera = true;
    while (!filas->Eof()) {
        const int actual = numero->AsInteger();
        if (!primera && actual == anterior) {
            filas->Edit();
            for (TField* f : cabecera) f->Clear();
            filas->Post();
        }
        anterior = actual;
        primera = false;
        filas->Next();
    }
    filas->First();
}

void TqrListadoLibroIVA::AccumulateTotals()
{
    const TkxQueryCol* col = QueryMaker()->ResultFields.Find(k563Cab, QStringLiteral("Numero"));
    const int numero = col && col->Field ? col->Field->AsInteger() : 0;
    m_primeraLinea = numero != m_ultimoNumero;
    if (m_primeraLinea) ++m_contador;
    m_ultimoNumero = numero;
}

void TqrListadoLibroIVA::BeforeGenerate(TLineReport* engine)
{
    const Variant solo = Options.FindByName(k563SoloTotales)->GetValue();
    SetOnlyTotals(!solo.IsEmpty() && solo.ToBool());
    const Variant fecha = Options.FindByName(k563FechaListado)->GetValue();
    engine->PrintDate = fecha.IsEmpty() ? QDateTime() : fecha.ToDateTime();
    const Variant pagina = Options.FindByName(k563Pagina)->GetValue();
    const int primera = pagina.IsEmpty() ? 0 : pagina.ToInt();
    engine->PageNumberOffset = primera > 0 ? primera - 1 : 0;
    m_contador = 0;
    m_ultimoNumero = -1;
    m_primeraLinea = false;
}

void TqrListadoLibroIVA::DrillDown(const QString& key)
{
    const QStringList partes = key.split(QChar(8));
    if (partes.size() < 3) return;
    TkxModuleForm* window = CreateModule(m_emitidas ? QStringLiteral("TqzZEV565") : QStringLiteral("TqzZEV561"));
    if (!window) return;
    window->Link().InputValue =
        Variant(VariantList{Variant(partes[0].toInt()), Variant(partes[1].toInt()), Variant(partes[2].toInt())});
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace qzZEV563

void TqzZEV563::mfOnCreate()
{
    SetTitle(Titulo());
    report = new qzZEV563::TqrListadoLibroIVA(this, Connection(), IsEmitidas());
    SetReport(report);
}

} // namespace tax
