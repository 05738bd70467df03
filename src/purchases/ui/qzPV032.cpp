/*
 * Lists purchase delivery-note lines with the phytosanitary classes of their product. Ordinary
 * columns come from four joined tables; the classes come from a piece of SQL joined under an
 * alias, which an expression column reads. The constructor declares that column and DefineQuery
 * supplies the join, so the two must change together.
 */
#include "purchases/ui/qzPV032.h"

#include "framework/data/kxQuery.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmProveedores.h"

namespace purchases {

namespace {
// Used both in the column's expression, which becomes CF.ClasificacionFitosanitario, and in the
// SQL join. If the two differed, the expression would name an alias the query does not have.
const QString kPV032Alias = QStringLiteral("CF");
}

qzPV032::TqrLineReport::TqrLineReport(QObject* owner, TkxConnection* connection)
    : TkxTablesLineReport(owner, connection, QStringLiteral("TqzPV302"))
{
    AddSource<TdcAlbaranesComprasCab>();
    AddSource<TdcProveedores>();
    AddSource<TdcAlbaranesComprasLin>();
    AddSource<products::TdcProductos>();
    ExpressionCols.AddExpression(QStringLiteral("ClasificacionFitosanitario"), kPV032Alias + QStringLiteral(".ClasificacionFitosanitario"),
                                 QString::fromUtf8("Clasificación Fitosanitario"), TFieldType::String);
    // Numero and Linea together identify the line clicked; Numero alone would tell only its note.
    DrillDownFields.Add(QStringLiteral("AlbaranesComprasLin"), QStringLiteral("Numero"));
    DrillDownFields.Add(QStringLiteral("AlbaranesComprasLin"), QStringLiteral("Linea"));
    AddDesignColumns("AlbaranesComprasCab", {"Numero", "Fecha", "ComProveedor"});
    AddDesignColumns("Proveedores", {"Nombre"});
    AddDesignColumns("AlbaranesComprasLin", {"Producto", "Cantidad"});
    DesignColumns.Add(QStringLiteral("ClasificacionFitosanitario"));
    GetOrder().Add(QStringLiteral("AlbaranesComprasCab"), QStringLiteral("Fecha"));
}

void qzPV032::TqrLineReport::DefineQuery(TkxQueryMaker* maker)
{
    Join(maker, "AlbaranesComprasCab", "ComProveedor", "Proveedores", "Codigo");
    Join(maker, "AlbaranesComprasCab", "Numero", "AlbaranesComprasLin", "Numero");
    Join(maker, "AlbaranesComprasLin", "Producto", "Productos", "Codigo");
    // The join arrives as ready SQL text from the products module, so it is added directly instead
    // of as a pair of tables and fields. It follows the join of Productos.
    maker->Joins.AddSQLDirect(products::JoinClasificacionFitosanitario(kPV032Alias));
}

void TqzPV032::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Histórico Compras Productos Fitosanitarios"));
    SetReport(new qzPV032::TqrLineReport(this, Connection()));
}

} // namespace purchases
