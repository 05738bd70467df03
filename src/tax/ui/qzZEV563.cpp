/*
 * Builds the query behind a VAT book listing, then blanks repeated header values in its result.
 * The constructor declares sources, columns and order, DefineQuery joins the sources and restricts
 * the rows to one book, and AfterOpenQuery walks the opened rows. That last pass compares each
 * row's number only with the row before, so it depends on the lines of one invoice being adjacent,
 * which the constructor's order provides.
 */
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

// The VAT line's columns: never emptied.
const QSet<QString>& ColumnasLinea563()
{
    // Names are in upper case because the lookup uses toUpper(). The column's table is already
    // known to be the header when this set is consulted, so it protects header columns that share
    // a name with a line column, such as NUMERO.
    static const QSet<QString> columnas = {
        QStringLiteral("BASE"),       QStringLiteral("PORCIVA"),         QStringLiteral("CUOTAIVA"),
        QStringLiteral("PORCRE"),     QStringLiteral("CUOTARE"),         QStringLiteral("TIPOBASE"),
        QStringLiteral("BASERECTIFICADA"), QStringLiteral("CUOTARECTIFICADA"), QStringLiteral("CUOTADEDUCIBLE"),
        QStringLiteral("PORCDEDUCIBLE"), QStringLiteral("NUMERO")};
    return columnas;
}

// Types outside this list, integers among them, keep their value on repeated rows.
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
    : TqrListadoLibroIVABase(owner, connection, emitidas)
{
    GetSources().Add(dcCab);
    GetSources().Add(CreateDataComponent<accounting::TdcZEVFacturasIVA>(this, connection));
    GetSources().Add(CreateDataComponent<accounting::TdcZEVCuentas>(this, connection));
    // COALESCE keeps one null from making the whole sum null: base 100, VAT 21 and a null
    // surcharge give 121.
    ExpressionCols.AddExpression(QStringLiteral("_BASECONIVA"),
                                 QStringLiteral("(COALESCE(ZEVFacturasIVA.Base, 0) + COALESCE(ZEVFacturasIVA.CuotaIVA, 0) + "
                                                "COALESCE(ZEVFacturasIVA.CuotaRE, 0))"),
                                 QStringLiteral("Base + Cuotas IVA"), TFieldType::Currency, QStringLiteral("#,##0.00"));
    AddColumnasMes(QStringLiteral("ZEVFacturasCab.Fecha"));
    AddColumnasDiseno({{k563Cab, {"Fecha", "Documento", "Cuenta", "Nombre", "NIF", "ImporteFactura"}},
                       {k563IVA, {"Base", "PorcIVA", "CuotaIVA", "CuotaRE"}}},
                      {"ImporteFactura", "Base", "CuotaIVA", "CuotaRE"});
    // Lin comes last in the order, so the lowest line of an invoice is the one that keeps the
    // header values.
    GetOrder().Add(k563Cab, QStringLiteral("Ejercicio"));
    GetOrder().Add(k563Cab, QStringLiteral("Numero"));
    GetOrder().Add(k563IVA, QStringLiteral("Lin"));
}

void TqrListadoLibroIVA::DefineQuery(TkxQueryMaker* maker)
{
    // Joining on Numero alone would also pair a header with lines of the same number in another
    // year or book.
    maker->Joins.Add(k563Cab, QStringLiteral("Ejercicio;Libro;Numero"), k563IVA, QStringLiteral("Ejercicio;Libro;Numero"), 0);
    // The accounts table is joined only when the query includes it as a source.
    if (maker->Sources.Find(QStringLiteral("ZEVCuentas")))
        maker->Joins.Add(k563Cab, QStringLiteral("Cuenta"), QStringLiteral("ZEVCuentas"), QStringLiteral("Cuenta"), 0);
    FiltrarLibro(maker);
    // Its rows are changed in memory once read.
    maker->SetReadOnly(false);
}

void TqrListadoLibroIVA::AfterOpenQuery(TkxQueryMaker* maker)
{
    TDataSet* filas = maker->GetQuery();
    if (!filas || !filas->Active()) return;
    const TkxQueryCol* numeroCol = maker->ResultFields.Find(k563Cab, QStringLiteral("Numero"));
    const TField* numero = numeroCol ? numeroCol->Field : nullptr;
    // Without Numero in the result the invoices cannot be told apart, so the rows stay as read.
    if (!numero) return;
    // The header's texts, amounts and dates of the result.
    QList<TField*> cabecera;
    for (int i = 0; i < maker->Columns.Count(); ++i) {
        const TkxQueryCol* c = maker->Columns.Items(i);
        if (!c->Field || c->Field == numero) continue;
        if (c->TableName.compare(k563Cab, Qt::CaseInsensitive) != 0) continue;
        if (ColumnasLinea563().contains(c->FieldName.toUpper())) continue;
        // Two columns may point to the same field, which is listed once.
        if (Vaciable563(c->Field) && !cabecera.contains(c->Field)) cabecera << c->Field;
    }
    // Must precede the loop, since Post refuses a row whose required field has been cleared.
    for (TField* f : filas->Fields()) f->SetRequired(false);
    if (cabecera.isEmpty()) return;
    // Each row of the same invoice as the one before loses them.
    TDisableControlsScope sinControles(filas);
    filas->First();
    int anterior = -1;
    bool primera = true;
    while (!filas->Eof()) {
        const int actual = numero->AsInteger();
        // With numbers 7, 7, 8 only the second 7 is cleared. The primera flag keeps the starting
        // -1 from ever being compared.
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

} // namespace qzZEV563

} // namespace tax
