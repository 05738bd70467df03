/*
 * Gathers the prices that can apply to one customer and product into a single UNION ALL result:
 * the customer's special prices, the standard price, the tariffs, and recent lines of delivery
 * notes, quotations and orders. The constructor composes the statement once for the SQL dialect of
 * its connection. Execute binds the values and opens it, and can be repeated for another customer,
 * product or day; Fila then copies the current row into a plain structure. ORDEN sorts the sources
 * whatever their place in the text: 0 special, 1 standard, 2 tariff, 4 documents, these newest
 * first.
 */
#include "sales/pcHistoricoPrecios.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/salesRules_p.h"

namespace sales {

namespace {

// One history branch: the newest rows of one kind of document, a derived
// table that the branch reads whole.
QString hpreRamaHistorico(const TkxDialect& dialect, const QString& tarifa, const QString& cab, const QString& lin,
                          const QString& enlaceTipo, const QString& condicion, const QString& alias, int n)
{
    // Each branch has its own parameter numbers, derived from n: branch 1 uses PARAM_EMPRESA4,
    // PARAM_PRODUCTO4, PARAM_CLIENTE2 and PARAM_DESDE2, branch 3 uses 6, 6, 4 and 4. The row limit
    // sits inside the derived table, after its own ORDER BY, so it counts per kind of document and
    // many delivery notes cannot crowd out the orders. Conditions on L in the WHERE drop headers
    // without lines despite the LEFT JOIN.
    return QStringLiteral("SELECT '4', '%1', %2.* FROM (\n"
                          "  SELECT C.Fecha AS Fecha, L.Producto AS Producto, L.PrecioVenta AS Precio,\n"
                          "    L.DtoLinea1 AS DTO_1, L.DtoLinea2 AS DTO_2, L.DtoLinea3 AS DTO_3,\n"
                          "    L.DtoCantidad AS DTO_CANTIDAD, L.DtoCliente AS DTO_CLIENTE, L.UnidadMedida AS UNIDAD_MEDIDA,\n"
                          "    C.Numero AS ALBARAN, L.Cantidad AS CANTIDAD, L.CantAFacturar AS CANTIDAD_A_FACTURAR,\n"
                          "    C.Proyecto AS PROYECTO, L.Unidades AS UNIDADES\n"
                          "  FROM %3 C LEFT JOIN %4 L ON L.Empresa = C.Empresa%5 AND L.Numero = C.Numero\n"
                          "  WHERE L.Empresa = :PARAM_EMPRESA%6 AND L.Producto = :PARAM_PRODUCTO%6\n"
                          "    AND C.VenCliente = :PARAM_CLIENTE%7 AND C.Fecha >= :PARAM_DESDE%7%8\n"
                          "  ORDER BY C.Fecha DESC%9) %2")
        .arg(tarifa, alias, cab, lin, enlaceTipo, QString::number(n + 3), QString::number(n + 1), condicion,
             dialect.Limit(kHistoricoPreciosFilas));
}

} // namespace

TqzHistoricoPrecios::TqzHistoricoPrecios(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    m_query->SetConnection(RuleConnection(connection, m_own));
    const TkxDialect& d = m_query->Connection()->Dialect();
    // Fills the last six columns, which a special price does not have. The names matter here
    // because a union takes its column names from its first SELECT, and Fila looks the columns up
    // by those names.
    const QString fijos = QStringLiteral(", '' AS UNIDAD_MEDIDA, '' AS ALBARAN, 0 AS CANTIDAD, 0 AS CANTIDAD_A_FACTURAR, "
                                         "'' AS PROYECTO, 0 AS UNIDADES");
    // A date without value, typed for the branches that have one.
    const QString sinFecha = QStringLiteral("CAST(NULL AS %1)").arg(d.ColumnType(TFieldType::DateTime));
    QStringList sql;
    // A price valid on the day: no start or one on or before it, no end or
    // one on or after it.
    sql << QStringLiteral("SELECT '0' AS ORDEN, 'Especial Cliente' AS TARIFA, ") + sinFecha + QStringLiteral(" AS Fecha, Producto AS Producto, "
                          "Precio AS Precio, Dto1 AS DTO_1, Dto2 AS DTO_2, Dto3 AS DTO_3, 0 AS DTO_CANTIDAD, "
                          "0 AS DTO_CLIENTE") + fijos
        << QStringLiteral("FROM ClientesPrecios WHERE Empresa = :PARAM_EMPRESA1 AND Cliente = :PARAM_CLIENTE1 AND "
                          "Producto = :PARAM_PRODUCTO1 AND (FechaInicio <= :PARAM_FECHA1 OR FechaInicio IS NULL) AND "
                          "(FechaFin >= :PARAM_FECHA2 OR FechaFin IS NULL)")
        << QStringLiteral("UNION ALL")
        << QStringLiteral("SELECT '2', Tarifa, ") + sinFecha + QStringLiteral(", Producto, PrecioVenta, Dto, 0, 0, 0, 0, Unidad, '', 0, 0, '', 0 "
                          "FROM ProductosTarifas WHERE Empresa = :PARAM_EMPRESA2 AND Producto = :PARAM_PRODUCTO2 AND "
                          "(FechaInicio <= :PARAM_FECHA3 OR FechaInicio IS NULL) AND "
                          "(FechaFin >= :PARAM_FECHA4 OR FechaFin IS NULL)")
        << QStringLiteral("UNION ALL")
        << QStringLiteral("SELECT '1', 'Estandard', ") + sinFecha + QStringLiteral(", Codigo, TVTarifaVenta, 0, 0, 0, 0, 0, UnidadMedidaVenta, '', 0, 0, "
                          "'', 0 FROM Productos WHERE Empresa = :PARAM_EMPRESA3 AND Codigo = :PARAM_PRODUCTO3")
        << QStringLiteral("UNION ALL")
        << hpreRamaHistorico(d, QStringLiteral("Albarán"), QStringLiteral("AlbaranesVentasCab"),
                             QStringLiteral("AlbaranesVentasLin"), QString(), QString(), QStringLiteral("HISTORIC"), 1)
        << QStringLiteral("UNION ALL")
        << hpreRamaHistorico(d, QStringLiteral("Presupuesto"), QStringLiteral("DocumentosVentasCab"),
                             QStringLiteral("DocumentosVentasLin"), QStringLiteral(" AND L.TipoDoc = C.TipoDoc"),
                             QStringLiteral(" AND L.TipoDoc = 1"), QStringLiteral("PRESUPUESTO"), 2)
        << QStringLiteral("UNION ALL")
        << hpreRamaHistorico(d, QStringLiteral("Pedido"), QStringLiteral("DocumentosVentasCab"),
                             QStringLiteral("DocumentosVentasLin"), QStringLiteral(" AND L.TipoDoc = C.TipoDoc"),
                             QStringLiteral(" AND L.TipoDoc = 2 AND C.Estado = 0"), QStringLiteral("PEDIDO"), 3)
        // The rows without date keep their tariff's order.
        << QStringLiteral("ORDER BY ORDEN, Fecha DESC, TARIFA");
    m_query->SetSQL(sql);
    using T = TFieldType;
    // Sixteen types in the column order of the first SELECT. The six branches must all give these
    // sixteen columns in this order, so a new column has to be added to every branch and here
    // together.
    m_query->SetColumnTypes({T::String, T::String, T::DateTime, T::String, T::BCD, T::BCD, T::BCD, T::BCD, T::BCD, T::BCD,
                             T::String, T::String, T::BCD, T::BCD, T::String, T::BCD});
}

TqzHistoricoPrecios::~TqzHistoricoPrecios()
{
    // Left as a child object, the query would be deleted by the QObject destructor, which runs
    // only after m_own has been destroyed.
    delete m_query; // before the connection it reads through
}

void TqzHistoricoPrecios::Execute(const QString& cliente, const QString& producto, const QDateTime& fecha)
{
    const QDate dia = fecha.isValid() ? fecha.date() : QDate::currentDate();
    // The time of day is cut off so that the last day counts: a price ending on 31 March at 00:00
    // still satisfies FechaFin >= 31 March 00:00, but would fail against 15:30 of that day.
    const QDateTime desde(dia, QTime(0, 0));
    // Only a lower bound for the documents; those dated after the requested day are listed as
    // well.
    const QDateTime historico(dia.addDays(-kHistoricoPreciosDias), QTime(0, 0));
    int codigo = cliente.trimmed().toInt();
    // The till's cash customer is looked up as customer 0, and so is text that is not a number.
    // This affects the special prices and the three document branches; the standard price and the
    // tariffs do not filter by customer.
    if (codigo == masters::RegistroEmpresaActiva().TPVClienteContado) codigo = 0;
    m_query->Close();
    // Company and product appear in all six branches, numbered 1 to 6.
    for (int i = 1; i <= 6; ++i) {
        m_query->ParamByName(QStringLiteral("PARAM_EMPRESA%1").arg(i)).SetAsInteger(CurrentCompany());
        m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO%1").arg(i)).SetAsString(producto);
    }
    // Number 1 belongs to the special prices, 2 to 4 to the document branches.
    for (int i = 1; i <= 4; ++i) m_query->ParamByName(QStringLiteral("PARAM_CLIENTE%1").arg(i)).SetAsInteger(codigo);
    // Two pairs of start and end: 1 and 2 for the special prices, 3 and 4 for the tariffs.
    for (int i = 1; i <= 4; ++i) m_query->ParamByName(QStringLiteral("PARAM_FECHA%1").arg(i)).SetValue(Variant(desde));
    // Starts at 2 because a document branch shares one number between PARAM_CLIENTE and
    // PARAM_DESDE, and the special prices, number 1, have no such bound.
    for (int i = 2; i <= 4; ++i) m_query->ParamByName(QStringLiteral("PARAM_DESDE%1").arg(i)).SetValue(Variant(historico));
    m_query->Open();
}

TPrecioHistorico TqzHistoricoPrecios::Fila() const
{
    TPrecioHistorico r;
    // Before the first Execute, or when nothing was found, the caller gets a default structure
    // instead of an error. Otherwise the row the query stands on is read, without moving it.
    if (!m_query->Active() || m_query->IsEmpty()) return r;
    const auto money = [this](const char* name) { return m_query->FieldByName(QString::fromLatin1(name))->AsCurrency(); };
    r.Precio = money("Precio");
    r.Dto1 = money("DTO_1");
    r.Dto2 = money("DTO_2");
    r.Dto3 = money("DTO_3");
    r.DtoCantidad = money("DTO_CANTIDAD");
    r.DtoCliente = money("DTO_CLIENTE");
    r.UnidadMedida = m_query->FieldByName(QStringLiteral("UNIDAD_MEDIDA"))->AsString().trimmed();
    return r;
}

} // namespace sales
