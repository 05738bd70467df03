#include "purchases/ui/qzPV031.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxQuery.h"
#include "products/dmProductos.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmProveedores.h"

namespace purchases {

namespace {
const QString kCab = QStringLiteral("AlbaranesComprasCab");
const QString kLin = QStringLiteral("AlbaranesComprasLin");
} // namespace

qzPV031::TqrLineReport::TqrLineReport(QObject* owner, TkxConnection* connection) : TqrHistoricoCompras(owner)
{
    GetSources().Add(CreateDataComponent<TdcAlbaranesComprasCab>(this, connection));
    GetSources().Add(CreateDataComponent<TdcProveedores>(this, connection));
    GetSources().Add(CreateDataComponent<TdcAlbaranesComprasLin>(this, connection));
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, connection));
    // The design a new user starts from.
    DesignColumns.Add(QStringLiteral("Numero"), kCab);
    DesignColumns.Add(QStringLiteral("Fecha"), kCab);
    DesignColumns.Add(QStringLiteral("ComProveedor"), kCab);
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Proveedores"));
    DesignColumns.Add(QStringLiteral("Producto"), kLin);
    DesignColumns.Add(QStringLiteral("Cantidad"), kLin);
    DesignColumns.Add(QStringLiteral("Importe"), kLin);
    DesignColumns.Add(QStringLiteral("_ImporteDL"));
    GetOrder().Add(kCab, QStringLiteral("Fecha"));
}

void qzPV031::TqrLineReport::DefineQuery(TkxQueryMaker* maker)
{
    maker->Joins.Add(kCab, QStringLiteral("ComProveedor"), QStringLiteral("Proveedores"), QStringLiteral("Codigo"), 0);
    maker->Joins.Add(kCab, QStringLiteral("Numero"), kLin, QStringLiteral("Numero"), 0);
    maker->Joins.Add(kLin, QStringLiteral("Producto"), QStringLiteral("Productos"), QStringLiteral("Codigo"), 0);
    TqrHistoricoCompras::DefineQuery(maker);
}

void TqzPV031::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Histórico Proveedores"));
    // Its own connection.
    auto* conexion = new TkxConnection(this);
    conexion->Open();
    SetReport(new qzPV031::TqrLineReport(this, conexion));
}

} // namespace purchases
