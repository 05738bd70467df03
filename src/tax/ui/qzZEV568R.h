// "Imprimir Resumen IVA" (TqzZEV568R), the summary print opened from
// "Cuadre y Liquidación IVA" › "&Liquidación" › "Imprimir Resumen ": the
// company, the period as dates and the invoice totals of both books
// ("CalculoIVASoportado" and "CalculoIVARepercutido", with their total
// rows) on its page design, with the copies (1 to 100, else 1) as option.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

namespace masters {
class TdcEmpresa;
}

namespace tax {

class TNURTotalesFacturaIVASoportado;
class TNURTotalesFacturaIVARepercutido;

namespace qzZEV568R {

class TqrResumenIVA : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrResumenIVA(QObject* owner, TkxConnection* connection);
    ~TqrResumenIVA() override;
    void SetPeriodo(const QString& periodo) { m_periodo = periodo; }
    const QString& Periodo() const { return m_periodo; }
    void DefineVariables(TkxMemoryDataComponent* vars) override;
    void BeforeExecute() override;
    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    masters::TdcEmpresa* dcEmpresa = nullptr;
    TNURTotalesFacturaIVASoportado* Soportado = nullptr;
    TNURTotalesFacturaIVARepercutido* Repercutido = nullptr;

private:
    QString m_periodo;
};

// The summary's page design shipped with the program.
QString DisenoResumenIVA();

} // namespace qzZEV568R

class TqzZEV568R : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    void SetPeriodo(const QString& periodo) { report->SetPeriodo(periodo); }
    qzZEV568R::TqrResumenIVA* report = nullptr;
};

} // namespace tax
