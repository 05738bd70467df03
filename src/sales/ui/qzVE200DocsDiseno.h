// The designs the quote (VE102) and order (VE202) windows ship with: the
// header's fields in rows at the top, the grid of the lines filling the
// middle, and below it the document's totals (the Variables record).
// data/designs/VE102.xml and VE202.xml hold them for new databases
// (written from this text by the windows' tests when KX_WRITE_DESIGNS is
// set); a window stores its own when the database has none.
#pragma once

#include <QString>

class TDataSet;
class TkxConnection;

namespace sales {

// The text of the design (the window's "Form", type 1) of the class
// ("TqzVE102" or "TqzVE202") over the header, the lines and the Variables
// record.
QString DisenoDocumentosVentas(const QString& clase, TDataSet* cabecera, TDataSet* lineas, TDataSet* variables);
// The lines' grid columns.
QString ColumnasLineasDocumentosVentas(const QString& clase);
// Stores the design as the class's when the database has none.
void AsegurarDisenoDocumentosVentas(TkxConnection* connection, const QString& clase, TDataSet* cabecera, TDataSet* lineas,
                                    TDataSet* variables);

} // namespace sales
