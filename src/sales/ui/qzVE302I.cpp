/*
 * Shows the price rows of one product and hands back the price of the row the user accepts.
 * mfOnCreate builds the query and the grid, OpenData selects by the product code in the link, and
 * OpenRecord stores the price before it sets the modal result, so PrecioElegido should be read
 * after OK.
 */
#include "sales/ui/qzVE302I.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "products/dmProductosTarifas.h"

namespace sales {

void TqzVE302I::mfOnCreate()
{
    // A connection of its own: the caller's pending changes stay apart.
    m_conexion = new TkxConnection(this);
    m_conexion->Open();
    dcTarifas = CreateDataComponent<products::TdcProductosTarifas>(this, m_conexion);
    SetTitle(dcTarifas->GetCaption());
    DataSets().Add(dcTarifas->Query());
    SetDataSet(dcTarifas->Query());
    SetGridDataSet(dcTarifas->Query());
    SetCaptionFields(QStringLiteral("Producto"));
    SetDefaultColumns(QStringLiteral("Tarifa;PrecioVenta"));
    SetReadOnly(1);
    SetGridMode(1);
    AddOkMenu();
}

void TqzVE302I::OpenData()
{
    TkxModuleFormGrid::OpenData();
    // The arguments are, in turn, the field compared, the sort field, the value and the operator.
    dcTarifas->SelectWhere({QStringLiteral("Producto")}, 0, QStringLiteral("Tarifa"), Link().InputValue, Variant(QStringLiteral("=")));
}

void TqzVE302I::OpenRecord()
{
    // Without a current row there is no price to read, so the window closes and OK is not set.
    if (dcTarifas->GetActive() && !dcTarifas->IsEmpty()) {
        PrecioElegido = dcTarifas->FieldByName(QStringLiteral("PrecioVenta"))->AsCurrency();
        SetModalResult(mrOk);
    }
    close();
}

} // namespace sales
