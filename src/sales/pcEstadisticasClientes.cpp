/*
 * Gathers a customer's figures from two sides: pending amounts, bills and credit come from the
 * record of the customer it is invoiced to, while monthly sales come from the customer's own
 * delivery notes. The constructor prepares one sales statement, which is run again for each year
 * with new parameters. Calcular overwrites the three public results, so they describe the last
 * call only.
 */
#include "sales/pcEstadisticasClientes.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "products/kxPrecios.h"
#include "sales/dmClientes.h"
#include "sales/pcCreditoClientes.h"
#include "sales/qzOCartera.h"

#include <QDateTime>

#include <cmath>

namespace sales {

TpcEstadisticasCliente::TpcEstadisticasCliente(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection), m_facturarA(CreateDataComponent<TdcClientes>(this, connection)),
      m_pdteFacturar(new TqzVentasPdteFacturarConIVA(this, connection)), m_pdteServir(new TqzVentasPdteServirConIVA(this, connection)),
      m_cartera(new TqzEstadoCarteraCliente(this, connection)), m_ventas(new TkxQuery(this))
{
    m_ventas->SetConnection(connection);
    // One row per note date; the months are summed here, so that the
    // statement needs no date functions of either backend.
    m_ventas->SetSQL({QStringLiteral("SELECT AlbaranesVentasCab.Fecha AS CAL_FECHA, %1 AS CAL_IMPORTE_NETO_DL")
                          .arg(m_ventas->RequireConnection().Dialect().SumMoney(
                              QStringLiteral("AlbaranesVentasLin.Importe * AlbaranesVentasCab.Cotizacion"))),
                      QStringLiteral("FROM AlbaranesVentasCab JOIN AlbaranesVentasLin ON (AlbaranesVentasCab.Empresa = "
                                     "AlbaranesVentasLin.Empresa) AND (AlbaranesVentasCab.Numero = AlbaranesVentasLin.Numero)"),
                      QStringLiteral("WHERE AlbaranesVentasCab.Empresa = :PARAM_EMPRESA AND AlbaranesVentasCab.VenCliente = :PARAM_CLIENTE"),
                      QStringLiteral("AND AlbaranesVentasCab.Fecha >= :PARAM_DESDE AND AlbaranesVentasCab.Fecha < :PARAM_HASTA"),
                      QStringLiteral("GROUP BY AlbaranesVentasCab.Fecha")});
}

TVentasAnyoCliente TpcEstadisticasCliente::VentasDelAnyo(int cliente, int anyo)
{
    TVentasAnyoCliente v;
    v.Periodo = anyo;
    m_ventas->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_ventas->ParamByName(QStringLiteral("PARAM_CLIENTE")).SetAsInteger(cliente);
    m_ventas->ParamByName(QStringLiteral("PARAM_DESDE")).SetValue(Variant(QDateTime(QDate(anyo, 1, 1), QTime(0, 0))));
    // The upper bound is exclusive: for 2024 the range ends just before 2025-01-01 00:00, so a
    // note of 31 December with a time of day still counts.
    m_ventas->ParamByName(QStringLiteral("PARAM_HASTA")).SetValue(Variant(QDateTime(QDate(anyo + 1, 1, 1), QTime(0, 0))));
    RerunQuery(*m_ventas);
    // The months are added up in floating point and converted to Money once each, not once per
    // note date.
    std::array<long double, 12> meses{};
    for (m_ventas->First(); !m_ventas->Eof(); m_ventas->Next()) {
        const QDateTime fecha = m_ventas->FieldByName(QStringLiteral("CAL_FECHA"))->AsDateTime();
        // An invalid date has month 0, which would index the array at -1.
        if (!fecha.isValid()) continue;
        meses[fecha.date().month() - 1] += m_ventas->FieldByName(QStringLiteral("CAL_IMPORTE_NETO_DL"))->AsFloat();
    }
    for (int m = 0; m < 12; ++m) {
        v.Meses[m] = Money::FromDouble(static_cast<double>(meses[m]));
        // The total adds the converted months, so it matches the sum of the twelve Meses values
        // exactly.
        v.Total += v.Meses[m];
    }
    return v;
}

void TpcEstadisticasCliente::Calcular(int cliente, int facturarA, const QDate& hoy)
{
    // Start from empty figures: when the invoice-to customer is not found, the block below is
    // skipped and the previous customer's amounts must not remain.
    Estado = TEstadoVentasCliente();
    QString cuenta;
    Money limite;
    int codigo = facturarA;
    if (m_facturarA->SelectByPK(Variant(facturarA))) {
        cuenta = m_facturarA->FieldByName(QStringLiteral("CuentaContable"))->AsString();
        limite = m_facturarA->FieldByName(QStringLiteral("LimiteCredito"))->AsCurrency();
        codigo = m_facturarA->FieldByName(QStringLiteral("Codigo"))->AsInteger();
        m_pdteFacturar->SetCliente(codigo);
        m_pdteFacturar->Execute();
        m_pdteServir->SetCliente(codigo);
        m_pdteServir->Execute();
        // The bills are looked up by accounting account, the two queries above by customer code.
        m_cartera->Execute(cuenta);
        Estado.PdteFacturar = m_pdteFacturar->Importe();
        Estado.PdteServir = m_pdteServir->Importe();
        Estado.PdteCobrar = m_cartera->PdteCobrar();
        Estado.PdteImpagados = m_cartera->PdteImpagados();
        Estado.PdteAbonos = m_cartera->PdteAbonos();
        Estado.ACuenta = m_cartera->ACuenta();
        Estado.Circulante = m_cartera->Circulante();
    }
    // Refers to the figures just assigned, so this must follow the block above. An unknown
    // invoice-to customer still gets a result, worked out from a default limit and default
    // amounts.
    const TEstadoVentasCliente& e = Estado;
    Estado.CreditoDisponible =
        products::CalcCreditoDisponible(limite, e.Circulante, e.PdteCobrar, e.PdteImpagados, e.PdteFacturar, e.PdteServir, e.PdteAbonos, e.ACuenta);
    // Sales use `cliente`, not the invoice-to code. The year is not cut at `hoy`: any day of 2024
    // gives the whole of 2024 and of 2023.
    Actuales = VentasDelAnyo(cliente, hoy.year());
    Anteriores = VentasDelAnyo(cliente, hoy.year() - 1);
}

} // namespace sales
