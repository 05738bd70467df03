// What the sales rule objects share: the connection they read through.
#pragma once

#include "documents/kxReglaConexion.h"

namespace sales {

using documents::RuleConnection;

} // namespace sales
