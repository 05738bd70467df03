/*
 * Fills the shared promotion grid with products: mfOnCreate builds the detail component and passes
 * it to SetUp first, because the button and event hooks attached afterwards work on that component
 * and on dcPromociones. LoadRows then reads the rows for whichever promotion code it is given.
 */
#include "sales/ui/qzVE083.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedModule.h"
#include "framework/windows/kxHourglass.h"
#include "sales/dmPromociones.h"

namespace sales {

void TqzVE083::mfOnCreate()
{
    dcProductos = CreateDataComponent<TdcPromocionesProductos>(this, Connection());
    SetUp(dcProductos, QStringLiteral("Productos en Promoción"), QStringLiteral("Producto;NombreProducto;Atributo1;Atributo2;"));
    GetFieldAnnex(dcProductos->FieldByName(QStringLiteral("Producto")))->OnEditButton = [this](TkxFieldAnnex*) {
        AgregarProductos();
    };
    // The promotion is saved before its products.
    const auto postPromocion = [this](TDataSet*) {
        // In any other state there is nothing pending and the hook does nothing, so running it
        // before both insert and post is harmless.
        const TDataSetState state = dcPromociones->GetState();
        if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcPromociones->Post();
    };
    dcProductos->Query()->BeforeInsert = postPromocion;
    dcProductos->Query()->BeforePost = postPromocion;
}

void TqzVE083::LoadRows(const QString& codigo) { dcProductos->SelectOfPromocion(codigo); }

void TqzVE083::AgregarProductos()
{
    const QStringList keys = PickKeys(QStringLiteral("TqzPR010"));
    // Without picked keys, or without a promotion to attach them to, nothing is added.
    if (keys.isEmpty() || Codigo().isEmpty()) return;
    TkxHourglass hourglass;
    dcProductos->AgregarProductos(Codigo(), keys);
}

} // namespace sales
