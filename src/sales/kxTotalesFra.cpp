/*
 * Defines a constructor that ignores its connection and a default destructor.
 */
#include "sales/kxTotalesFra.h"

namespace sales {

TTotalesFra::TTotalesFra(TkxConnection*) {}
TTotalesFra::~TTotalesFra() = default;

} // namespace sales
