// "Histórico Cambios en Tablas" (menu code GN110): the list report of the
// audit trail's data changes. Both audit lists open with a default view
// (date, table or module, key, action, details, user, device) while the
// user has no view of his own.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"

namespace app {

class TqrAudit;

class TqzGN110 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrAudit* report = nullptr;
};

// "Histórico Accesos" (menu code GN110A): the list report of the accesses.
class TqzGN110A : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrAudit* report = nullptr;
};

} // namespace app
