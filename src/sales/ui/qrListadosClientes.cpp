/*
 * Adds the shared customer conditions to a report's query maker, putting the agent's code in a
 * named parameter that the condition refers to.
 */
#include "sales/ui/qrListadosClientes.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"

namespace sales {

namespace {
const QString kListAgentParam = QStringLiteral("listvendedor");
}

void TqrListadoClientes::FiltrosClientes(TkxQueryMaker* maker, bool porVendedor)
{
    // Runs before the early return, so a maker defined again keeps no agent value from before, and
    // one that gets the filter holds the parameter just once.
    maker->SQLParams.removeIf([](const QPair<QString, Variant>& p) { return p.first == kListAgentParam; });
    maker->Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"))->Expression = QStringLiteral(">=0");
    const TkxSession& s = Session();
    if (!porVendedor || !s.CRMOwnCustomersOnly) return;
    TkxQueryFilter* f = maker->Filters.Add(QString(), QString());
    f->ExpressionIsSQL = true;
    f->Expression = maker->Dialect().EqualsCI(QStringLiteral("Clientes.Vendedor"), u':' + kListAgentParam);
    maker->SQLParams << qMakePair(kListAgentParam, Variant(s.UserSalesAgent));
}

} // namespace sales
