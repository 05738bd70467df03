/*
 * Sets the window's buttons and its starting size.
 */
#include "sales/ui/qzVE801.h"

namespace sales {

void TqzVE801::mfOnCreate()
{
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    resize(350, 262);
}

} // namespace sales
