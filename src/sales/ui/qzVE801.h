// A window with per-user settings and no content of its own: an empty form
// of 350 × 262 pixels with the system menu and the minimise button, at the
// default position. Registered by name; not in the menu.
#pragma once

#include "framework/windows/kxModulsStore.h"

namespace sales {

class TqzVE801 : public TkxModuleStoreForm {
public:
    using TkxModuleStoreForm::TkxModuleStoreForm;
    void mfOnCreate() override;
};

} // namespace sales
