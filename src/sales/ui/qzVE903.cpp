/*
 * Shows the commission table in the shared grid and adds a check before each post.
 */
#include "sales/ui/qzVE903.h"

#include "sales/dmVendedores.h"

namespace sales {

void TqzVE903::mfOnCreate()
{
    auto* dc = dcComisiones = CreateDataComponent<TdcComisiones>(this, OwnConnection());
    ShowTable(dc, dc->GetCaption(), QStringLiteral("CategoriaProducto;GrupoComision;Comision;"),
              QStringLiteral("CategoriaProducto, GrupoComision"));
    TDataSet* query = dc->Query();
    // The earlier handler is captured and runs first, so its work is kept.
    query->BeforePost = [dc, previous = query->BeforePost](TDataSet* ds) {
        if (previous) previous(ds);
        AvisarFactoresComision(*dc);
    };
}

} // namespace sales
