// The design the entry window ZEV521 ships with: the header's fields in two
// rows at the top, the grid of the lines (Linea, Cuenta, Concepto,
// Documento, Debe, Haber, Signo, Centro, Modelo, FacturaLibro,
// FacturaNumero) filling the middle, and below it the figures of the
// account and of the entry (the Variables record). data/designs/ZEV521.xml
// holds it for new databases (written from this text by the window's test
// when KX_WRITE_DESIGNS is set); the window stores it itself when the
// database has none.
#pragma once

#include <QString>

class TDataSet;
class TkxConnection;

namespace accounting {

// The text of the design (the window's "Form", type 1) over the header,
// the lines and the Variables record.
QString DisenoZEV521(TDataSet* cabecera, TDataSet* lineas, TDataSet* variables);
// The lines' grid columns.
QString ColumnasLineasZEV521();
// Stores the design as TqzZEV521's when the database has none.
void AsegurarDisenoZEV521(TkxConnection* connection, TDataSet* cabecera, TDataSet* lineas, TDataSet* variables);

} // namespace accounting
