// The line entry that delivery notes, quotes and orders of both sides share
// lives in documents (documents/kxEdicionLineas.h); sales' rules reach it
// as edicion::.
#pragma once

#include "documents/kxEdicionLineas.h"

namespace sales::edicion {
using namespace documents::edicion;
} // namespace sales::edicion
