// The design the delivery-note window VE302 ships with: the header's fields
// in four rows at the top, the grid of the lines filling the middle, and
// below it the note's totals (the Variables record). data/designs/VE302.xml
// holds it for new databases (written from this text by the window's test
// when KX_WRITE_DESIGNS is set); the window stores it itself when the
// database has none.
#pragma once

#include <QString>

class TDataSet;
class TkxConnection;

namespace sales {

// The text of the design (the window's "Form", type 1) over the header,
// the lines and the Variables record.
QString DisenoVE302(TDataSet* cabecera, TDataSet* lineas, TDataSet* variables);
// The lines' grid columns.
QString ColumnasLineasVE302();
// Stores the design as TqzVE302's when the database has none.
void AsegurarDisenoVE302(TkxConnection* connection, TDataSet* cabecera, TDataSet* lineas, TDataSet* variables);

} // namespace sales
