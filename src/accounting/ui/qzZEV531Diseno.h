// The design the account statement ZEV531 ships with: the account and its
// title on the first row of the header, the debit, credit, balance and
// pending bills of the account on the second, and the grid of the lines
// (Fecha, Numero, Concepto, Documento, Debe, Haber, Saldo, Punteo) filling
// the rest. data/designs/ZEV531.xml holds it for new databases (written
// from this text by the window's test when KX_WRITE_DESIGNS is set); the
// window stores it itself when the database has none.
#pragma once

#include <QString>

class TDataSet;
class TkxConnection;

namespace accounting {

// The text of the design (the window's "Form", type 1) over the header
// record and the lines' view.
QString DisenoZEV531(TDataSet* cabecera, TDataSet* lineas);
// The grid's columns when the user has stored none.
QString ColumnasLineasZEV531();
// Stores the design as the window class's (TqzZEV531, or its restricted
// TqzZEV531D) when the database has none.
void AsegurarDisenoZEV531(TkxConnection* connection, const QString& clase, TDataSet* cabecera, TDataSet* lineas);

} // namespace accounting
