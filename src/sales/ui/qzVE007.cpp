/*
 * Shows a customer's prices and discounts by product, and doubles as a picker of customer
 * references. The link's input kind decides which: with "SELECT" a double click returns the row's
 * reference, otherwise it keeps the inherited behaviour.
 */
#include "sales/ui/qzVE007.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmClientes.h"

#include <QMenu>

namespace sales {

void TqzVE007::mfOnCreate()
{
    dcPrecios = CreateDataComponent<TdcClientesPrecios>(this, MainConnection());
    dcPrecios->CalcProducto = true;
    SetUp(dcPrecios, QStringLiteral("Precios/Descuentos por Producto"),
          QStringLiteral("Producto;CALNombreProducto;Precio;Dto1;Dto2;ReferenciaCliente"), QStringLiteral("Producto, FechaInicio"),
          QString(), true);
    auto* menu = new QMenu(this);
    actFicha = menu->addAction(QStringLiteral("Ficha"), this, [this] { FichaProducto(); });
    menu->setDefaultAction(actFicha);
    GetFieldAnnex(dcPrecios->FieldByName(QStringLiteral("Producto")))->PopupMenu = menu;
}

void TqzVE007::LoadRows()
{
    // Only over an open customer; then on the first row.
    if (!dcClientes()->GetActive()) return;
    TqzClienteDetalleGrid::LoadRows();
    dcPrecios->First();
}

void TqzVE007::FichaProducto()
{
    if (!dcPrecios->GetActive() || dcPrecios->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzPR002"));
    // The link is filled before the window is shown, so the card starts with the product's key. It
    // opens without blocking this window.
    window->Link().InputValue = dcPrecios->FieldByName(QStringLiteral("Producto"))->Value();
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

void TqzVE007::OpenRecord()
{
    if (Link().InputKind() != QLatin1String("SELECT") || !dcPrecios->GetActive() || dcPrecios->IsEmpty()) return;
    // A reference "ab-12" is returned as "AB-12". A row whose reference is empty still closes with
    // OK and returns an empty text.
    Link().ResultValue = Variant(dcPrecios->FieldByName(QStringLiteral("ReferenciaCliente"))->AsString().toUpper());
    SetModalResult(mrOk);
}

void TqzVE007::GridDblClick()
{
    if (Link().InputKind() == QLatin1String("SELECT")) OpenRecord();
    else TqzClienteDetalleGrid::GridDblClick();
}

} // namespace sales
