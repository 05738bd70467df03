// "Liquidación IVA" (TqzZEV568L), the settlement print opened from
// "Cuadre y Liquidación IVA": the company and the period's settlement
// boxes ("LIQUIDACION_IVA" of TqrLiquidacionIVA's own computation) on its
// page design, with the balance to compensate of earlier periods and the
// copies (1 to 100, else 1) as options.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

namespace masters {
class TdcEmpresa;
}

namespace tax {

class TNURLiquidacionIVA;

namespace qzZEV568L {

class TqrLiquidacionIVA : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrLiquidacionIVA(QObject* owner, TkxConnection* connection);
    // Keeps the period; the option "CuotaACompensar" takes the debtor
    // account's balance, its caption the account.
    void SetPeriodo(const QString& periodo);
    void BeforeExecute() override;
    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    masters::TdcEmpresa* dcEmpresa = nullptr;
    TNURLiquidacionIVA* Liquidacion = nullptr;

private:
    QString m_periodo;
};

// The settlement's page design shipped with the program.
QString DisenoLiquidacionIVA();

} // namespace qzZEV568L

class TqzZEV568L : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    void SetPeriodo(const QString& periodo) { report->SetPeriodo(periodo); }
    qzZEV568L::TqrLiquidacionIVA* report = nullptr;
};

} // namespace tax
