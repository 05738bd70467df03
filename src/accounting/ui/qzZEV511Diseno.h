// The design the account card ZEV511 ships with: three pages of labelled
// edits in two columns ("Cuenta", "Banco y Pagos", "Varios") over the
// card's accounts. data/designs/ZEV511.xml holds it for new databases
// (written from this text by the card's window test when KX_WRITE_DESIGNS
// is set); the card stores it itself when the database has none, so that a
// new user meets a usable card.
#pragma once

#include <QString>
#include <QStringList>

class TDataSet;
class TkxConnection;

namespace accounting {

// The text of the design (the window's "Form", type 1) over the accounts'
// dataset: every field named by the pages that the dataset has.
QString DisenoZEV511(TDataSet* cuentas);
// The captions of its pages, in order.
QStringList PaginasZEV511();
// Stores the design as TqzZEV511's when the database has none.
void AsegurarDisenoZEV511(TkxConnection* connection, TDataSet* cuentas);

} // namespace accounting
