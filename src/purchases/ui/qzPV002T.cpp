/*
 * Lists one supplier's unpaid bills in a read-only grid and opens the chosen one in another
 * window. The data component made in mfOnCreate is filled by LoadRows, and OpenRecord takes the
 * key from its current row.
 */
#include "purchases/ui/qzPV002T.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmEfectos.h"

namespace purchases {

void TqzPV002T::mfOnCreate()
{
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, Connection());
    dcEfectos->SetTipoCartera(portfolio::TCartera::Pago);
    SetUp(dcEfectos, QStringLiteral("Efectos Proveedor"), QStringLiteral("Documento;FechaFra;FechaVto;TipoEfecto;ImportePdte;Estado;"),
          QStringLiteral("FechaVto ASC"));
    SetGridMode(1);
    SetReadOnly(1);
}

// Fields, values and operators pair by position: ClienteProveedor = the supplier's code, Cartera =
// 1, Cancelado = 0. Adding a condition means extending all three lists.
void TqzPV002T::LoadRows()
{
    // The supplier's payables still pending, the code bound.
    dcEfectos->SelectWhere({QStringLiteral("ClienteProveedor"), QStringLiteral("Cartera"), QStringLiteral("Cancelado")}, 0,
                           QStringLiteral("FechaVto ASC"),
                           Variant(VariantList{Variant(static_cast<long long>(Proveedor.Codigo())), Variant(1LL), Variant(0LL)}),
                           Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
}

void TqzPV002T::OpenRecord()
{
    if (!dcEfectos->GetActive() || dcEfectos->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzCA401"));
    if (!window) return;
    // The bill's Numero travels as the primary key and is set before the window is shown.
    window->Link().InputValue = dcEfectos->FieldByName(QStringLiteral("Numero"))->Value();
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace purchases
