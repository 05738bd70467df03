// The receipts of bills to collect ("Recibo"): one page section per bill
// and copy, in the page design of document kind 4 of the print format
// chosen in "Formato" (default "Estandard"; the program's own design when
// the format has none), with the amount pending in words ("ciento
// veinticinco con cincuenta"), the debtor's postal and fiscal addresses
// (of the customer of the bill's account), the company's name and the
// printing date. Copies 1 to 100 (else 1). A bill deleted since it was
// chosen is skipped; a bill pending printing (Estado 0) becomes "Impreso"
// (1), any other keeps its state. Windows: TqzCA621 ("Impimir Recibos",
// the bills chosen by the user's filters) and TqzCA630C ("Remesas Impimir
// Recibos", the bills of one remittance).
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

class TkxMemoryDataComponent;

namespace portfolio {
class TdcEfectos;
}
namespace sales {
class TdcClientes;
}

namespace treasury {

// The design the receipts ship with (format "Estandard", kind 4).
QString DisenoRecibo();

class TqrEdicionRecibos : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrEdicionRecibos(QObject* owner, TkxConnection* connection);

    void BeforeExecute() override;
    void StartPage() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    portfolio::TdcEfectos* dcEfectos = nullptr;
    sales::TdcClientes* dcClientes = nullptr;
    TkxMemoryDataComponent* Variables = nullptr;
    TkxMemoryDataComponent* Direcciones = nullptr;
    // When set, only the bills of this remittance print.
    QString Remesa;

private:
    TkxConnection* m_connection;
};

class TqzCA621 : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    TqrEdicionRecibos* report = nullptr;
};

class TqzCA630C : public TqzCA621 {
    Q_OBJECT
public:
    using TqzCA621::TqzCA621;
    void mfOnCreate() override;
    // The remittance whose bills print (set before the window shows).
    QString Remesa;
    void AfterShowModule() override;
};

} // namespace treasury
