/*
 * Sets up a query window over the accounts and rebuilds its query on each run. mfOnCreate fills
 * the design maker and the two options; BuildQuery copies that design to the running maker and
 * adds the option conditions; OpenRecord reads the account from the result. The design itself
 * never receives the option conditions, so they don't pile up in it.
 */
#include "accounting/ui/qzZEV512.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/ui/qzZEVNiveles.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"

namespace accounting {

namespace {
const QString k512Cuentas = QStringLiteral("ZEVCuentas");
const QString k512Estatus = QStringLiteral("Estatus");
const QString k512Niveles = QStringLiteral("Niveles");
} // namespace

void TqzZEV512::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Cuentas"));
    dcCuentas = CreateDataComponent<TdcZEVCuentas>(this, Connection());
    // Group mode lets the "Cuenta" filter take a group pattern as well as a full code.
    dcCuentas->SetModoGrupo(true);
    TkxQueryMaker* def = DesignQueryMaker();
    def->Sources.Add(dcCuentas);
    for (const char* name : {"Cuenta", "Titulo", "NIF"}) def->Columns.Add(k512Cuentas, QString::fromLatin1(name));
    def->Filters.Add(k512Cuentas, QStringLiteral("Cuenta"));
    def->Filters.Add(k512Cuentas, QStringLiteral("Titulo"));
    def->Order.Add(k512Cuentas, QStringLiteral("Cuenta"));
    TkxInputField* estatus = Options().Add(k512Estatus, k512Estatus, ifList);
    estatus->GetItems() = QStringList{QStringLiteral("Activa"), QStringLiteral("Baja")};
    // Index 0 of the list is "Activa", the number BuildQuery compares with the Estatus column.
    estatus->SetValue(0);
    TkxInputField* niveles = Options().Add(k512Niveles, k512Niveles, ifText);
    niveles->OnButtonClick = [this](TkxDataSheetNode*) { ElegirNivelesOpcion(); };
}

void TqzZEV512::ElegirNivelesOpcion()
{
    TkxInputField* field = Options().FindByName(k512Niveles);
    QString niveles = field->GetAsString();
    // The option changes only when the selector returns true; otherwise the edited copy is
    // dropped.
    if (ElegirNiveles(niveles, this)) field->SetValue(Variant(niveles));
}

void TqzZEV512::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    // The status as a filter row (its value bound by the filter syntax).
    const Variant estatus = Options().FindByName(k512Estatus)->GetValue();
    // An unset option counts as 0, so the status filter is present in every query.
    q.Filters.Add(k512Cuentas, k512Estatus)->Expression = QString::number(estatus.IsEmpty() ? 0 : estatus.ToInt());
    // The level condition holds only numbers of the chart.
    const QString niveles = BuildNivelesCuentaSQL(Options().FindByName(k512Niveles)->GetAsString().trimmed(), k512Cuentas);
    if (!niveles.isEmpty()) {
        TkxQueryFilter* f = q.Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        // The brackets keep the whole level condition together when it is combined with the other
        // filters.
        f->Expression = u'(' + niveles + u')';
    }
    // OpenRecord reads "Cuenta" from the result, so the column is added when the user's view
    // leaves it out.
    if (!q.Columns.Find(k512Cuentas, QStringLiteral("Cuenta"))) q.Columns.Add(k512Cuentas, QStringLiteral("Cuenta"));
    q.ResultFields.Clear();
    q.ResultFields.Add(k512Cuentas, QStringLiteral("Cuenta"));
    q.Prepare();
    q.Open();
}

void TqzZEV512::OpenRecord()
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    const Variant cuenta = rows->FieldByName(QStringLiteral("Cuenta"))->Value();
    // A lookup ends the window with the key; otherwise the card opens on its own and this window
    // stays.
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        Link().ResultValue = cuenta;
        Link().SetResultKind(QStringLiteral("PK"));
        SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* ficha = CreateModule(QStringLiteral("TqzZEV511"));
    ficha->Link().InputValue = cuenta;
    ficha->Link().SetInputKind(QStringLiteral("PK"));
    ficha->ShowModule();
}

} // namespace accounting
