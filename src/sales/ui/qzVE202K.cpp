/*
 * Lists the delivery notes whose customer and order number match one order, without editing them.
 * mfOnCreate decides whether the order header is the caller's or one made here, and m_propio keeps
 * that choice for OpenData, which has to select the order itself in the second case.
 * CargarAlbaranes does the reading of the notes, both from OpenData and each time the master
 * changes, so Navigate only has to move the order.
 */
#include "sales/ui/qzVE202K.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/windows/kxDlgs.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"

namespace sales {

void TqzVE202K::mfOnCreate()
{
    m_conexion = NewConnectionLike(*Connection(), this);
    dcAlbaranes = CreateDataComponent<TdcAlbaranesVentasCab>(this, m_conexion);
    // The cast gives null both when there is no caller and when the caller is of another class;
    // either way the window goes on with an order component of its own.
    dcPedido = dynamic_cast<TdcDocumentosVentasCab*>(Link().Caller.data());
    m_propio = dcPedido == nullptr;
    if (m_propio) {
        dcPedido = CreateDataComponent<TdcDocumentosVentasCab>(this, m_conexion);
        dcPedido->SetTipoDoc(kTipoDocPedido);
    } else {
        SetSharedDataSet(true);
    }
    // The notes follow the order; they take nothing of its key (the match
    // is by customer and order number).
    dcAlbaranes->SetMasterDataSet(dcPedido->Query());
    dcAlbaranes->SetMasterFields(QString());
    dcAlbaranes->OnMasterChange = [this](TkxDataComponent*) { CargarAlbaranes(); };
    DataSets().Add(dcPedido->Query());
    DataSets().Add(dcAlbaranes->Query());
    SetGridDataSet(dcAlbaranes->Query());
    SetDataSet(dcPedido->Query());
    SetReadOnly(1);
    SetGridMode(1);
    SetCaptionFields(QStringLiteral("Numero;VenNombre"));
    SetDefaultColumns(QStringLiteral("Numero;Fecha;Estado;Comentario;"));
    SetTitle(QStringLiteral("Albaranes del Pedido"));
}

void TqzVE202K::OpenData()
{
    TkxModuleFormGrid::OpenData();
    if (m_propio) {
        // The key [TipoDoc, Numero]; the kind given is the component's.
        const Variant clave = Link().InputValue;
        const VariantList partes = clave.IsArray() ? clave.ToArray() : VariantList{};
        // The kind must be set before the key is selected. With [2, "A7"] the component gets kind
        // 2 and the order 2/A7 is read; a plain "A7" keeps kTipoDocPedido as the kind.
        if (partes.size() >= 2) dcPedido->SetTipoDoc(partes.at(0).ToInt());
        dcPedido->SelectByPK(partes.size() >= 2 ? VarArrayOf({partes.at(0), partes.at(1)}) : VarArrayOf({Variant(kTipoDocPedido), clave}));
    }
    CargarAlbaranes();
}

void TqzVE202K::CargarAlbaranes()
{
    const bool hayPedido = dcPedido->GetActive() && !dcPedido->IsEmpty();
    // Without an order the notes of no order: an empty list.
    const Variant cliente = hayPedido ? dcPedido->FieldByName(QStringLiteral("VenCliente"))->Value() : Variant();
    // The number falls back to an empty string, not to a null, and the customer to a null, so the
    // two conditions below keep their values in place even without an order.
    const Variant numero = hayPedido ? dcPedido->FieldByName(QStringLiteral("Numero"))->Value() : Variant(QString());
    dcAlbaranes->SelectWhere({QStringLiteral("VenCliente"), QStringLiteral("NumPedido")}, 0, QStringLiteral("Numero"),
                             VarArrayOf({cliente, numero}), VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
}

void TqzVE202K::Navigate(int kind)
{
    if (!dcPedido->Navigate(kind)) WarningBeep();
}

void TqzVE202K::OpenRecord()
{
    // With no open list or no rows there is no key to hand over, so a double click does nothing.
    if (!dcAlbaranes->GetActive() || dcAlbaranes->IsEmpty()) return;
    AbrirModuloVentas(this, QStringLiteral("TqzVE302"), dcAlbaranes->GetPKValues(), false);
}

} // namespace sales
