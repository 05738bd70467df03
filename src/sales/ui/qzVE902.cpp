/*
 * Binds the commission groups to the shared grid, titled with the component's own caption.
 */
#include "sales/ui/qzVE902.h"

#include "sales/dmVendedores.h"

namespace sales {

void TqzVE902::mfOnCreate()
{
    auto* dc = dcComisionesGrupos = CreateDataComponent<TdcComisionesGrupos>(this, OwnConnection());
    ShowTable(dc, dc->GetCaption(), QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"));
}

} // namespace sales
