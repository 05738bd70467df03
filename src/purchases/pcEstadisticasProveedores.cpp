/*
 * Adds up one supplier's delivery-note lines by month with a single grouped query. The constructor
 * writes the statement once in the connection's dialect, and each ComprasDelAnyo call binds
 * company, supplier and year to that same query, reads its rows into twelve months and closes it.
 */
#include "purchases/pcEstadisticasProveedores.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"

namespace purchases {

TpcEstadisticasProveedor::TpcEstadisticasProveedor(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_compras(new TkxQuery(this))
{
    // The connection has to be set first, since the month and year expressions below come from its
    // dialect.
    m_compras->SetConnection(connection);
    const TkxDialect& d = m_compras->RequireConnection().Dialect();
    const QString mes = d.MonthOf(QStringLiteral("AlbaranesComprasCab.Fecha"));
    m_compras->SetSQL(
        {QStringLiteral("SELECT AlbaranesComprasCab.ComProveedor, %1 AS CAL_Compras_MES, %2 AS CAL_IMPORTE_NETO_DL, %3 AS CAL_IMPORTE_DTOS_DL")
             .arg(mes, d.SumMoney(QStringLiteral("AlbaranesComprasLin.Importe * AlbaranesComprasCab.Cotizacion")),
                  d.SumMoney(QStringLiteral("AlbaranesComprasLin.ImporteDtos * AlbaranesComprasCab.Cotizacion"))),
         QStringLiteral("FROM AlbaranesComprasCab JOIN AlbaranesComprasLin ON (AlbaranesComprasCab.Empresa = AlbaranesComprasLin.Empresa) "
                        "AND (AlbaranesComprasCab.Numero = AlbaranesComprasLin.Numero)"),
         QStringLiteral("WHERE AlbaranesComprasCab.Empresa = :PARAM_EMPRESA AND AlbaranesComprasCab.ComProveedor = :PARAM_Proveedor"),
         QStringLiteral("AND %1 = :PARAM_ANYO").arg(d.YearOf(QStringLiteral("AlbaranesComprasCab.Fecha"))),
         QStringLiteral("GROUP BY AlbaranesComprasCab.ComProveedor, %1").arg(mes)});
    // The types follow the SELECT order; ComprasDelAnyo reads the month at position 1 and the net
    // amount at position 2.
    m_compras->SetColumnTypes({TFieldType::Integer, TFieldType::Integer, TFieldType::BCD, TFieldType::BCD});
}

TComprasAnyoProveedor TpcEstadisticasProveedor::ComprasDelAnyo(int proveedor, int anyo)
{
    TComprasAnyoProveedor c;
    c.Periodo = anyo;
    m_compras->Close();
    m_compras->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_compras->ParamByName(QStringLiteral("PARAM_Proveedor")).SetAsInteger(proveedor);
    m_compras->ParamByName(QStringLiteral("PARAM_ANYO")).SetAsInteger(anyo);
    m_compras->Open();
    for (m_compras->First(); !m_compras->Eof(); m_compras->Next()) {
        const int mes = m_compras->Fields()[1]->AsInteger();
        // The check keeps the index within the array: month 1 goes to slot 0 and month 12 to slot
        // 11. A null amount leaves its month at zero.
        if (mes < 1 || mes > 12 || m_compras->Fields()[2]->IsNull()) continue;
        // Plain assignment is enough, because supplier and year are fixed and the grouping gives
        // one row per month.
        c.Meses[mes - 1] = m_compras->Fields()[2]->AsCurrency();
    }
    m_compras->Close();
    for (const Money& m : c.Meses) c.Total += m;
    return c;
}

} // namespace purchases
