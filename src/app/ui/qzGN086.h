// The companies a group may open: one yes/no row per company ("ID_" and
// the company number), yes unless the group is denied the company.
// "Aceptar" replaces the group's denied companies by the rows set to no, in
// one transaction. Administrators only.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace app {

class TqzGN086 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;

    // One row per company ordered by number, set to no where the group is
    // denied it.
    void LoadGroup(const QString& group);
    const QString& Group() const { return m_group; }
    // "Aceptar".
    void Execute() override;

private:
    QString m_group;
};

} // namespace app
