/*
 * Drives a filter, tick and confirm wizard over bills, with the actual work supplied by the
 * derived class. Utilidad gives the texts, the fixed Cancelado filter and the process function,
 * and it is asked again at each step that needs it. BuildQuery fixes the state of the bills
 * offered, and ExecuteSelection turns the ticked rows into numbers and runs the process on them.
 * Nothing is processed unless the Confirma option is set.
 */
#include "treasury/ui/qzCA700Base.h"

#include "framework/data/kxProcess.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "portfolio/dmEfectos.h"

namespace treasury {

namespace {

const QString kCa700Efectos = QStringLiteral("Efectos");
const QString kCa700Numero = QStringLiteral("Numero");
const QString kCa700Cartera = QStringLiteral("Cartera");
const QString kCa700Confirma = QStringLiteral("Confirma");

} // namespace

TqzCA700Base::~TqzCA700Base() = default;

void TqzCA700Base::mfOnCreate()
{
    const TUtilidad u = Utilidad();
    SetTitle(u.Titulo);
    m_efectos = CreateDataComponent<portfolio::TdcEfectos>(this, Connection());
    for (TkxQueryMaker* maker : {DesignQueryMaker(), QueryMaker()}) maker->Sources.Add(m_efectos);
    // The default view goes in only when the design has no filters, so an existing one is not
    // added to.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Numero", "Cartera", "Documento", "Nombre", "FechaVto", "ImportePdte"})
            DesignQueryMaker()->Columns.Add(kCa700Efectos, QString::fromLatin1(f));
        for (const char* f : {"Cartera", "FechaVto", "Cuenta", "Numero"})
            DesignQueryMaker()->Filters.Add(kCa700Efectos, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kCa700Efectos, kCa700Numero);
    }
    ThreePages = 1;
    FinishOptions().Add(u.Opcion, kCa700Confirma, ifBoolean)->SetValue(Variant(false));
}

void TqzCA700Base::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    q->Filters.Add(kCa700Efectos, QStringLiteral("Cancelado"))->Expression = Utilidad().Cancelado;
    // Both columns are read by name from the result rows: Numero to identify the bill, Cartera to
    // choose its window. They are added back if the user's design lacks them.
    for (const QString& c : {kCa700Numero, kCa700Cartera})
        if (!q->Columns.Find(kCa700Efectos, c)) q->Columns.Add(kCa700Efectos, c);
    q->ResultFields.Add(kCa700Efectos, kCa700Numero);
    q->PrepareQuery(true);
    q->Open();
}

// Loading a stored query must not bring a confirmation with it; the user has to give it again for
// the bills now listed.
void TqzCA700Base::AfterLoadUserQuery()
{
    if (TkxInputField* f = FinishOptions().FindByName(kCa700Confirma)) f->SetValue(Variant(false));
}

// An empty value counts as not confirmed.
bool TqzCA700Base::Confirmado() const
{
    const Variant v = FinishOptions().FindByName(kCa700Confirma)->GetValue();
    return !v.IsEmpty() && v.ToBool();
}

void TqzCA700Base::OpenRecord()
{
    TDataSet* ds = ResultDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    // Cartera 0 is a bill to collect and opens TqzCA601; another value opens TqzCA401.
    const bool pago = ds->FieldByName(kCa700Cartera)->AsInteger() != 0;
    TkxModuleForm* efecto = CreateModule(pago ? QStringLiteral("TqzCA401") : QStringLiteral("TqzCA601"), this);
    if (!efecto) return;
    efecto->Link().InputValue = ds->FieldByName(kCa700Numero)->Value();
    efecto->Link().SetInputKind(QStringLiteral("PK"));
    efecto->ShowModule();
}

void TqzCA700Base::ExecuteSelection()
{
    if (!Confirmado()) return;
    TDataSet* ds = ResultDataSet();
    if (!ds) return;
    // The numbers are gathered before the process starts, so it does not depend on the result
    // set's cursor or bookmarks while it changes bills.
    QList<int> numeros;
    {
        // Reading the ticked rows moves the cursor; the controls are detached for this block so
        // the grid doesn't follow each jump. A row whose bookmark can't be reached is left out.
        TDisableControlsScope controles(ds);
        for (int i = 0; i < Selection().GetCount(); ++i)
            if (Selection().GotoBookmark(Selection().GetItem(i)))
                numeros << static_cast<int>(ds->FieldByName(kCa700Numero)->AsInteger());
    }
    const TUtilidad u = Utilidad();
    TkxModuleStatusBar& bar = ModuleStatusBar();
    int hechos = 0;
    {
        TkxHourglass wait;
        TProgresoEfectos progreso;
        progreso.Estado = [&bar](const QString& texto) { bar.SetText(texto); };
        try {
            hechos = u.Proceso(*Connection(), true, numeros, progreso);
        } catch (...) {
            // Removes the last progress text before the error goes on to the caller; the message
            // and the return to the filters are then skipped.
            bar.SetText(QString());
            throw;
        }
    }
    // The count comes from the process, not from the ticks. Final is joined straight after the
    // number, so it has to bring its own leading space.
    ShowMessageKind(QString::number(hechos) + u.Final, QString(), TMsgDlgType::mtInformation);
    ShowFilterPage();
    bar.SetText(QString());
}

} // namespace treasury
