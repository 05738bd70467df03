// The design the bill windows ship with (CA401 to pay, CA601 to collect):
// two pages of labelled edits in two columns ("Efecto", "Banco y
// Seguimiento") over the bills. data/designs/CA401.xml and CA601.xml hold
// them for new databases (written from this text by the bill window's test
// when KX_WRITE_DESIGNS is set); the window stores its design itself when
// the database has none, so that a new user meets a usable form.
#pragma once

#include <QString>

class TDataSet;
class TkxConnection;

namespace treasury {

// The text of the class's design (the window's "Form", type 1) over the
// bills' dataset: every field named by the pages that the dataset has.
QString DisenoCA401(const QString& clase, TDataSet* efectos);
// Stores the design as the class's when the database has none.
void AsegurarDisenoCA401(TkxConnection* connection, const QString& clase, TDataSet* efectos);

} // namespace treasury
