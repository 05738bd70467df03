// "Impresión Consentimiento RGPD" (VE002RGPD): the data-protection consent
// of each customer chosen, a page report whose shipped design prints the
// consent with the customer's postal and fiscal address blocks. The card
// opens it filtered on its customer. "Copias" is 1 to 100 (else 1).
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

class TkxMemoryDataSet;

namespace sales {

class TdcClientes;

namespace qzVE002RGPD {

// The records are the customers (by code); a customer that cannot be read
// again, or that a user limited to his sales agent's customers may not see,
// is skipped. For each, "Direcciones" holds its DireccionPostal and
// DireccionFiscal blocks.
class TqrClientesRGPD : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrClientesRGPD(QObject* owner, TkxConnection* connection);

    void BeforeExecute() override;
    void DefineQuery(TkxQueryMaker* maker) override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcClientes* dcClientes = nullptr;
    TkxMemoryDataSet* Direcciones = nullptr;
};

// The consent's page design shipped with the program.
QString DisenoConsentimientoRGPD();

} // namespace qzVE002RGPD

class TqzVE002RGPD : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    qzVE002RGPD::TqrClientesRGPD* report = nullptr;
};

} // namespace sales
