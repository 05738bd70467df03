// The totals bar of the windows that list what goes in a package: a panel
// per unit of measure and a last panel with the grand total.
#pragma once

#include "sales/pcEmbalajesAlbaran.h"

class QStatusBar;

namespace sales {

// The blanks after the grand total of the contents and lines windows.
inline constexpr int kBlancosTotalEmbalaje = 10;

// Rebuilds the bar: for each unit in order of first appearance a panel 120
// pixels wide reading "<unit>: <total>", then a right-aligned panel reading
// "TOTAL:   <grand total>" followed by `blancos` blanks, as wide as the bar
// leaves (at least 150 pixels). Totals are plain decimal text (no thousands
// separator, no trailing zeros).
void MostrarTotalesEmbalaje(QStatusBar* bar, const TTotalesEmbalaje& totales, int blancos);

} // namespace sales
