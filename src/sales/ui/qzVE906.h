// "Liquidación Comisiones" (VE906): the commission settlement, one printed
// page report per sales agent with the invoices that carry commissions for
// him, through a stored page design. Opened by its class name.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

class TkxQuery;

namespace sales {

class TdcFacturasVentas;
class TdcFacturasVentasComi;
class TdcVendedores2;

namespace qzVE906 {

// The records are the agents named by the commissions of the invoices (one
// each); an agent whose record cannot be read is skipped. For each agent the
// design may read its record (dcVendedores2) and its commissions with their
// invoices (dcComisionesVendedor, by invoice number). The option "Copias"
// (1 to 100, else 1) gives the copies of each.
class TqrReport : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrReport(QObject* owner, TkxConnection* connection);

    void DefineQuery(TkxQueryMaker* maker) override;
    void BeforeExecute() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;
    // The option "Copias" brought into 1..100 (1 outside) and set as the
    // report's copies.
    void AplicarCopias();

    TdcVendedores2* dcVendedores2 = nullptr;
    TdcFacturasVentas* dcFacturasVentas = nullptr;
    TdcFacturasVentasComi* dcFacturasVentasComi = nullptr;
    TkxQuery* dcComisionesVendedor = nullptr;
};

} // namespace qzVE906

class TqzVE906 : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    qzVE906::TqrReport* report = nullptr;
};

} // namespace sales
