#include "stock/ui/qzLotesProducto.h"

#include "framework/data/kxMemData.h"
#include "stock/pcLotesProducto.h"

#include <QAction>

namespace stock {

void TqzLotesProductoBase::ReloadData()
{
    // The product assigned to itself: checked and selected anew.
    Seleccion().Refrescar();
}

void TqzLotesProductoBase::ExecuteCommand(uint8_t kind)
{
    switch (kind) {
    // New, Save, Delete and Cancel of the selection have nothing to do.
    case 0:
    case 1:
    case 2:
    case 5: return;
    case 4: RefreshData(); return;
    default: TkxMFDataRO::ExecuteCommand(kind); return;
    }
}

void TqzLotesProductoBase::ActionExecute(QAction* action)
{
    if (action && (action == actNew || action == actSave || action == actDelete || action == actSaveAndClose)) return;
    TkxMFDataRO::ActionExecute(action);
}

void TqzLotesProductoBase::AsegurarDiseno(const TFilasDiseno& filas, const QString& modulo)
{
    AsegurarDisenoStock(Connection(), ClassName(),
                        [&] { return DisenoCabeceraVentana(ClassName(), 620, Seleccion().DataSet(), filas, modulo); });
}

} // namespace stock
