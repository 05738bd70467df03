// The list report of the company's banks (TqzCA005, "Listado de Bancos"):
// its own connection and the banks' component as its only source, whose
// fields are its columns; a line of the report opens the bank card
// (TqzCA003) on it.
#pragma once

#include "framework/reports/kxQueryLineReport.h"

namespace portfolio {
class TdcBancos;
}

namespace treasury {

class TqrBancos : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrBancos(QObject* owner, TkxConnection* connection);
    void DrillDown(const QString& key) override;

    portfolio::TdcBancos* dcBancos = nullptr;
};

} // namespace treasury
