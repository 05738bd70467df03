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

TqrListadoClientes::TqrListadoClientes(QObject* owner, TkxConnection* connection, const QString& drillWindow)
    : TkxQueryLineReport(owner), m_connection(connection), m_drillWindow(drillWindow)
{
}

TkxDataComponent* TqrListadoClientes::AddSourceByName(const char* className)
{
    TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(className), this, m_connection);
    if (dc) GetSources().Add(dc);
    return dc;
}

void TqrListadoClientes::AddDesignColumns(const char* table, std::initializer_list<const char*> fields)
{
    for (const char* f : fields) DesignColumns.Add(QString::fromLatin1(f), QString::fromLatin1(table));
}

void TqrListadoClientes::Join(TkxQueryMaker* maker, const char* left, const char* leftFields, const char* right,
                              const char* rightFields)
{
    const auto has = [&](const char* table) { return maker->Sources.Find(QString::fromLatin1(table)) != nullptr; };
    if (has(left) && has(right))
        maker->Joins.Add(QString::fromLatin1(left), QString::fromLatin1(leftFields), QString::fromLatin1(right),
                         QString::fromLatin1(rightFields), 0);
}

void TqrListadoClientes::FiltrosClientes(TkxQueryMaker* maker, bool porVendedor)
{
    maker->SQLParams.removeIf([](const QPair<QString, Variant>& p) { return p.first == kListAgentParam; });
    maker->Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"))->Expression = QStringLiteral(">=0");
    const TkxSession& s = Session();
    if (!porVendedor || !s.CRMOwnCustomersOnly) return;
    TkxQueryFilter* f = maker->Filters.Add(QString(), QString());
    f->ExpressionIsSQL = true;
    f->Expression = maker->Dialect().EqualsCI(QStringLiteral("Clientes.Vendedor"), u':' + kListAgentParam);
    maker->SQLParams << qMakePair(kListAgentParam, Variant(s.UserSalesAgent));
}

void TqrListadoClientes::DrillDown(const QString& key)
{
    if (m_drillWindow.isEmpty()) return;
    TkxModuleForm* window = CreateModule(m_drillWindow);
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace sales
