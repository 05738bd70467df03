// The warehouse picker (module code GN015): the active warehouses of the
// company by code, several of which the user ticks. The link value names
// the warehouses ticked at the start, joined by "|"; "  OK  " returns the
// ticked ones joined by "|", in the order they were ticked.
#pragma once

#include "framework/windows/kxModulGridMultiSelect.h"

namespace products {
class TdcAlmacenes;
}

namespace masters {

class TqzGN015 : public TkxModuleFormGridMultiSelect {
public:
    using TkxModuleFormGridMultiSelect::TkxModuleFormGridMultiSelect;
    void mfOnCreate() override;
    void OpenData() override;
    // Accepts: the ticked codes as the link result, modal result OK.
    void OpenRecord() override;
    products::TdcAlmacenes* dcAlmacenes = nullptr;
};

} // namespace masters
