#include "stock/ui/qrInventarioDerivado.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxQuery.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"

namespace stock {

TqrInventarioDerivado::TqrInventarioDerivado(QObject* owner, TkxConnection* conexion, const QStringList& grupo)
    : TqrInformeStock(owner, conexion), m_grupo(grupo)
{
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, Conexion()));
    GetSources().Add(CreateDataComponent<products::TdcProductosCategorias>(this, Conexion()));
}

TkxQueryJoin* TqrInventarioDerivado::UnirInventario(TkxQueryMaker* maker, const QStringList& condiciones, bool todos, bool having,
                                                    const QStringList& agregados)
{
    QStringList columnas{QStringLiteral("Movimientos.Empresa"), QStringLiteral("Movimientos.Producto")};
    for (const QString& c : m_grupo) columnas << QStringLiteral("Movimientos.") + c;
    const QString stock = SumaStock(*maker);
    QString sql = QStringLiteral("SELECT %1, %2 AS Stock").arg(columnas.join(QStringLiteral(", ")), stock);
    for (const QString& a : agregados) sql += QStringLiteral(", ") + a;
    sql += QStringLiteral(" FROM Movimientos WHERE Movimientos.Empresa = :stkEmpresa");
    for (const QString& c : condiciones)
        if (!c.trimmed().isEmpty()) sql += QStringLiteral(" AND (") + c + u')';
    sql += QStringLiteral(" GROUP BY ") + columnas.join(QStringLiteral(", "));
    if (having) sql += QStringLiteral(" HAVING ") + stock + QStringLiteral(" <> 0");
    maker->SQLParams.append({QStringLiteral("stkEmpresa"), Variant(maker->Company)});
    // The query keeps only the company's products (its condition on
    // Productos), so every product with or without movements is a LEFT JOIN
    // and only those with movements an INNER one: written so (not as the
    // FULL and RIGHT joins they amount to), SQLite seeks the grouped rows of
    // each product instead of reading all of them again for every product.
    TkxQueryJoin* j = maker->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Empresa;Codigo"), QStringLiteral("Inventario"),
                                       QStringLiteral("Empresa;Producto"), todos ? 0 : 2);
    j->SubSelect = sql;
    maker->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Categoria"), QStringLiteral("ProductosCategorias"),
                     QStringLiteral("Codigo"), 0);
    return j;
}

} // namespace stock
