/*
 * Runs a modal picker over the bills to pay and hands back the numbers of the ticked rows.
 * Seleccionar creates the window, shows it and frees it. In between, BuildQuery lays fixed
 * conditions over the user's design, and ExecuteSelection turns the ticked rows into
 * m_seleccionados, which Seleccionar reads after an OK.
 */
#include "treasury/ui/qzCA340A.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmEfectos.h"

namespace treasury {

namespace {
const QString kCa340aEfectos = QStringLiteral("Efectos");
const QString kCa340aNumero = QStringLiteral("Numero");
} // namespace

void TqzCA340A::mfOnCreate()
{
    SetTitle(QStringLiteral("Seleccionar Efectos a Pagar"));
    m_efectos = CreateDataComponent<portfolio::TdcEfectos>(this, Connection());
    m_efectos->SetTipoCartera(portfolio::TCartera::Pago);
    DesignQueryMaker()->Sources.Add(m_efectos);
    // The defaults go in only when the design has no filters yet, so a design that already has
    // some keeps its own columns and order.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Numero", "Documento", "Nombre", "FechaVto", "ImportePdte", "CCC"})
            DesignQueryMaker()->Columns.Add(kCa340aEfectos, QString::fromLatin1(f));
        for (const char* f : {"FechaVto", "Cuenta", "Documento"}) DesignQueryMaker()->Filters.Add(kCa340aEfectos, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kCa340aEfectos, QStringLiteral("FechaVto"));
    }
}

void TqzCA340A::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    // Whatever the user chose: bills to pay not yet remitted, in no
    // remittance and not cancelled.
    q->Filters.Add(kCa340aEfectos, QStringLiteral("Cartera"))->Expression = QStringLiteral("1");
    q->Filters.Add(kCa340aEfectos, QStringLiteral("Estado"))->Expression = QStringLiteral("<2");
    q->Filters.Add(kCa340aEfectos, QStringLiteral("Remesa"))->Expression = QStringLiteral("NULO");
    q->Filters.Add(kCa340aEfectos, QStringLiteral("Cancelado"))->Expression = QStringLiteral("0");
    // ExecuteSelection and OpenRecord read Numero by name from the result, so the column is put
    // back if the user's design left it out.
    if (!q->Columns.Find(kCa340aEfectos, kCa340aNumero)) q->Columns.Add(kCa340aEfectos, kCa340aNumero);
    q->ResultFields.Add(kCa340aEfectos, kCa340aNumero);
    q->Prepare();
    q->Open();
}

void TqzCA340A::ExecuteSelection()
{
    TDataSet* ds = ResultDataSet();
    m_seleccionados.clear();
    // Each bookmark moves the result to its ticked row before Numero is read; a row that can't be
    // reached is skipped.
    for (int i = 0; ds && i < Selection().GetCount(); ++i)
        if (Selection().GotoBookmark(Selection().GetItem(i))) m_seleccionados << ds->FieldByName(kCa340aNumero)->AsInteger();
    // With no number collected no modal result is set, so this method leaves the wizard open.
    if (!m_seleccionados.isEmpty()) SetModalResult(mrOk);
}

void TqzCA340A::OpenRecord()
{
    TDataSet* ds = ResultDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    ShowModuleModalWithKey(QStringLiteral("TqzCA401"), Variant(ds->FieldByName(kCa340aNumero)->AsInteger()), this);
}

QList<int> TqzCA340A::Seleccionar(QObject* caller)
{
    auto* w = dynamic_cast<TqzCA340A*>(CreateModule(QStringLiteral("TqzCA340A"), caller));
    if (!w) return {};
    QList<int> efectos;
    // The list is copied here because Seleccionados() returns a reference into the window, which
    // FreeModule then disposes of.
    if (w->ShowModuleModal() == mrOk) efectos = w->Seleccionados();
    FreeModule(w);
    return efectos;
}

} // namespace treasury
