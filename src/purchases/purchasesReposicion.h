// What purchases gives stock's replenishment: the lines of open purchase
// orders with their delivery dates, the suppliers' lead times, and the
// order line adder its automatic orders go through.
#pragma once

namespace purchases {

void ContributeReposicion();

} // namespace purchases
