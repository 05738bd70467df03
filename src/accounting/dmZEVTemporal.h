// ZEVTemporal: a record of typed columns that windows use behind their own
// input fields. A window creates a TdcZEVTemporal, appends one record (the
// component opens on an empty selection), captions and shows the columns it
// needs and reads their values; the record is normally never posted. The
// table is shared by every company; its key Contador is numbered by the
// database.
#pragma once

#include "framework/data/kxDBComponent.h"

namespace accounting {

// Contador, then Texto1..12, Entero1..12, Money1..12, Float1..12 and
// Fecha1..12. Only Contador is visible until a window shows another column.
class TdcZEVTemporal : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace accounting
