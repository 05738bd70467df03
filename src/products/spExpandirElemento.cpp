/*
 * Builds and runs a recursive query that climbs from a product to the kits containing it.
 * ExpandirElementoCTE writes the recursive part, and the other two functions put their own final
 * SELECT behind it: UsadoEnConjuntosSQL returns the text for its caller to bind, while
 * ExpandirElemento binds, runs and collects the rows itself.
 */
#include "products/spExpandirElemento.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxSchema.h"
#include "products/productsSchema.h"

namespace products {

namespace {

int CodeLength()
{
    // Codes from both columns go through one cast type during the climb, so the wider column
    // counts: sizes 15 and 20 would give 20.
    const TkxTableDecl& lines = products::Table(QStringLiteral("ProductosConjuntos"));
    int size = 0;
    for (const char* name : {"Conjunto", "Elemento"})
        if (const TkxColumnDecl* column = FindColumn(lines, QString::fromLatin1(name))) size = std::max(size, column->Size);
    return size;
}

} // namespace

QString ExpandirElementoCTE(const TkxConnection& connection)
{
    const TkxDialect& dialect = connection.Dialect();
    const QString code = dialect.ColumnType(TFieldType::String, CodeLength());
    const QString text = dialect.ColumnType(TFieldType::Memo);
    const QString real = dialect.ColumnType(TFieldType::Float);
    // Ruta holds the kits on the way up, each between "/": a kit already
    // there is a cycle and is not entered. "\", "%" and "_" of a code are
    // escaped for LIKE, and the comparison ignores letter case on both
    // backends alike.
    const QString escaped = QStringLiteral("REPLACE(REPLACE(REPLACE(UPPER(C.Conjunto), '\\', '\\\\'), '%', '\\%'), '_', '\\_')");
    // Each step takes the kits that hold the row before and multiplies the quantities: with 2 of A
    // in B and 3 of B in C, C comes at level 2 with Cant 6. UNION ALL keeps a row for each way up,
    // so a kit can appear more than once. The slashes keep a kit A1 from matching inside /A10/.
    return QStringLiteral(
               "WITH RECURSIVE Arbol (Nivel, Conjunto, Cant, Ruta) AS ("
               " SELECT 0, CAST(:PARAM_ELEMENTO AS %1), CAST(1 AS %3),"
               " CAST('/' || UPPER(CAST(:PARAM_ELEMENTO2 AS %1)) || '/' AS %2)"
               " UNION ALL"
               " SELECT A.Nivel + 1, C.Conjunto, CAST(A.Cant * C.Cantidad AS %3), CAST(A.Ruta || UPPER(C.Conjunto) || '/' AS %2)"
               " FROM Arbol A INNER JOIN ProductosConjuntos C ON C.Empresa = :PARAM_EMPRESA AND C.Elemento = A.Conjunto"
               " WHERE NOT (A.Ruta LIKE '%/' || %4 || '/%' ESCAPE '\\'))")
        .arg(code, text, real, escaped);
}

QString UsadoEnConjuntosSQL(const TkxConnection& connection)
{
    // The status is tested after the climb, so a kit of another status is left out while the kits
    // above it can still appear.
    return ExpandirElementoCTE(connection) +
           QStringLiteral(" SELECT A.Nivel, A.Conjunto, P.Nombre, P.Atributo1, P.Atributo2, P.Atributo3, P.Atributo4, A.Cant"
                          " FROM Arbol A INNER JOIN Productos P ON P.Empresa = :PARAM_EMPRESA AND P.Codigo = A.Conjunto"
                          " WHERE P.Estatus = :PARAM_ESTATUS AND A.Nivel > 0 ORDER BY A.Nivel, A.Conjunto");
}

QList<TExpansionRow> ExpandirElemento(TkxConnection& connection, int company, const QString& elemento)
{
    TkxQuery query;
    query.SetConnection(&connection);
    query.SetSQLText(ExpandirElementoCTE(connection) + QStringLiteral(" SELECT Nivel, Conjunto, Cant FROM Arbol ORDER BY Nivel, Conjunto"));
    query.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(company);
    // Both parameters must carry the same code: one starts the climb, the other the path that
    // stops cycles. The first SELECT reads no table, so even a code that is in no kit gives its
    // level 0 row with quantity 1.
    query.ParamByName(QStringLiteral("PARAM_ELEMENTO")).SetAsString(elemento.trimmed());
    query.ParamByName(QStringLiteral("PARAM_ELEMENTO2")).SetAsString(elemento.trimmed());
    query.Open();
    QList<TExpansionRow> rows;
    for (query.First(); !query.Eof(); query.Next())
        rows << TExpansionRow{query.FieldByName(QStringLiteral("Nivel"))->AsInteger(),
                              query.FieldByName(QStringLiteral("Conjunto"))->AsString(),
                              query.FieldByName(QStringLiteral("Cant"))->AsFloat()};
    query.Close();
    return rows;
}

} // namespace products
