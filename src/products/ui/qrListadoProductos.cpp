/*
 * Provides the common base of product listings: a report over Productos plus a second table chosen
 * by the caller. The constructor registers both sources and stores the two join fields, which
 * DefineQuery uses later, and DrillDown opens the product window on the row's code.
 */
#include "products/ui/qrListadoProductos.h"

#include "framework/data/kxProcess.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/dmProductos.h"

namespace products {

namespace {
const QString kTablaListado = QStringLiteral("Productos");
}

TqrListadoProductos::TqrListadoProductos(QObject* owner, TkxConnection* connection, TkxDataComponent* detalle,
                                         const QString& productField, const QString& detailField)
    : TkxQueryLineReport(owner), dcDetalle(detalle), m_productField(productField), m_detailField(detailField)
{
    dcProductos = CreateDataComponent<TdcProductos>(this, connection);
    // The report becomes the parent of the component it was given, so the component is deleted
    // with it and the caller must not delete it.
    detalle->setParent(this);
    GetSources().Add(dcProductos);
    GetSources().Add(detalle);
    DrillDownFields.Add(kTablaListado, QStringLiteral("Codigo"));
    DesignColumns.Add(QStringLiteral("Codigo"), kTablaListado);
    DesignColumns.Add(QStringLiteral("Nombre"), kTablaListado);
    GetOrder().Add(kTablaListado, QStringLiteral("Codigo"));
}

void TqrListadoProductos::DefineQuery(TkxQueryMaker* maker)
{
    // The second table is joined only when the query uses it; a listing of product fields alone
    // skips it.
    if (maker->Sources.Find(dcDetalle->TableName()))
        maker->Joins.Add(kTablaListado, m_productField, dcDetalle->TableName(), m_detailField, 0);
    if (SinAccesoRestringido()) maker->Filters.Add(kTablaListado, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
}

void TqrListadoProductos::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzPR002"));
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace products
