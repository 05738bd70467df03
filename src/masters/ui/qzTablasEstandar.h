// The standard rows of a table that comes empty: written when a window opens
// on it, through the window's own component so that they show in its grid.
#pragma once

class TkxDataComponent;

namespace masters {

struct TStandardRows;

enum class TFillQuestion { None, Ask };

// Writes the rows with the hourglass cursor and the component's controls
// disabled, both restored also after a failure (whose error goes on; the
// rows written before stay). With Ask, the user is first asked
// "La tabla "<caption>" esta vacia. ¿Desea cargarla con datos de ejemplo?"
// (Yes by default) and nothing is written on No. Returns the rows written.
int FillEmptyTable(TkxDataComponent& dc, const TStandardRows& rows, TFillQuestion question);

} // namespace masters
