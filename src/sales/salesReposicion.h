// What sales gives stock's replenishment: the lines of open sales orders
// with their delivery dates, and the units delivered to customers with the
// note's date and series (the history that sales are forecast from).
#pragma once

namespace sales {

void ContributeReposicion();

} // namespace sales
