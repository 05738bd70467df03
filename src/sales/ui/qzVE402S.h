// "Serie Factura" (VE402S): the series of the delivery note that the
// invoice window makes out of an invoice (a rectifying or a duplicate one).
// One pick list "Serie": an empty item, then "A" .. "Z", the item's index
// being the series number. "Aceptar" closes with OK; the caller sets the
// caption and the preset, and reads the series back.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace sales {

class TqzVE402S : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void Execute() override;

    // The series chosen (0: the empty item).
    int Serie() const;
    void SetSerie(int serie);
};

} // namespace sales
