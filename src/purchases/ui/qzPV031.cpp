/*
 * Lists purchase delivery-note lines on top of the product history report, TqrHistoricoCompras.
 * The constructor adds four data components and the starting columns, and DefineQuery links note
 * to supplier, note to lines and line to product before the base class completes the query. The
 * window gives the report a connection opened for it alone.
 */
#include "purchases/ui/qzPV031.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxQuery.h"
#include "products/dmProductos.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmProveedores.h"

namespace purchases {

namespace {
// Shared by the columns, the order and the joins, which must name the same tables.
const QString kAlbCab = QStringLiteral("AlbaranesComprasCab");
const QString kAlbLin = QStringLiteral("AlbaranesComprasLin");
} // namespace

qzPV031::TqrLineReport::TqrLineReport(QObject* owner, TkxConnection* connection) : TqrHistoricoCompras(owner)
{
    GetSources().Add(CreateDataComponent<TdcAlbaranesComprasCab>(this, connection));
    GetSources().Add(CreateDataComponent<TdcProveedores>(this, connection));
    GetSources().Add(CreateDataComponent<TdcAlbaranesComprasLin>(this, connection));
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, connection));
    // The design a new user starts from.
    DesignColumns.Add(QStringLiteral("Numero"), kAlbCab);
    DesignColumns.Add(QStringLiteral("Fecha"), kAlbCab);
    DesignColumns.Add(QStringLiteral("ComProveedor"), kAlbCab);
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Proveedores"));
    DesignColumns.Add(QStringLiteral("Producto"), kAlbLin);
    DesignColumns.Add(QStringLiteral("Cantidad"), kAlbLin);
    DesignColumns.Add(QStringLiteral("Importe"), kAlbLin);
    // Added without a table, unlike the columns above, because it is not a field of one of the
    // four sources.
    DesignColumns.Add(QStringLiteral("_ImporteDL"));
    GetOrder().Add(kAlbCab, QStringLiteral("Fecha"));
}

void qzPV031::TqrLineReport::DefineQuery(TkxQueryMaker* maker)
{
    maker->Joins.Add(kAlbCab, QStringLiteral("ComProveedor"), QStringLiteral("Proveedores"), QStringLiteral("Codigo"), 0);
    maker->Joins.Add(kAlbCab, QStringLiteral("Numero"), kAlbLin, QStringLiteral("Numero"), 0);
    maker->Joins.Add(kAlbLin, QStringLiteral("Producto"), QStringLiteral("Productos"), QStringLiteral("Codigo"), 0);
    // Called last, so the base class works on a maker that already holds the notes, lines,
    // suppliers and products it may refer to.
    TqrHistoricoCompras::DefineQuery(maker);
}

void TqzPV031::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Histórico Proveedores"));
    // Its own connection.
    auto* conexion = new TkxConnection(this);
    // Opened before the report is made, since the report's constructor creates its data components
    // on this connection. The window owns it as parent.
    conexion->Open();
    SetReport(new qzPV031::TqrLineReport(this, conexion));
}

} // namespace purchases
