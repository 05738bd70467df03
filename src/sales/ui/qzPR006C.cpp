/*
 * Sets up the shared product-detail window over the customer price component and reloads its rows
 * for each product code it is given. Picking a row and opening the customer card both read the
 * current row, so both do nothing while the set is closed or empty.
 */
#include "sales/ui/qzPR006C.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmClientes.h"

#include <QMenu>

namespace sales {

void TqzPR006C::mfOnCreate()
{
    dcPrecios = CreateDataComponent<TdcClientesPrecios2>(this, Connection());
    dcPrecios->CalcCliente = true;
    SetUp(dcPrecios, QStringLiteral("Precios/Descuentos por Cliente"),
          QStringLiteral("Cliente;CALNombreCliente;Precio;Dto1;Dto2;ReferenciaCliente"), QStringLiteral("Codigo;Nombre"));
    SoloConProductoAbierto = true;
    PostProductoAntesDeDetalle(dcPrecios);
    QMenu* menu = AddMenu(QStringLiteral("Cliente"), QStringLiteral("mnuCliente"));
    AddAction(QStringLiteral("Ficha"), menu, 0, QStringLiteral("actFicha"), QString(), [this] { FichaCliente(); });
    // The price right is consulted only if the product check returned false and a user is logged
    // in.
    if (!SoloLecturaSinPermisoProductos() && Session().UserLoggedIn && !Session().UserCanChangePrices) {
        SetGridMode(1);
        SetReadOnly(1);
    }
}

void TqzPR006C::LoadRows(const QString& codigo)
{
    dcPrecios->SelectWhere({QStringLiteral("Producto")}, 0, QStringLiteral("Cliente, FechaInicio"), Variant(codigo),
                           Variant(QStringLiteral("=")));
}

void TqzPR006C::OpenRecord()
{
    // Outside LOOKUP mode no result is set and the window stays open.
    if (Link().Mode() != QStringLiteral("LOOKUP") || !dcPrecios->GetActive() || dcPrecios->IsEmpty()) return;
    Link().ResultValue = dcPrecios->FieldByName(QStringLiteral("ReferenciaCliente"))->Value();
    Link().SetResultKind(QStringLiteral("Text"));
    SetModalResult(mrOk);
}

void TqzPR006C::FichaCliente()
{
    if (!dcPrecios->GetActive() || dcPrecios->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE002"), this);
    window->Link().InputValue = dcPrecios->FieldByName(QStringLiteral("Cliente"))->Value();
    // The kind tells the card that the input value is a customer key; both are set before it
    // shows.
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace sales
