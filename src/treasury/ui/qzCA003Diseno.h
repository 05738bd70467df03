// The design the bank card ships with (CA003): one panel of rows of
// labelled edits over the bank, the code, name and ledger accounts first,
// then the IBAN and BIC, the tax identifier, the address, the contacts and
// the free fields. data/designs/CA003.xml holds it for new databases
// (written from this text by the bank walk's test when KX_WRITE_DESIGNS is
// set); the window stores it itself when the database has none, so that a
// new user meets a usable form.
#pragma once

#include "accounting/ui/zevDisenos_p.h"

#include <QList>
#include <QPair>
#include <QString>

class TDataSet;
class TkxConnection;

namespace treasury {

// Rows of labelled edits over the dataset's fields (name and edit width),
// labelled with the fields' captions; fields the dataset lacks are left out.
accounting::disenos::TFilas FilasDiseno(TDataSet* ds, const QList<QList<QPair<const char*, int>>>& filas);

QString DisenoCA003(const QString& clase, TDataSet* bancos);
// Stores the design as the class's when the database has none.
void AsegurarDisenoCA003(TkxConnection* connection, const QString& clase, TDataSet* bancos);

} // namespace treasury
