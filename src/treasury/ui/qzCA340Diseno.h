// The design the payment remittances window ships with (CA340): the
// remittance's fields in rows on top, the grid of its bills, and "Total
// Remesa" below; stored as the class's design when the database has none,
// so that a new user meets a usable form.
#pragma once

#include <QString>

class TDataSet;
class TkxConnection;

namespace treasury {

QString DisenoCA340(const QString& clase, TDataSet* remesas, TDataSet* lineas, TDataSet* variables);
void AsegurarDisenoCA340(TkxConnection* connection, const QString& clase, TDataSet* remesas, TDataSet* lineas,
                         TDataSet* variables);

} // namespace treasury
