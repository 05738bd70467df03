// The field filters a list or report window opened by class name from the
// purchase delivery-note windows takes before it shows (a window of
// another kind takes none).
#pragma once

#include "framework/data/kxClass.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxModulViews.h"

#include <QString>

namespace purchases {

inline void FiltrarVentanaAlbaranCompra(TkxModuleForm* w, const QString& tabla, const QString& campo, const QString& valor)
{
    if (auto* vistas = dynamic_cast<TkxModuleViewsForm*>(w)) vistas->GetFieldFilters().Add(tabla, campo, valor);
    else if (auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(w)) informe->GetFieldFilters().Add(tabla, campo, valor);
}

} // namespace purchases
