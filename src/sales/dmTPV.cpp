#include "sales/dmTPV.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxTypes.h"
#include "sales/salesRules_p.h"

namespace sales {

namespace {

const QString kParamCliente = QStringLiteral("PARAM_CLIENTE");
const QString kParamAlmacen = QStringLiteral("PARAM_ALMACEN");

// The units of the customer's delivery-note lines of one day, of the sign
// the condition picks. The lines are read by their notes' keys: the
// customer's notes of the day are found first (by the customer's index),
// whatever the database knows of the tables' sizes.
QStringList UnidadesAlbaranesCliente(const QString& signo)
{
    return {QStringLiteral("SELECT SUM(AlbaranesVentasLin.Unidades) AS TOT_UNIDADES"),
            QStringLiteral("FROM AlbaranesVentasLin"),
            QStringLiteral("WHERE AlbaranesVentasLin.Empresa = :PARAM_EMPRESA AND"),
            QStringLiteral("  AlbaranesVentasLin.Numero IN (SELECT AlbaranesVentasCab.Numero FROM AlbaranesVentasCab"),
            QStringLiteral("    WHERE AlbaranesVentasCab.Empresa = :PARAM_EMPRESA AND"),
            QStringLiteral("      AlbaranesVentasCab.VenCliente = :PARAM_CLIENTE AND"),
            QStringLiteral("      AlbaranesVentasCab.Fecha = :PARAM_FECHA) AND"),
            QStringLiteral("  AlbaranesVentasLin.Producto = :PARAM_PRODUCTO AND"),
            QStringLiteral("  AlbaranesVentasLin.Unidades ") + signo + QStringLiteral(" 0")};
}

} // namespace

TTPVConsultaUnidades::TTPVConsultaUnidades(QObject* owner, TkxConnection* connection, const QStringList& sql,
                                           const QString& parametroClave)
    : QObject(owner), m_parametroClave(parametroClave)
{
    m_query = new TkxQuery(this);
    m_query->SetConnection(RuleConnection(connection, m_own));
    m_query->SetSQL(sql);
    // A sum is an expression: its type is told, so that it reads as an
    // amount on every backend.
    m_query->SetColumnTypes({TFieldType::BCD});
}

TTPVConsultaUnidades::~TTPVConsultaUnidades()
{
    delete m_query; // before the connection it reads through
}

Money TTPVConsultaUnidades::Ejecutar(const Variant& clave, const QString& producto, const QDate& fecha)
{
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(m_parametroClave).SetValue(clave);
    m_query->ParamByName(QStringLiteral("PARAM_FECHA")).SetValue(Variant(fecha));
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    RerunQuery(*m_query);
    if (m_query->IsEmpty()) return Money();
    // A sum over no rows is null, which reads as 0.
    return m_query->FieldByName(QStringLiteral("TOT_UNIDADES"))->AsCurrency();
}

TTPVUnidadesVendidasCliente::TTPVUnidadesVendidasCliente(QObject* owner, TkxConnection* connection)
    : TTPVConsultaUnidades(owner, connection, UnidadesAlbaranesCliente(QStringLiteral(">")), kParamCliente)
{
}

Money TTPVUnidadesVendidasCliente::Execute(int cliente, const QString& producto, const QDate& fecha)
{
    return Ejecutar(Variant(cliente), producto, fecha);
}

TTPVUnidadesDevueltasCliente::TTPVUnidadesDevueltasCliente(QObject* owner, TkxConnection* connection)
    : TTPVConsultaUnidades(owner, connection, UnidadesAlbaranesCliente(QStringLiteral("<")), kParamCliente)
{
}

Money TTPVUnidadesDevueltasCliente::Execute(int cliente, const QString& producto, const QDate& fecha)
{
    return Ejecutar(Variant(cliente), producto, fecha);
}

TTPVUnidadesDevueltasAlmacen::TTPVUnidadesDevueltasAlmacen(QObject* owner, TkxConnection* connection)
    : TTPVConsultaUnidades(owner, connection,
                           {QStringLiteral("SELECT SUM(Unidades) AS TOT_UNIDADES"),
                            QStringLiteral("FROM Movimientos"),
                            QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND"),
                            QStringLiteral("  Almacen = :PARAM_ALMACEN AND"),
                            QStringLiteral("  Tipo = 1 AND"),
                            QStringLiteral("  Fecha = :PARAM_FECHA AND"),
                            QStringLiteral("  Producto = :PARAM_PRODUCTO AND"),
                            QStringLiteral("  Unidades < 0")},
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
                           {QStringLiteral("SELECT SUM(DocumentosVentasLin.Unidades) AS TOT_UNIDADES"),
                            QStringLiteral("FROM DocumentosVentasLin"),
                            QStringLiteral("WHERE DocumentosVentasLin.Empresa = :PARAM_EMPRESA AND"),
                            QStringLiteral("  DocumentosVentasLin.TipoDoc = 2 AND"),
                            QStringLiteral("  DocumentosVentasLin.Numero IN (SELECT DocumentosVentasCab.Numero FROM DocumentosVentasCab"),
                            QStringLiteral("    WHERE DocumentosVentasCab.Empresa = :PARAM_EMPRESA AND"),
                            QStringLiteral("      DocumentosVentasCab.TipoDoc = 2 AND"),
                            QStringLiteral("      (DocumentosVentasCab.Periodicidad = 'Especial' OR DocumentosVentasCab.Periodicidad = 'Extra') AND"),
                            QStringLiteral("      DocumentosVentasCab.VenCliente = :PARAM_CLIENTE AND"),
                            QStringLiteral("      DocumentosVentasCab.FechaEntrega = :PARAM_FECHA) AND"),
                            QStringLiteral("  DocumentosVentasLin.Producto = :PARAM_PRODUCTO")},
                           kParamCliente)
{
}

Money TTPVEncargosCliente::Execute(int cliente, const QString& producto, const QDate& fecha)
{
    return Ejecutar(Variant(cliente), producto, fecha);
}

} // namespace sales
