/*
 * Builds SQL sums of units for one day and runs them again with new values on each call. A derived
 * class supplies only the summed column, the product column, the FROM and WHERE lines and the name
 * of its key parameter; the base constructor turns these into two queries, one for a single
 * product and one grouped by product. Execute and PorProducto wrap the customer or warehouse in a
 * Variant and hand it to Ejecutar or EjecutarPorProducto, which bind the values, rerun their query
 * and read TOT_UNIDADES. Both queries share one connection, so they must be destroyed before it.
 */
#include "sales/dmTPV.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxTypes.h"
#include "sales/salesRules_p.h"

namespace sales {

namespace {

// These names must match the placeholders in the statements below, without the colon, because
// Parametros looks the key parameter up by this text.
const QString kParamCliente = QStringLiteral("PARAM_CLIENTE");
const QString kParamAlmacen = QStringLiteral("PARAM_ALMACEN");

// The units of the customer's delivery-note lines of one day, of the sign
// the condition picks. The lines are read by their notes' keys: the
// customer's notes of the day are found first (by the customer's index),
// whatever the database knows of the tables' sizes.
TTPVSentencia UnidadesAlbaranesCliente(const QString& signo)
{
    // The sign goes into the SQL text because an operator cannot be a bound parameter; ">" ends
    // the statement with "AlbaranesVentasLin.Unidades > 0". The WHERE must end in a complete
    // condition, since the constructor appends either "AND product = ..." or a GROUP BY straight
    // after it. Columns carry their table name because the subquery reads a second table with
    // columns of the same names.
    return {QStringLiteral("AlbaranesVentasLin.Unidades"),
            QStringLiteral("AlbaranesVentasLin.Producto"),
            {QStringLiteral("FROM AlbaranesVentasLin"),
             QStringLiteral("WHERE AlbaranesVentasLin.Empresa = :PARAM_EMPRESA AND"),
             QStringLiteral("  AlbaranesVentasLin.Numero IN (SELECT AlbaranesVentasCab.Numero FROM AlbaranesVentasCab"),
             QStringLiteral("    WHERE AlbaranesVentasCab.Empresa = :PARAM_EMPRESA AND"),
             QStringLiteral("      AlbaranesVentasCab.VenCliente = :PARAM_CLIENTE AND"),
             QStringLiteral("      AlbaranesVentasCab.Fecha = :PARAM_FECHA) AND"),
             QStringLiteral("  AlbaranesVentasLin.Unidades ") + signo + QStringLiteral(" 0")}};
}

} // namespace

TTPVConsultaUnidades::TTPVConsultaUnidades(QObject* owner, TkxConnection* connection, const TTPVSentencia& sentencia,
                                           const QString& parametroClave)
    : QObject(owner), m_parametroClave(parametroClave)
{
    // Both queries use the connection chosen here. m_own is passed along to hold a connection of
    // this object's own when the caller gives none.
    TkxConnection* c = RuleConnection(connection, m_own);
    m_query = new TkxQuery(this);
    m_query->SetConnection(c);
    // The three parts become one statement: SELECT SUM(Suma), then the Resto lines, then the
    // product condition. For the warehouse figure it reads "SELECT SUM(Unidades) AS TOT_UNIDADES
    // FROM Movimientos WHERE ... Unidades < 0 AND Producto = :PARAM_PRODUCTO".
    m_query->SetSQL(QStringList{QStringLiteral("SELECT SUM(%1) AS TOT_UNIDADES").arg(sentencia.Suma)} + sentencia.Resto +
                    QStringList{QStringLiteral("  AND %1 = :PARAM_PRODUCTO").arg(sentencia.Producto)});
    // A sum is an expression: its type is told, so that it reads as an
    // amount on every backend.
    m_query->SetColumnTypes({TFieldType::BCD});
    // The same rows without the product condition, so this query has no PARAM_PRODUCTO to bind.
    // Both statements name the sum TOT_UNIDADES, and the column types below follow the order of
    // the SELECT list: product first, then sum.
    m_grupos = new TkxQuery(this);
    m_grupos->SetConnection(c);
    m_grupos->SetSQL(QStringList{QStringLiteral("SELECT %1 AS PRODUCTO, SUM(%2) AS TOT_UNIDADES").arg(sentencia.Producto, sentencia.Suma)} +
                     sentencia.Resto + QStringList{QStringLiteral("GROUP BY %1").arg(sentencia.Producto)});
    m_grupos->SetColumnTypes({TFieldType::String, TFieldType::BCD});
}

TTPVConsultaUnidades::~TTPVConsultaUnidades()
{
    // As children of this object the queries would otherwise be deleted by the QObject base
    // destructor, which runs after the members, m_own included, are gone. Deleting a child here
    // also takes it off its parent's list, so it is not deleted twice.
    delete m_query; // before the connection they read through
    delete m_grupos;
}

// Binds what both statements have in common. The key arrives as a Variant because it is an integer
// customer in some figures and a text warehouse code in another. The company is read again on
// every run, so a change of current company takes effect at the next call.
void TTPVConsultaUnidades::Parametros(TkxQuery& q, const Variant& clave, const QDate& fecha)
{
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(m_parametroClave).SetValue(clave);
    q.ParamByName(QStringLiteral("PARAM_FECHA")).SetValue(Variant(fecha));
}

Money TTPVConsultaUnidades::Ejecutar(const Variant& clave, const QString& producto, const QDate& fecha)
{
    Parametros(*m_query, clave, fecha);
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    RerunQuery(*m_query);
    // An ungrouped SUM normally gives one row even when nothing matches; this covers a result with
    // no row at all.
    if (m_query->IsEmpty()) return Money();
    // A sum over no rows is null, which reads as 0.
    return m_query->FieldByName(QStringLiteral("TOT_UNIDADES"))->AsCurrency();
}

// One run replaces a call of Ejecutar for each product. A product missing from the result had no
// matching lines, so a caller reads it as 0, the same figure Ejecutar would give.
QHash<QString, Money> TTPVConsultaUnidades::EjecutarPorProducto(const Variant& clave, const QDate& fecha)
{
    Parametros(*m_grupos, clave, fecha);
    RerunQuery(*m_grupos);
    QHash<QString, Money> unidades;
    for (m_grupos->First(); !m_grupos->Eof(); m_grupos->Next()) {
        const TField* producto = m_grupos->FieldByName(QStringLiteral("PRODUCTO"));
        // Rows without a product form a group of their own in SQL; it is left out because it has
        // no code to serve as key. GROUP BY gives one row per product, so an insert is not
        // expected to replace an earlier sum.
        if (!producto->IsNull()) unidades.insert(producto->AsString(), m_grupos->FieldByName(QStringLiteral("TOT_UNIDADES"))->AsCurrency());
    }
    // The sums are already copied into the hash, so the result does not depend on the query
    // staying open.
    m_grupos->Close();
    return unidades;
}

TTPVUnidadesVendidasCliente::TTPVUnidadesVendidasCliente(QObject* owner, TkxConnection* connection)
    : TTPVConsultaUnidades(owner, connection, UnidadesAlbaranesCliente(QStringLiteral(">")), kParamCliente)
{
}

Money TTPVUnidadesVendidasCliente::Execute(int cliente, const QString& producto, const QDate& fecha)
{
    return Ejecutar(Variant(cliente), producto, fecha);
}

QHash<QString, Money> TTPVUnidadesVendidasCliente::PorProducto(int cliente, const QDate& fecha)
{
    return EjecutarPorProducto(Variant(cliente), fecha);
}

// Same statement as the sold units with the sign turned: lines of 5, -2 and -1 give 5 there and -3
// here. Lines of 0 units count in neither.
TTPVUnidadesDevueltasCliente::TTPVUnidadesDevueltasCliente(QObject* owner, TkxConnection* connection)
    : TTPVConsultaUnidades(owner, connection, UnidadesAlbaranesCliente(QStringLiteral("<")), kParamCliente)
{
}

Money TTPVUnidadesDevueltasCliente::Execute(int cliente, const QString& producto, const QDate& fecha)
{
    return Ejecutar(Variant(cliente), producto, fecha);
}

QHash<QString, Money> TTPVUnidadesDevueltasCliente::PorProducto(int cliente, const QDate& fecha)
{
    return EjecutarPorProducto(Variant(cliente), fecha);
}

// A single table is read, so the columns need no table prefix. The key is a warehouse code, bound
// as text under PARAM_ALMACEN.
TTPVUnidadesDevueltasAlmacen::TTPVUnidadesDevueltasAlmacen(QObject* owner, TkxConnection* connection)
    : TTPVConsultaUnidades(owner, connection,
                           {QStringLiteral("Unidades"),
                            QStringLiteral("Producto"),
                            {QStringLiteral("FROM Movimientos"),
                             QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND"),
                             QStringLiteral("  Almacen = :PARAM_ALMACEN AND"),
                             QStringLiteral("  Tipo = 1 AND"),
                             QStringLiteral("  Fecha = :PARAM_FECHA AND"),
                             QStringLiteral("  Unidades < 0")}},
                           kParamAlmacen)
{
}

Money TTPVUnidadesDevueltasAlmacen::Execute(const QString& almacen, const QString& producto, const QDate& fecha)
{
    return Ejecutar(Variant(almacen), producto, fecha);
}

// The lines are those of orders (the kind of their header): a quote of
// the same number is no order. As for the notes, the customer's orders for
// the day are found first and their lines read by key.
TTPVEncargosCliente::TTPVEncargosCliente(QObject* owner, TkxConnection* connection)
    : TTPVConsultaUnidades(owner, connection,
                           {QStringLiteral("DocumentosVentasLin.Unidades"),
                            QStringLiteral("DocumentosVentasLin.Producto"),
                            {QStringLiteral("FROM DocumentosVentasLin"),
                             QStringLiteral("WHERE DocumentosVentasLin.Empresa = :PARAM_EMPRESA AND"),
                             QStringLiteral("  DocumentosVentasLin.TipoDoc = 2 AND"),
                             QStringLiteral("  DocumentosVentasLin.Numero IN (SELECT DocumentosVentasCab.Numero FROM DocumentosVentasCab"),
                             QStringLiteral("    WHERE DocumentosVentasCab.Empresa = :PARAM_EMPRESA AND"),
                             QStringLiteral("      DocumentosVentasCab.TipoDoc = 2 AND"),
                             QStringLiteral("      (DocumentosVentasCab.Periodicidad = 'Especial' OR DocumentosVentasCab.Periodicidad = 'Extra') AND"),
                             QStringLiteral("      DocumentosVentasCab.VenCliente = :PARAM_CLIENTE AND"),
                             QStringLiteral("      DocumentosVentasCab.FechaEntrega = :PARAM_FECHA)")}},
                           kParamCliente)
{
}

// This statement has no condition on the sign of the units, so order lines of 5 and -2 for the
// product give 3.
Money TTPVEncargosCliente::Execute(int cliente, const QString& producto, const QDate& fecha)
{
    return Ejecutar(Variant(cliente), producto, fecha);
}

QHash<QString, Money> TTPVEncargosCliente::PorProducto(int cliente, const QDate& fecha)
{
    return EjecutarPorProducto(Variant(cliente), fecha);
}

} // namespace sales
