/*
 * Lists sales invoices in a query window, filtered by customer and project, and opens the chosen
 * one in another window. mfOnCreate prepares the design, BeforeShowModule turns the two codes into
 * filters, and BuildQuery copies the design into the working query and runs it.
 */
#include "sales/ui/qzVE002F.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmFacturasVentas.h"

namespace sales {

namespace {
const QString kFacturas = QStringLiteral("FacturasVentas");
} // namespace

void TqzVE002F::mfOnCreate()
{
    SetTitle(QStringLiteral("Facturas Cliente"));
    dcFacturas = CreateDataComponent<TdcFacturasVentas>(this, Connection());
    DesignQueryMaker()->Sources.Add(dcFacturas, QStringLiteral("Facturas"));
    // The default columns and order are added only to a design without columns, so an existing one
    // is kept.
    if (DesignQueryMaker()->Columns.Count() == 0) {
        for (const char* f : {"Numero", "Fecha", "Cliente", "Nombre"}) DesignQueryMaker()->Columns.Add(kFacturas, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kFacturas, QStringLiteral("Fecha"));
    }
}

void TqzVE002F::BeforeShowModule()
{
    // Cleared first, so that showing the window again does not add to the filters of the previous
    // codes.
    GetFieldFilters().Clear();
    GetFieldFilters().Add(kFacturas, QStringLiteral("Cliente"), Cliente);
    GetFieldFilters().Add(kFacturas, QStringLiteral("Proyecto"), Proyecto);
    TkxModuleQuery::BeforeShowModule();
}

void TqzVE002F::BuildQuery()
{
    CopyDesign();
    // Keys go into the working copy, not the design, so each row carries its key whatever columns
    // are chosen.
    for (const QString& key : dcFacturas->GetPrimaryKeyFields().split(u';', Qt::SkipEmptyParts))
        if (!QueryMaker()->Columns.Find(kFacturas, key)) QueryMaker()->Columns.Add(kFacturas, key);
    QueryMaker()->Prepare();
    QueryMaker()->Open();
}

void TqzVE002F::OpenRecord()
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE402"));
    window->Link().InputValue = rows->FieldByName(QStringLiteral("Numero"))->Value();
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace sales
