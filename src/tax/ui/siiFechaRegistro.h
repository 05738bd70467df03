// The "Fecha Registro" row the SII's sending windows share: one of the nine
// "Hasta ..." choices, one date or a range typed, whose button opens the
// date-range picker on the range the text stands for (its open ends left
// open) and takes the range picked.
#pragma once

#include <QString>

class QWidget;
class TkxDataSheet;
class TkxDataSheetNode;

namespace tax {

// Adds the row, named `nombre`, to the sheet; the picker's owner is `ventana`.
TkxDataSheetNode* AnadirFilaFechaRegistro(TkxDataSheet* hoja, QWidget* ventana, const QString& nombre);

} // namespace tax
