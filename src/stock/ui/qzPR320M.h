// "Duplicar" (TqzPR320M): the date a journal's copy takes, asked by both
// journal windows; one row "Fecha", "Aceptar" closes with OK. The caller
// reads the date (invalid when none was given) and makes the copy.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDateTime>

namespace stock {

class TqzPR320M : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
    QDateTime Fecha() const;
};

} // namespace stock
