// The library masters as the program registers it: the company record and
// the document counters, countries, postcodes, languages and translated
// texts: their tables, data components and lookup lists.
#pragma once

#include "framework/data/kxLibrary.h"

namespace masters {

const TkxLibrary& Library();

} // namespace masters
