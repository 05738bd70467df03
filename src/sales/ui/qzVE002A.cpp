/*
 * Lists sales delivery notes, narrowed to a customer or project set beforehand, from a query
 * design defined at creation and copied for each run, and opens the selected one in its own
 * window.
 */
#include "sales/ui/qzVE002A.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmAlbaranesVentas.h"

namespace sales {

namespace {
const QString kVE002ASource = QStringLiteral("AlbaranesVentasCab");
}

void TqzVE002A::mfOnCreate()
{
    SetTitle(QStringLiteral("Albaranes Cliente"));
    dcAlbaranesVentasCab = CreateDataComponent<TdcAlbaranesVentasCab>(this, Connection());
    TkxQueryMaker* def = DesignQueryMaker();
    def->Sources.Add(dcAlbaranesVentasCab, kVE002ASource);
    for (const char* name : {"Numero", "Fecha", "VenCliente", "Proyecto", "Estado"})
        def->Columns.Add(kVE002ASource, QString::fromLatin1(name));
    def->Order.Add(kVE002ASource, QStringLiteral("Fecha"));
    def->Order.Add(kVE002ASource, QStringLiteral("Numero"));
}

void TqzVE002A::BeforeShowModule()
{
    // Cliente and Proyecto must be set before the window is shown. A blank one adds no filter, and
    // both filters are in place before the base class goes on.
    if (!Cliente.trimmed().isEmpty()) GetFieldFilters().Add(kVE002ASource, QStringLiteral("VenCliente"), Cliente.trimmed());
    if (!Proyecto.trimmed().isEmpty()) GetFieldFilters().Add(kVE002ASource, QStringLiteral("Proyecto"), Proyecto.trimmed());
    TkxModuleQuery::BeforeShowModule();
}

void TqzVE002A::BuildQuery()
{
    CopyDesign();
    // Adds the key columns a design may lack, so each row still identifies its record; one already
    // present is not added twice.
    for (const QString& key : dcAlbaranesVentasCab->GetPrimaryKeyFields().split(u';', Qt::SkipEmptyParts))
        if (!QueryMaker()->Columns.Find(kVE002ASource, key)) QueryMaker()->Columns.Add(kVE002ASource, key);
    QueryMaker()->Prepare();
    QueryMaker()->Open();
}

void TqzVE002A::OpenRecord()
{
    TDataSet* rows = QueryMaker()->GetQuery();
    // Without an open result holding rows there is no current record to open.
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE302"));
    if (!window) return;
    window->Link().InputValue = rows->FieldByName(QStringLiteral("Numero"))->Value();
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace sales
