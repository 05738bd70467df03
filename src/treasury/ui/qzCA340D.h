// The dialog of the payment remittances' processing "Contabilizar Pagos"
// (TqzCA340D: the date of the payment's entry); the folder the transfer
// file goes to is asked by the collection remittances' "Remesa Báncaria"
// (TqzCA640C).
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>

namespace treasury {

class TqzCA340D : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;

    QDate FechaAsiento() const;
    void SetFechaAsiento(const QDate& fecha);
    // The date proposed; true and the date accepted, false on cancel.
    static bool Pedir(QObject* caller, QDate& fecha);
};

} // namespace treasury
