/*
 * Lists products without a barcode and hands the ticked ones to TpuGenerarEAN. mfOnCreate prepares
 * the design, BuildQuery adds the fixed conditions to a copy of it, and ExecuteSelection gathers
 * the codes and runs the unit on the window's connection.
 */
#include "products/ui/qzPR041.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxProcessUnitGui.h"
#include "products/dmProductos.h"
#include "products/puGenerarEAN.h"

namespace products {

namespace {

const QString kProductos = QStringLiteral("Productos");

} // namespace

void TqzPR041::mfOnCreate()
{
    CheckPermisoProductos();
    SetTitle(QStringLiteral("Generar Códigos EAN"));
    // release() keeps the returned smart pointer from deleting the connection at the end of this
    // statement; m_connection is a plain pointer to it.
    m_connection = CreateFormsConnection(this).release();
    m_productos = CreateDataComponent<TdcProductos>(this, m_connection);
    DesignQueryMaker()->Sources.Add(m_productos);
    // Default columns, filters and order are added together, and only when the design has no
    // filter yet.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Codigo", "Nombre", "Categoria"}) DesignQueryMaker()->Columns.Add(kProductos, QString::fromLatin1(f));
        for (const char* f : {"Codigo", "Nombre", "Categoria"}) DesignQueryMaker()->Filters.Add(kProductos, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kProductos, QStringLiteral("Codigo"));
    }
}

void TqzPR041::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    // Set after CopyDesign, so it joins whatever the user filters by, and products that already
    // have a barcode stay out of the list.
    q->Filters.Add(kProductos, QStringLiteral("CodBarras"))->Expression = QStringLiteral("NULO");
    if (SinAccesoRestringido()) q->Filters.Add(kProductos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
    q->ResultFields.Add(kProductos, QStringLiteral("Codigo"));
    q->Prepare();
    q->Open();
}

void TqzPR041::ExecuteSelection()
{
    CheckSelection();
    TpuGenerarEAN unit(nullptr, m_connection);
    for (int i = 0; i < Selection().GetCount(); ++i) {
        // GotoBookmark makes the ticked row current, and the code is then read from that row; a
        // row that cannot be reached is left out.
        if (!Selection().GotoBookmark(Selection().GetItem(i))) continue;
        unit.Productos << ResultDataSet()->FieldByName(QStringLiteral("Codigo"))->AsString();
    }
    // The progress window names each product as it is numbered.
    unit.OnProducto = [](const QString& codigo, int, int) { ModuleStatusBar().SetProcessTask(codigo); };
    bool committed = false;
    {
        TkxHourglass wait;
        committed = ExecuteWithProgress(unit, true, static_cast<int>(unit.Productos.size()), QStringLiteral("Iniciando..."));
    }
    // The summary is kept whether or not the run committed, while the message is shown only after
    // a commit. The filter page comes back in both cases.
    m_summary = unit.Resumen();
    if (committed) ShowMessageKind(m_summary, QString(), TMsgDlgType::mtInformation);
    ShowFilterPage();
}

void TqzPR041::OpenRecord()
{
    TDataSet* ds = ResultDataSet();
    // With no current row there is no code to open the card with.
    if (!ds || ds->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzPR002"));
    window->Link().InputValue = Variant(ds->FieldByName(QStringLiteral("Codigo"))->AsString());
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace products
