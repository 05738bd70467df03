/*
 * Feeds the reports that print one record per customer with its address blocks. The constructor
 * ties a customer data component to the base class and gives it a callback for the two address
 * texts, and DefineQuery narrows which customers come through, according to the session. The
 * remaining functions pass their arguments on to the shared label helpers.
 */
#include "sales/ui/qrEtiquetasClientes.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ui/kxLabelReports.h"
#include "sales/dmClientes.h"

#include <QStringList>

namespace sales {

namespace {

const QString kEtiquetasAgentParam = QStringLiteral("etqvendedor");

} // namespace

QString DisenoEtiquetaTexto(const char* name, const char* dataSet, const char* field) { return KxLabelTextDesign(name, dataSet, field); }

int CopiasEtiquetaCliente(int copias) { return KxLabelCopies(copias); }

TqrEtiquetasClientesBase::TqrEtiquetasClientesBase(QObject* owner, TkxConnection* connection, const QString& caption,
                                                   bool conPresentador)
    : TkxAddressLabelsReport(owner, conPresentador ? QStringLiteral("IDPresentador") : QString())
{
    ReportName = caption;
    dcClientes = CreateDataComponent<TdcClientes>(this, connection, QStringLiteral("dcClientes"));
    // The callback is given no customer: it reads whichever one dcClientes has selected when it is
    // called.
    SetSource(dcClientes, QStringLiteral("Clientes"), QStringLiteral("Codigo"), [this](QString& postal, QString& fiscal) {
        dcClientes->GetPostalAddressBlock(postal);
        dcClientes->GetFiscalAddressBlock(fiscal);
    });
}

void TqrEtiquetasClientesBase::DefineQuery(TkxQueryMaker* maker)
{
    // An earlier call may have left the agent parameter on this maker; dropping it first keeps a
    // single entry, and none when the restriction does not apply.
    maker->SQLParams.removeIf([](const QPair<QString, Variant>& p) { return p.first == kEtiquetasAgentParam; });
    maker->Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"))->Expression = QStringLiteral(">=0");
    if (!Session().CRMOwnCustomersOnly) return;
    TkxQueryFilter* f = maker->Filters.Add(QString(), QString());
    f->ExpressionIsSQL = true;
    f->Expression = maker->Dialect().EqualsCI(QStringLiteral("Clientes.Vendedor"), u':' + kEtiquetasAgentParam);
    maker->SQLParams << qMakePair(kEtiquetasAgentParam, Variant(Session().UserSalesAgent));
}

} // namespace sales
