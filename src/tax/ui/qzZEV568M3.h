// "Generar Modelo 303" (TqzZEV568M3), opened from "Cuadre y Liquidación
// IVA": the period's settlement computed afresh and written as the VAT
// return 303 file in the destination folder, then sent by e-mail or its
// folder opened.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace tax {

class TqzZEV568M3 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;
    // Keeps the period; its year and code, and the balance to compensate
    // of the debtor account with the account in the row's caption.
    void SetPeriodo(const QString& periodo);
    // The file written by the last generation.
    const QString& Fichero() const { return m_fichero; }

private:
    QString m_periodo;
    QString m_cuenta;
    QString m_fichero;
};

} // namespace tax
