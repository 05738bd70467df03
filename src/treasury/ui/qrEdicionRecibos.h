// The receipts of bills to collect ("Recibo"): one page section per bill
// and copy, in the page design of document kind 4 of the print format
// chosen in "Formato" (default "Estandard"); when the format has none, the
// window's stored design (the program ships TqzCA621's "Estandard" as
// data/designs/CA621.xml), else the program's own; with the amount
// pending in words ("ciento veinticinco con cincuenta"), the debtor's postal and fiscal addresses
// (of the customer of the bill's account, else those kept on the account,
// whose row the design reads too, "dcCuentas"), the company's name and the
// printing date. Copies 1 to 100 (else 1). A bill deleted since it was
// chosen is skipped; a bill pending printing (Estado 0) becomes "Impreso"
// (1), any other keeps its state. Windows: TqzCA621 ("Impimir Recibos",
// the bills chosen by the user's filters) and TqzCA630C ("Remesas Impimir
// Recibos", the bills of one remittance).
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

class TkxMemoryDataComponent;

namespace accounting {
class TdcZEVCuentas;
}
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
    accounting::TdcZEVCuentas* dcCuentas = nullptr;
    TkxMemoryDataComponent* Variables = nullptr;
    TkxMemoryDataComponent* Direcciones = nullptr;
    // When set, only the bills of this remittance print.
    QString Remesa;

private:
    TkxConnection* m_connection;
    // The view's design, and the format's that a run put in its place.
    QString m_disenoVista;
    QString m_disenoFormato;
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
