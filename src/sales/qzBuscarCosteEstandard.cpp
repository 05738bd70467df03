/*
 * Looks up a product's standard cost in the current company, scaled by a factor if one is given,
 * with the SQL set once in the constructor so that Execute just binds two parameters and reruns
 * it.
 */
#include "sales/qzBuscarCosteEstandard.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"
#include "masters/qzParametrosEmpresa.h"
#include "sales/salesRules_p.h"

namespace sales {

TqzBuscarCosteEstandard::TqzBuscarCosteEstandard(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    m_query->SetConnection(RuleConnection(connection, m_own));
    m_query->SetSQL({QStringLiteral("SELECT TCCosteEstandard"),
                     QStringLiteral("FROM Productos"),
                     QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_PRODUCTO")});
}

TqzBuscarCosteEstandard::~TqzBuscarCosteEstandard()
{
    // QObject deletes its children only after m_own has been destroyed, hence the explicit delete.
    delete m_query; // before the connection it reads through
}

Money TqzBuscarCosteEstandard::Execute(const QString& producto, Money factor)
{
    if (producto.trimmed().isEmpty()) return Money();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    RerunQuery(*m_query);
    if (m_query->IsEmpty()) return Money();
    const Money coste = m_query->Fields().at(0)->AsCurrency();
    // Zero means no factor: a cost of 12.50 with factor 0 returns 12.50, not 0.
    return factor.IsZero() ? coste : masters::ApplyCurrencyRate(factor, coste);
}

} // namespace sales
