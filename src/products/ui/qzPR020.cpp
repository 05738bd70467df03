#include "products/ui/qzPR020.h"

#include "framework/data/kxProcess.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"

namespace products {

namespace {
const QString kProductos = QStringLiteral("Productos");
}

TqrListadoProductos::TqrListadoProductos(QObject* owner, TkxConnection* connection, TkxDataComponent* detalle,
                                         const QString& productField, const QString& detailField)
    : TkxQueryLineReport(owner), dcDetalle(detalle), m_productField(productField), m_detailField(detailField)
{
    dcProductos = CreateDataComponent<TdcProductos>(this, connection);
    detalle->setParent(this);
    GetSources().Add(dcProductos);
    GetSources().Add(detalle);
    DrillDownFields.Add(kProductos, QStringLiteral("Codigo"));
    DesignColumns.Add(QStringLiteral("Codigo"), kProductos);
    DesignColumns.Add(QStringLiteral("Nombre"), kProductos);
    GetOrder().Add(kProductos, QStringLiteral("Codigo"));
}

void TqrListadoProductos::DefineQuery(TkxQueryMaker* maker)
{
    if (maker->Sources.Find(dcDetalle->TableName()))
        maker->Joins.Add(kProductos, m_productField, dcDetalle->TableName(), m_detailField, 0);
    if (SinAccesoRestringido()) maker->Filters.Add(kProductos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
}

void TqrListadoProductos::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzPR002"));
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

qzPR020::TqrProductos::TqrProductos(QObject* owner, TkxConnection* connection)
    : TqrListadoProductos(owner, connection, CreateDataComponent<TdcProductosCategorias>(nullptr, connection),
                          QStringLiteral("Categoria"), QStringLiteral("Codigo"))
{
    DesignColumns.Add(QStringLiteral("Categoria"), kProductos);
    DesignColumns.Add(QStringLiteral("Descripcion"), QStringLiteral("ProductosCategorias"));
}

void TqzPR020::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado de Productos"));
    report = new qzPR020::TqrProductos(this, Connection());
    SetReport(report);
}

} // namespace products
