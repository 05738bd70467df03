#include "app/ui/qzGN110.h"

#include "app/ui/qrAudit.h"

namespace app {

void TqzGN110::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Auditoría de Cambios en Tablas"));
    report = new TqrAudit(this, Connection());
    SetReport(report);
}

void TqzGN110A::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Auditoría de Accesos"));
    report = new TqrAuditAccess(this, Connection());
    SetReport(report);
}

} // namespace app
