// The print of a customer's SEPA direct-debit mandate: the report
// TqrClientesMandatoSEPA over the customer's bank accounts, and its two
// windows, the core-scheme mandate ("Impresión Mandato SEPA Directo") and
// the business-to-business one ("Impresión Mandato SEPA B2B"), which differ
// in caption and design only. The accounts' window (VE005) creates them by
// class, filters them on one account and shows them modally.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

class TkxMemoryDataComponent;

namespace sales {

class TdcClientes;
class TdcClientesCtaPago;

// The page designs shipped for the two kinds of mandate; the user may store
// his own views over them.
QString DisenoMandatoSEPA(bool b2b);

// For each account to print (the records are the accounts' keys): the
// account, its customer and "Direcciones" (DireccionPostal, DireccionFiscal,
// IDPresentador: the company's creditor identifier under the account's
// suffix). An account that no longer exists is skipped. The option "Copias"
// (1 to 100, else 1) gives the copies.
class TqrClientesMandatoSEPA : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrClientesMandatoSEPA(QObject* owner, TkxConnection* connection, bool b2b);

    void BeforeExecute() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;
    // The option "Copias" brought into 1..100 (1 outside) and set as the
    // report's copies.
    void AplicarCopias();

    TdcClientesCtaPago* dcClientesCtaPago = nullptr;
    TdcClientes* dcClientes = nullptr;
    TkxMemoryDataComponent* Direcciones = nullptr;
};

class TqzVE005SEPA_Directo : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    TqrClientesMandatoSEPA* report = nullptr;

protected:
    virtual bool B2B() const { return false; }
};

class TqzVE005SEPA_B2B : public TqzVE005SEPA_Directo {
    Q_OBJECT
public:
    using TqzVE005SEPA_Directo::TqzVE005SEPA_Directo;

protected:
    bool B2B() const override { return true; }
};

} // namespace sales
