// "Borrar Históricos" (menu code GN112): purges the audit trail's access
// rows, data-change rows or both up to a date, after two confirmations and
// the user's password (restricted-area users only). The purge leaves a
// locked row that says what was purged.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>

namespace app {

class TqzGN112 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    // "B O R R A R".
    void Execute() override;

    // The default date: today minus three years.
    static QDate DefaultDate(const QDate& today = QDate::currentDate());
};

} // namespace app
