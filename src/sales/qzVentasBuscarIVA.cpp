/*
 * Looks up a VAT type by its key and hands back its percentages, adding the surcharge only for the
 * regime that bears it.
 */
#include "sales/qzVentasBuscarIVA.h"

#include "masters/dmAuxiliares.h"
#include "sales/salesRules_p.h"

namespace sales {

// m_own is declared before m_tipos and so already exists when this initialiser passes it to
// RuleConnection; swapping the two members would break that.
TqzVentasBuscarIVA::TqzVentasBuscarIVA(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_tipos(CreateDataComponent<masters::TdcTiposIVA>(this, RuleConnection(connection, m_own)))
{
}

TqzVentasBuscarIVA::~TqzVentasBuscarIVA()
{
    delete m_tipos; // before the connection it reads through
}

bool TqzVentasBuscarIVA::Execute(int regimenIVA, const QString& tipoIVA, Money& iva, Money& re)
{
    iva = Money();
    re = Money();
    if (tipoIVA.isEmpty() || !m_tipos->SelectByPK(Variant(tipoIVA))) return false;
    iva = m_tipos->FieldByName(QStringLiteral("IVA"))->AsCurrency();
    if (regimenIVA == 1) re = m_tipos->FieldByName(QStringLiteral("RE"))->AsCurrency();
    return true;
}

} // namespace sales
