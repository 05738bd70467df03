// "Crear Albarán" (VE202c): the date of the delivery note that serving an
// order makes; today's date proposed at every opening.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>

namespace sales {

class TqzVE202c : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void Execute() override;
    QDate GetFechaAlbaran() const;
};

} // namespace sales
