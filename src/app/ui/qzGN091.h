// "Recalcular": the recalculation utility. Eight Si/No rows, all off when
// the window opens; the start button runs, row by row, the recalculations
// of the rows set to "Si" on the program's shared connection.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace app {

class TqzGN091 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    // The warning, the rows' recalculations, "Recalculo Finalizado" and the
    // window closes. An error ends the run there and the window stays open.
    void Execute() override;
};

} // namespace app
