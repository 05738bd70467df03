/*
 * Prints one page report per agent who has commissions. The main query yields only distinct agent
 * codes; for each code AcceptRecord loads the agent's record and reruns a second query for the
 * commissions, and the page design reads both. The number of copies is settled in BeforeExecute,
 * before the records are run through.
 */
#include "sales/ui/qzVE906.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"
#include "sales/dmFacturasVentas.h"
#include "sales/dmVendedores.h"
#include "sales/ui/qzVendedoresReports_p.h"

namespace sales {

namespace qzVE906 {

TqrReport::TqrReport(QObject* owner, TkxConnection* connection) : TkxQueryPageReport(owner)
{
    dcVendedores2 = CreateDataComponent<TdcVendedores2>(this, connection);
    dcFacturasVentas = CreateDataComponent<TdcFacturasVentas>(this, connection);
    dcFacturasVentasComi = CreateDataComponent<TdcFacturasVentasComi>(this, connection);
    GetSources().Add(dcVendedores2);
    GetSources().Add(dcFacturasVentas);
    GetSources().Add(dcFacturasVentasComi);
    GetResultFields().Add(kFacturasVentasComi, QStringLiteral("Vendedor"));
    GetOrder().Add(kFacturasVentasComi, QStringLiteral("Vendedor"));
    DataSets.Add(dcVendedores2->Query());

    // Only defined here: both parameters are still unset, and AcceptRecord fills them for each
    // agent.
    dcComisionesVendedor = new TkxQuery(this);
    dcComisionesVendedor->SetName(QStringLiteral("dcComisionesVendedor"));
    dcComisionesVendedor->setObjectName(QStringLiteral("dcComisionesVendedor"));
    dcComisionesVendedor->SetConnection(connection);
    dcComisionesVendedor->SetSQL({QStringLiteral("SELECT C.*, F.Fecha, F.Cliente, F.Nombre"),
                                  QStringLiteral("FROM FacturasVentasComi C"),
                                  QStringLiteral("INNER JOIN FacturasVentas F ON (F.Empresa = C.Empresa AND F.Numero = C.Numero)"),
                                  QStringLiteral("WHERE C.Empresa = :PARAM_EMPRESA AND C.Vendedor = :PARAM_VENDEDOR"),
                                  QStringLiteral("ORDER BY C.Numero")});
    DataSets.Add(dcComisionesVendedor);

    Options.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger)->SetValue(Variant(1));
    AskFileName = true;
}

void TqrReport::DefineQuery(TkxQueryMaker* maker)
{
    JoinCommissions(*maker);
    // The agent is the only result field, so an agent with three commissions gives one record and
    // not three.
    maker->Distinct = true;
}

void TqrReport::AplicarCopias()
{
    TkxInputField* option = Options.FindByName(QStringLiteral("Copias"));
    int copias = option->GetValue().IsNull() ? 1 : option->GetValue().ToInt();
    // For example 0 and 101 both become 1, while 100 stays. The corrected number is written back,
    // so the option shows what is printed.
    if (copias < 1 || copias > 100) copias = 1;
    option->SetValue(Variant(copias));
    SetCopies(copias);
}

void TqrReport::BeforeExecute()
{
    AplicarCopias();
}

void TqrReport::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    // The key is the agent's code; reading the record also makes it current for the design.
    skip = keyValues.IsNull() || !dcVendedores2->SelectByPK(keyValues);
    // Further copies of the same agent reuse the rows loaded for the first.
    if (skip || currentCopy != 1) return;
    dcComisionesVendedor->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    dcComisionesVendedor->ParamByName(QStringLiteral("PARAM_VENDEDOR")).SetValue(keyValues);
    RerunQuery(*dcComisionesVendedor);
}

} // namespace qzVE906

void TqzVE906::mfOnCreate()
{
    SetTitle(QStringLiteral("Liquidación Comisiones"));
    report = new qzVE906::TqrReport(this, ReportConnection(this));
    report->ReportName = Title();
    SetReport(report);
}

} // namespace sales
