/*
 * Works out small pieces of a product label: limits and fallbacks for numbers, texts joined from
 * code, lot and date, and an allergen list read from the database. Apart from that query, the
 * results depend on the arguments alone.
 */
#include "products/kxEtiquetasProductos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"

#include <QStringList>

namespace products {

int CopiasEtiquetaProducto(int copias)
{
    return copias < 1 || copias > 1000 ? 1 : copias;
}

int ProveedorEtiquetaProducto(int ultimo, int habitual)
{
    return ultimo != 0 ? ultimo : habitual;
}

QString ProductoYLote(const QString& codigo, const QString& lote)
{
    // The trim removes the separator when the lot is empty: "P01 " becomes "P01".
    return (codigo + u' ' + lote).trimmed();
}

QString ProductoLoteYFechaCaducidad(const QString& codigo, const QString& lote, const QDate& caducidad)
{
    const QString fecha = caducidad.isValid() ? caducidad.toString(QStringLiteral("ddMMyy")) : QString();
    // With an empty lot the separator stands before the date: "P01 050326".
    return (codigo + u' ' + lote + fecha).trimmed();
}

QString AlergenosProducto(TkxConnection* connection, const QString& codigo)
{
    TkxQuery q;
    q.SetConnection(connection);
    q.SetSQLText(QStringLiteral("SELECT Alergeno FROM ProductosAlergenos WHERE Empresa = :PARAM_EMPRESA AND Producto = :PARAM_PRODUCTO "
                                "ORDER BY Alergeno"));
    // The code is bound as a parameter, so a quote in it cannot break the statement.
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetValue(codigo);
    q.Open();
    QStringList codes;
    for (; !q.Eof(); q.Next()) codes << q.Fields().at(0)->AsString();
    // No rows give an empty text.
    return codes.join(QStringLiteral(", "));
}

} // namespace products
