/*
 * Lets the user tick receivables in a query wizard and hands their numbers to the caller. The
 * caller stores its extra filters with Preset before the query is built, since BuildQuery is where
 * they are read. BuildQuery puts the fixed conditions and those presets on top of the user's
 * design, then opens the result. After an OK the caller walks the ticked rows with
 * NumSeleccionados and EfectoSeleccionado.
 */
#include "treasury/ui/qzCA640A.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmEfectos.h"

namespace treasury {

namespace {
const QString kEfectosCA640A = QStringLiteral("Efectos");
} // namespace

void TqzCA640A::mfOnCreate()
{
    SetTitle(QStringLiteral("Seleccionar Efectos a Cobrar"));
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, Connection());
    dcEfectos->SetTipoCartera(portfolio::TCartera::Cobro);
    DesignQueryMaker()->Sources.Add(dcEfectos);
    // A design that already has filters is left as it is; the default columns, filters and order
    // go in together or not at all.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Documento", "NumeroVto", "Cuenta", "Nombre", "FechaVto", "ImportePdte", "SEPA_TipoMandato", "SEPA_Sufijo"})
            DesignQueryMaker()->Columns.Add(kEfectosCA640A, QString::fromLatin1(f));
        for (const char* f : {"Cuenta", "Nombre", "FechaVto", "TipoEfecto", "SEPA_TipoMandato", "SEPA_Sufijo"})
            DesignQueryMaker()->Filters.Add(kEfectosCA640A, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kEfectosCA640A, QStringLiteral("FechaVto"));
    }
}

void TqzCA640A::Preset(const QString& campo, const QString& expresion) { m_presets << std::make_pair(campo, expresion); }

void TqzCA640A::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    // These go into the query that is run, not into the design, so the user's own view does not
    // show them as filters of his.
    const std::pair<const char*, const char*> fijos[] = {
        {"Cartera", "0"}, {"Estado", "<2"}, {"ImportePdte", "> 0"}, {"Remesa", "NULO"}, {"Cancelado", "0"}};
    for (const auto& [campo, expresion] : fijos)
        q->Filters.Add(kEfectosCA640A, QString::fromLatin1(campo))->Expression = QString::fromLatin1(expresion);
    for (const auto& [campo, expresion] : m_presets) q->Filters.Add(kEfectosCA640A, campo)->Expression = expresion;
    // EfectoSeleccionado and OpenRecord read Numero from the result rows, so it must be there even
    // if the user took the column out.
    if (!q->Columns.Find(kEfectosCA640A, QStringLiteral("Numero"))) q->Columns.Add(kEfectosCA640A, QStringLiteral("Numero"));
    q->ResultFields.Add(kEfectosCA640A, QStringLiteral("Numero"));
    q->Prepare();
    q->Open();
}

int TqzCA640A::NumSeleccionados() const { return Selection().GetCount(); }

// Moves the result set to the ticked row to read its number, so the current row changes. With 3
// rows ticked, indexes 0 to 2 are valid; index 3, a negative one or a row that can't be found
// again gives 0.
int TqzCA640A::EfectoSeleccionado(int index) const
{
    if (index < 0 || index >= Selection().GetCount() || !Selection().GotoBookmark(Selection().GetItem(index))) return 0;
    return ResultDataSet()->FieldByName(QStringLiteral("Numero"))->AsInteger();
}

void TqzCA640A::ExecuteSelection()
{
    if (Selection().GetCount() == 0) return; // stays open
    SetModalResult(mrOk);
}

void TqzCA640A::OpenRecord()
{
    TDataSet* rows = ResultDataSet();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzCA601"));
    window->Link().InputValue = rows->FieldByName(QStringLiteral("Numero"))->Value();
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace treasury
