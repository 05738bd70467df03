/*
 * Drives a wizard that lists the delivery notes not yet in history and moves the ticked ones
 * there. mfOnCreate offers the columns and sets a default design; BuildQuery then copies the
 * design into the working query and adds the fixed filter, the join with the line totals and the
 * fields the move needs. On finishing, ExecuteSelection checks the confirmation, and
 * PasarAHistorico gathers number and Estado of each ticked row, asks about notes not invoiced and
 * hands the numbers to TpuPasarAHistorico, whose progress goes to the status bar. The alias
 * TOTALES ties column expressions, default design and join together.
 */
#include "sales/ui/qzVE392.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "masters/mastersCampos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/puPasarAHistorico.h"
#include "sales/ui/salesAsistentes_p.h"

namespace sales {

namespace {

const QString kVe392Cab = QStringLiteral("AlbaranesVentasCab");
const QString kVe392Totales = QStringLiteral("TOTALES");
const QString kVe392Numero = QStringLiteral("Numero");
const QString kVe392Estado = QStringLiteral("Estado");
const QString kVe392Confirma = QStringLiteral("Confirma");
const QString kVe392ParamEmpresa = QStringLiteral("PARAM_EMPRESA_TOTALES");

// The totals of each note's lines, from the kept view of the lines' totals
// per VAT rate, the company bound as a parameter.
QString Ve392TotalesSQL(const TkxDialect& d)
{
    // The view has a row per VAT rate, so the grouping folds them into one row per note: rates
    // with Importe 100.00 and 50.00 come out as SumaImportes 150.00. One row per Empresa and
    // Numero also keeps the join in BuildQuery from repeating a note.
    return QStringLiteral("SELECT Empresa, Numero, %1 AS SumaImportes, %2 AS SumaImportesConIVA, "
                          "%3 AS SumaSuplidos, %4 AS SumaCostes, CAST(SUM(NumMovi) AS INTEGER) AS Lineas "
                          "FROM VistaAlbaranesVentasTotales WHERE Empresa = :PARAM_EMPRESA_TOTALES GROUP BY Empresa, Numero")
        .arg(d.SumMoney(QStringLiteral("Importe")), d.SumMoney(QStringLiteral("ImporteConIVA")),
             d.SumMoney(QStringLiteral("Suplidos")), d.SumMoney(QStringLiteral("Coste")));
}

// The columns of the totals offered besides the note's fields.
struct TVe392Columna {
    const char* Nombre;
    const char* Titulo;
    // True gives a BCD column with the company's money format, false an Integer column without a
    // format.
    bool Moneda;
};
// Each Nombre must equal an alias of the SELECT in Ve392TotalesSQL, since the column's expression
// is built from it.
constexpr TVe392Columna kVe392ColumnasTotales[] = {
    {"SumaImportes", "Suma Importes", true},
    {"SumaImportesConIVA", "Suma Importes con IVA", true},
    {"SumaSuplidos", "Suma Suplidos", true},
    {"SumaCostes", "Suma Costes", true},
    {"Lineas", "Nº de Líneas", false},
};

void Ve392AddColumnas(TkxQueryCols& columnas)
{
    const QString moneda = masters::FormatoEmpresa(QStringLiteral("FmtMoneda"));
    for (const TVe392Columna& c : kVe392ColumnasTotales) {
        const QString nombre = QString::fromLatin1(c.Nombre);
        // The expression comes out as "TOTALES.SumaImportes" and the like, so it resolves only in
        // a query that has the join BuildQuery adds under that name.
        TkxQueryCol* col = columnas.AddExpression(nombre, kVe392Totales + u'.' + nombre, QString::fromUtf8(c.Titulo),
                                                  c.Moneda ? TFieldType::BCD : TFieldType::Integer,
                                                  c.Moneda ? moneda : QString());
        col->TableName = kVe392Totales;
    }
}

} // namespace

TqzVE392::~TqzVE392() = default;

void TqzVE392::mfOnCreate()
{
    SetTitle(QStringLiteral("Pasar Albaranes a Histórico"));
    m_albaranes = CreateDataComponent<TdcAlbaranesVentasCab>(this, Connection());
    // Both makers get the source and the calculated columns: the design to offer them to the user,
    // the working query to run them.
    for (TkxQueryMaker* maker : {DesignQueryMaker(), QueryMaker()}) {
        maker->Sources.Add(m_albaranes);
        Ve392AddColumnas(maker->CalculatedColumns);
    }
    // The defaults go in only when the design has no filters yet, so a design that already has
    // some keeps its own columns and order.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Numero", "Fecha", "VenCliente", "VenNombre", "Estado"})
            DesignQueryMaker()->Columns.Add(kVe392Cab, QString::fromLatin1(f));
        for (const TVe392Columna& c : kVe392ColumnasTotales)
            DesignQueryMaker()->Columns.Add(kVe392Totales, QString::fromLatin1(c.Nombre));
        for (const char* f : {"Fecha", "Numero", "VenCliente", "Estado"})
            DesignQueryMaker()->Filters.Add(kVe392Cab, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kVe392Cab, kVe392Numero);
    }
    ThreePages = 1;
    FinishOptions().Add(kVe392Confirma, kVe392Confirma, ifBoolean)->SetValue(Variant(false));
}

void TqzVE392::BuildQuery()
{
    // Comes first: the filter, join and columns added below go on top of the copied design and
    // into the working query, not into the design itself.
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    // Whatever the user chose: notes in history are never listed.
    q->Filters.Add(kVe392Cab, kVe392Estado)->Expression = QStringLiteral("<3");
    // The totals per note, joined LEFT: a note without lines shows them empty.
    const QString clave = QStringLiteral("Empresa;Numero");
    TkxQueryJoin* totales = q->Joins.Add(kVe392Cab, clave, kVe392Totales, clave, 0);
    totales->SubSelect = Ve392TotalesSQL(q->Dialect());
    // The name must match the :PARAM_EMPRESA_TOTALES placeholder inside the subselect.
    q->SQLParams.append({kVe392ParamEmpresa, Variant(q->Company)});
    // PasarAHistorico and OpenRecord read these fields from the result by name, so they are added
    // back when the user has taken them out of the columns.
    for (const QString& c : {kVe392Numero, kVe392Estado})
        if (!q->Columns.Find(kVe392Cab, c)) q->Columns.Add(kVe392Cab, c);
    q->ResultFields.Add(kVe392Cab, kVe392Numero);
    q->PrepareQuery(true);
    q->Open();
    // "Suma Importes con IVA" takes the widest column of an amount: its
    // title then wraps on the two lines the grid's titles hold.
    if (TField* f = q->GetQuery()->FindField(QStringLiteral("SumaImportesConIVA"))) f->SetDisplayWidth(12);
}

void TqzVE392::AfterLoadUserQuery()
{
    if (TkxInputField* f = FinishOptions().FindByName(kVe392Confirma)) f->SetValue(Variant(false));
}

bool TqzVE392::Confirmado() const
{
    // Relies on mfOnCreate having added the option. An empty value counts as No.
    const Variant v = FinishOptions().FindByName(kVe392Confirma)->GetValue();
    return !v.IsEmpty() && v.ToBool();
}

void TqzVE392::OpenRecord()
{
    TDataSet* ds = ResultDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    AbrirAlbaranDeFila(*this, ds->FieldByName(kVe392Numero)->Value(), InModalLoop());
}

void TqzVE392::ExecuteSelection()
{
    // Without the confirmation nothing happens and the page stays as it is. With it, the filter
    // page comes back even when the warning was answered No, as PasarAHistorico does not report
    // its outcome.
    if (!Confirmado()) return;
    PasarAHistorico();
    ShowFilterPage();
}

void TqzVE392::PasarAHistorico()
{
    TDataSet* ds = ResultDataSet();
    if (!ds) return;
    // The loop moves the dataset's cursor from one ticked row to the next; the bound controls are
    // held off until the method ends.
    TDisableControlsScope controles(ds);
    QStringList numeros;
    QList<int> estados;
    for (int i = 0; i < Selection().GetCount(); ++i) {
        // A ticked row that can no longer be reached is skipped before either list grows, so both
        // lists keep the same length and order.
        if (!Selection().GotoBookmark(Selection().GetItem(i))) continue;
        numeros << ds->FieldByName(kVe392Numero)->AsString();
        estados << static_cast<int>(ds->FieldByName(kVe392Estado)->AsInteger());
    }
    // With nothing ticked no question is asked. The states were collected first so that one
    // question covers the whole selection.
    if (numeros.isEmpty() || !ConfirmarNoFacturados(estados)) return;

    TkxHourglass wait;
    TkxModuleStatusBar& bar = ModuleStatusBar();
    TpuPasarAHistorico paso(this, Connection());
    paso.Progreso.Inicio = [&bar](int total) {
        bar.BeginProcess();
        bar.SetProcessCount(total);
    };
    paso.Progreso.Albaran = [&bar](const QString& numero) { bar.SetProcessTask(numero); };
    paso.Progreso.Paso = [&bar] { bar.StepProcess(); };
    paso.Progreso.Fin = [&bar] { bar.EndProcess(); };
    paso.Ejecutar(numeros);
}

} // namespace sales
