/*
 * Builds the search for the products a customer has bought, and converts the product lists
 * exchanged with the calling document. PrepararConsumoCliente puts the SQL of
 * ConsumoClienteEstadistica into the maker as a derived table between customers and products,
 * together with its parameters. The columns of AddConsumoClienteColumnas read that table's output,
 * so column names, SQL aliases and table name have to change together.
 */
#include "sales/pcConsumoCliente.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxSession.h"
#include "masters/mastersCampos.h"

#include <algorithm>

namespace sales {

const QString kConsumoTabla = QStringLiteral("ESTAD_A");

namespace {

struct TConsumoColumna {
    const char* Nombre;
    const char* Titulo;
    TFieldType Tipo;
    const char* Formato; // the company's format of its kind
};
// Each Nombre must equal an alias of the outer select in ConsumoClienteEstadistica, since the
// column is read as, for example, ESTAD_A.CAL_UNIDADES.
constexpr TConsumoColumna kConsumoColumnas[] = {
    {"CAL_CANTIDAD", "Cantidad Acumulada", TFieldType::BCD, "FmtCantidad"},
    {"CAL_CANTIDAD_FACTURADA", "Cantidad Facturada Acumulada", TFieldType::BCD, "FmtCantidad"},
    {"CAL_UNIDADES", "Unidades Acumuladas", TFieldType::BCD, "FmtCantidad"},
    {"CAL_IMPORTE_NETO_DL", "Importe Acumulado", TFieldType::BCD, "FmtMoneda"},
    {"FechaUltVenta", "Fecha Últ. Venta", TFieldType::DateTime, ""},
};

// One filter text as a condition on a column of the period rows.
void cnsCondicion(TkxFieldFilterParser& parser, const QString& columna, TFieldType tipo, const QString& texto,
                  TkxSQLParamList& params, QStringList& where)
{
    if (texto.trimmed().isEmpty()) return;
    if (!parser.Parse(columna, tipo, texto, params)) throw EStop(parser.ErrorMessage);
    // The brackets keep an OR inside the user's filter from loosening the conditions around it,
    // the company's first of all. The leading AND relies on the list already starting with WHERE.
    if (!parser.Result.isEmpty()) where << QStringLiteral(" AND (") + parser.Result + u')';
}

} // namespace

void AddConsumoClienteColumnas(TkxQueryCols& columnas)
{
    for (const TConsumoColumna& c : kConsumoColumnas) {
        const QString nombre = QString::fromLatin1(c.Nombre);
        TkxQueryCol* col = columnas.AddExpression(nombre, kConsumoTabla + u'.' + nombre, QString::fromUtf8(c.Titulo), c.Tipo,
                                                  masters::FormatoEmpresa(QString::fromLatin1(c.Formato)));
        col->TableName = kConsumoTabla;
    }
}

// Sums in two steps: the inner select adds up the note lines by customer and product, the outer
// one sums the 'ACT' rows by the same key. The filters act before grouping, so FechaUltVenta is
// the last sale within the period asked for, not the last ever. Amounts are converted line by
// line: 100 at a Cotizacion of 0.5 and 40 at 1 give 90.
QString ConsumoClienteEstadistica(const TkxDialect& dialect, const TConsumoClienteFiltros& filtros, TkxSQLParamList& params)
{
    TkxFieldFilterParser parser(dialect);
    parser.QualifiedExpression = true;
    QStringList where{QStringLiteral("WHERE AlbaranesVentasCab.Empresa = ") + params.Add(Variant(CurrentCompany()))};
    cnsCondicion(parser, QStringLiteral("AlbaranesVentasCab.Fecha"), TFieldType::DateTime, filtros.Periodo, params, where);
    cnsCondicion(parser, QStringLiteral("AlbaranesVentasLin.Producto"), TFieldType::String, filtros.Producto, params, where);
    cnsCondicion(parser, QStringLiteral("AlbaranesVentasCab.VenCliente"), TFieldType::Integer, filtros.Cliente, params, where);
    // The arg call fills only this literal; the filter conditions are joined on afterwards, so a
    // percent sign in them is not taken for a placeholder.
    const QString periodo =
        QStringLiteral("SELECT AlbaranesVentasCab.VenCliente, AlbaranesVentasLin.Producto, 'ACT' AS PERIODO,\n"
                       "  MAX(AlbaranesVentasCab.Fecha) AS FechaUltVenta,\n"
                       "  SUM(AlbaranesVentasLin.Cantidad) AS CAL_CANTIDAD,\n"
                       "  SUM(AlbaranesVentasLin.CantAFacturar) AS CAL_CANTIDAD_FACTURADA,\n"
                       "  SUM(AlbaranesVentasLin.Unidades) AS CAL_UNIDADES,\n"
                       "  %1 AS CAL_IMPORTE_NETO_DL\n"
                       "FROM AlbaranesVentasCab JOIN AlbaranesVentasLin ON (AlbaranesVentasCab.Empresa = "
                       "AlbaranesVentasLin.Empresa) AND (AlbaranesVentasCab.Numero = AlbaranesVentasLin.Numero)\n")
            .arg(dialect.SumMoney(QStringLiteral("AlbaranesVentasLin.Importe * AlbaranesVentasCab.Cotizacion"))) +
        where.join(QString()) +
        QStringLiteral("\nGROUP BY AlbaranesVentasCab.VenCliente, AlbaranesVentasLin.Producto");
    const auto suma = [](const char* c) {
        return QStringLiteral("SUM(CASE WHEN PERIODO = 'ACT' THEN %1 ELSE 0 END) AS %1").arg(QString::fromLatin1(c));
    };
    const QString importe = QStringLiteral("%1 AS CAL_IMPORTE_NETO_DL")
                                .arg(dialect.SumMoney(QStringLiteral("CASE WHEN PERIODO = 'ACT' THEN CAL_IMPORTE_NETO_DL ELSE 0 END")));
    return QStringLiteral("SELECT VenCliente, Producto, ") + suma("CAL_UNIDADES") + QStringLiteral(", ") + suma("CAL_CANTIDAD") +
           QStringLiteral(", ") + suma("CAL_CANTIDAD_FACTURADA") + QStringLiteral(", ") + importe +
           QStringLiteral(", MAX(FechaUltVenta) AS FechaUltVenta\nFROM (") + periodo +
           QStringLiteral(") AS ESTADISTICA\nGROUP BY VenCliente, Producto\n");
}

void PrepararConsumoCliente(TkxQueryMaker& q, const TConsumoClienteFiltros& filtros, bool verRestringidos)
{
    const QString productos = QStringLiteral("Productos");
    if (!verRestringidos) q.Filters.Add(productos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
    // Results and joins are rebuilt from nothing, while filters are only added, because the maker
    // already holds the user's.
    q.ResultFields.Clear();
    q.ResultFields.Add(productos, QStringLiteral("Codigo"));
    q.Joins.Clear();
    TkxSQLParamList params(QStringLiteral("consumo"));
    TkxQueryJoin* estadistica =
        q.Joins.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"), kConsumoTabla, QStringLiteral("VenCliente"), 1);
    estadistica->SubSelect = ConsumoClienteEstadistica(q.Dialect(), filtros, params);
    // The sub-select carries its values as parameters, so the maker needs them too in order to run
    // it.
    for (const auto& p : params.Items()) q.SQLParams.append(p);
    q.Joins.Add(kConsumoTabla, QStringLiteral("Producto"), productos, QStringLiteral("Codigo"), 0);
    q.Joins.Add(productos, QStringLiteral("Categoria"), QStringLiteral("ProductosCategorias"), QStringLiteral("Codigo"), 0);
    // The customer and the product may be missing from their tables (a
    // note of a deleted one): the company or nothing.
    q.FilterByCompany = false;
    // For company 3 this is 3|NULO.
    const QString empresa = QString::number(CurrentCompany()) + QStringLiteral("|NULO");
    q.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Empresa"))->Expression = empresa;
    q.Filters.Add(productos, QStringLiteral("Empresa"))->Expression = empresa;
    // The company filter lets rows without a product through; this condition drops them, as the
    // search returns Productos.Codigo and such a row would have no key.
    TkxQueryFilter* conProducto = q.Filters.Add(QString(), QString());
    conProducto->ExpressionIsSQL = true;
    conProducto->Expression = QStringLiteral("Productos.Codigo IS NOT NULL");
}

// For example " B2 |A1||B2" gives A1 and B2. std::unique drops only equal neighbours, so the sort
// must come first. The comparison is case-sensitive: a1 and A1 stay two codes.
QStringList ConsumoProductosDocumento(const QString& valor)
{
    QStringList codigos;
    for (const QString& pieza : valor.split(u'|')) {
        const QString codigo = pieza.trimmed();
        if (!codigo.isEmpty()) codigos << codigo;
    }
    std::sort(codigos.begin(), codigos.end());
    codigos.erase(std::unique(codigos.begin(), codigos.end()), codigos.end());
    return codigos;
}

// A1 alone gives "PK" with A1; A1 and B2 give "MS" with A1|B2, the form that
// ConsumoProductosDocumento splits again.
TConsumoEleccion ConsumoClienteEleccion(const QStringList& marcados)
{
    if (marcados.isEmpty()) throw EStop(QStringLiteral("Debe seleccionar al menos un Producto"));
    if (marcados.size() == 1) return {QStringLiteral("PK"), marcados.first()};
    return {QStringLiteral("MS"), marcados.join(u'|')};
}

} // namespace sales
