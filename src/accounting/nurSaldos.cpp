#include "accounting/nurSaldos.h"

#include "framework/data/kxDBQuery.h"

namespace accounting {

TNURSaldoActualSubCuenta::TNURSaldoActualSubCuenta(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    if (connection) m_query->SetConnection(connection);
    m_query->SetSQL({QStringLiteral("SELECT Sum(L.Debe) AS DEBE, Sum(L.Haber) AS HABER "),
                     QStringLiteral("FROM ZEVAsientosLin L "),
                     QStringLiteral("JOIN ZEVAsientosCab C ON (L.Empresa = C.Empresa AND L.Ejercicio = C.Ejercicio AND L.Numero = C.Numero)"),
                     QStringLiteral("JOIN ZEVEjercicios E ON (L.Empresa = E.Empresa AND L.Ejercicio = E.Ejercicio)"),
                     QStringLiteral("WHERE L.Empresa = :PARAM_EMPRESA AND E.Estado = 0 AND C.Estado = 1 AND L.Cuenta = :PARAM_CUENTA")});
}

void TNURSaldoActualSubCuenta::GetSaldo(int empresa, const QString& cuenta, Money& debe, Money& haber)
{
    debe = haber = Money();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_CUENTA")).SetAsString(cuenta);
    RerunQuery(*m_query);
    if (m_query->IsEmpty()) return;
    if (!m_query->Fields()[0]->IsNull()) debe = m_query->Fields()[0]->AsCurrency();
    if (!m_query->Fields()[1]->IsNull()) haber = m_query->Fields()[1]->AsCurrency();
}

} // namespace accounting
