// "Conversión a SEPA" (GN088): converts the company's old account codes to
// IBAN (TpuConversionSEPA) with the options "Rellenar Mandato por Defecto
// en Clientes" and "Fecha Mandato por Defecto"; at the end it says so when
// there were no incidences, else it shows them, and closes.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

class TkxConnection;

namespace masters {

class TqzGN088 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void AfterShowModule() override;
    void Execute() override;

    TkxConnection* ProcessConnection = nullptr;
    QStringList LastChanges;
};

} // namespace masters
