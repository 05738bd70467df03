// The descriptor of work orders, rentals and CRM.
#pragma once

#include "framework/data/kxLibrary.h"

namespace services {

const TkxLibrary& Library();

} // namespace services
