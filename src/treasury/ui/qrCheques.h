// The cheque and promissory-note print of a payment remittance
// ("Impresión Cheques/Pagares", TqzCA340E running TqrCheques): one copy of
// the design per bill to pay of the remittance, with the bill, its ledger
// account, its supplier, its bank, the remittance, "Direcciones" (the
// supplier's postal and fiscal address blocks, or the ledger account's for
// a bill without an existing supplier) and "Variables" (the amount in
// words, as a receipt writes it). The option "Copias" (1 to 100, else 1)
// gives the copies. The design shipped places the amount in figures and in
// words, the beneficiary with the address, the due date and the bank; the
// user may store his own views over it.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

class TkxMemoryDataComponent;

namespace accounting {
class TdcZEVCuentas;
}
namespace portfolio {
class TdcBancos;
class TdcEfectos;
class TdcRemesasPagos;
} // namespace portfolio
namespace purchases {
class TdcProveedores;
}

namespace treasury {

QString DisenoCheques();

class TqrCheques : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrCheques(QObject* owner, TkxConnection* connection);

    void BeforeExecute() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;
    // "Copias" brought into 1..100 (1 outside) and set as the copies.
    void AplicarCopias();

    portfolio::TdcEfectos* dcEfectos = nullptr;
    accounting::TdcZEVCuentas* dcCuentas = nullptr;
    purchases::TdcProveedores* dcProveedores = nullptr;
    portfolio::TdcBancos* dcBancos = nullptr;
    portfolio::TdcRemesasPagos* dcRemesas = nullptr;
    TkxMemoryDataComponent* Direcciones = nullptr;
    // "Variables": ImporteEnLetras, the bill's pending amount in words.
    TkxMemoryDataComponent* Variables = nullptr;
};

class TqzCA340E : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    TqrCheques* report = nullptr;
};

} // namespace treasury
