/*
 * Lets the user tick active customers and returns their codes joined in one text. BuildQuery
 * copies the design into the running query and adds what the wizard itself needs. The ticks are
 * bookmarks into the result, so reading a selected code moves its current row.
 */
#include "sales/ui/qzVE012.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmClientes.h"

namespace sales {

namespace {
const QString kClientes = QStringLiteral("Clientes");
} // namespace

void TqzVE012::mfOnCreate()
{
    SetTitle(QStringLiteral("Seleccionar Clientes"));
    dcClientes = CreateDataComponent<TdcClientes>(this, Connection());
    DesignQueryMaker()->Sources.Add(dcClientes);
    // The default view is laid down only when the design has no filters, so one that already has
    // them is kept.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Codigo", "Nombre", "Poblacion"}) DesignQueryMaker()->Columns.Add(kClientes, QString::fromLatin1(f));
        for (const char* f : {"Codigo", "Nombre", "Vendedor"}) DesignQueryMaker()->Filters.Add(kClientes, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kClientes, QStringLiteral("Codigo"));
    }
}

void TqzVE012::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    q->Filters.Add(kClientes, QStringLiteral("Estatus"))->Expression = QStringLiteral("0");
    // SelectedCodigo and OpenRecord read Codigo by name, so it is added when the design lacks it;
    // the search avoids a double column.
    if (!q->Columns.Find(kClientes, QStringLiteral("Codigo"))) q->Columns.Add(kClientes, QStringLiteral("Codigo"));
    q->ResultFields.Add(kClientes, QStringLiteral("Codigo"));
    q->Prepare();
    q->Open();
}

int TqzVE012::SelectedCount() const { return Selection().GetCount(); }

int TqzVE012::SelectedCodigo(int index) const
{
    // The answer is 0 for an index out of range or a bookmark that can no longer be reached.
    if (index < 0 || index >= Selection().GetCount() || !Selection().GotoBookmark(Selection().GetItem(index))) return 0;
    return ResultDataSet()->FieldByName(QStringLiteral("Codigo"))->AsInteger();
}

void TqzVE012::ExecuteSelection()
{
    if (Selection().GetCount() == 0) return; // stays open
    QStringList codes;
    for (int i = 0; i < SelectedCount(); ++i) codes << QString::number(SelectedCodigo(i));
    // Customers 4, 9 and 12 give "4|9|12"; a single one gives "4", still as text.
    Link().ResultValue = Variant(codes.join(u'|'));
    SetModalResult(mrOk);
}

void TqzVE012::OpenRecord()
{
    TDataSet* rows = ResultDataSet();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE002"));
    window->Link().InputValue = rows->FieldByName(QStringLiteral("Codigo"))->Value();
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace sales
