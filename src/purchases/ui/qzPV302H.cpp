/*
 * Lists past purchase prices of a product from a supplier and returns the chosen one. OpenData
 * takes both from the link, runs the history query and has CopiarTitulos dress its columns like
 * those of the delivery notes. OpenRecord hands back the price and discounts of the current row.
 */
#include "purchases/ui/qzPV302H.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxFields.h"
#include "purchases/dmAlbaranesCompras.h"

#include <memory>

namespace purchases {

namespace {
const QString kPv302hTitulo = QString::fromUtf8("Precios Históricos");
} // namespace

void TqzPV302H::mfOnCreate()
{
    SetTitle(kPv302hTitulo);
    m_historico = new TqzPreciosHistoricosCompra(this, Connection());
    TkxQuery* q = m_historico->Query();
    DataSets().Add(q);
    SetDataSet(q);
    SetGridDataSet(q);
    SetDefaultColumns(QStringLiteral("Numero;Fecha;NumFactura;Producto;Cantidad;CantAFacturar;PrecioCompra;DtoLinea1;DtoLinea2;"
                                     "DtoCantidad;DtoProveedor"));
    SetReadOnly(1);
    SetGridMode(1);
    AddOkMenu();
}

void TqzPV302H::OpenData()
{
    if (Link().InputValue.IsArray()) {
        const VariantList valores = Link().InputValue.Elements();
        m_proveedor = valores.value(0).ToString();
        m_producto = valores.value(1).ToString();
    }
    SetTitle(m_proveedor + u'/' + m_producto + QStringLiteral(" - ") + kPv302hTitulo);
    if (m_producto.trimmed().isEmpty()) return;
    // The supplier arrives as text and is turned into a number; text that is not a number gives 0.
    // With a blank product the query is not run, and OpenRecord then just closes the window.
    m_historico->Execute(m_proveedor.trimmed().toInt(), m_producto);
    CopiarTitulos();
}

// The captions and formats of the delivery notes' own fields.
void TqzPV302H::CopiarTitulos()
{
    // These two components serve only for their field definitions and have no owner, so the smart
    // pointers free them on return.
    std::unique_ptr<TkxDataComponent> cab(CreateDataComponent<TdcAlbaranesComprasCab>(nullptr, Connection()));
    std::unique_ptr<TkxDataComponent> lin(CreateDataComponent<TdcAlbaranesComprasLin>(nullptr, Connection()));
    int columna = 0;
    for (TField* f : m_historico->Query()->Fields()) {
        // Fields 0 to 2 are looked up in the note and the rest in the line, so the column order of
        // the query matters. The count advances before the test for a missing field, so an unknown
        // column does not shift the ones after it.
        TField* origen = (columna++ < 3 ? cab.get() : lin.get())->FindField(f->FieldName());
        if (!origen) continue;
        f->SetDisplayLabel(origen->DisplayLabel());
        f->SetDisplayFormat(origen->DisplayFormat());
        f->SetAlignment(origen->Alignment());
    }
}

void TqzPV302H::OpenRecord()
{
    TkxQuery* q = m_historico->Query();
    if (q->Active() && !q->IsEmpty()) {
        // The row is kept in m_elegido and also returned as [price, discount 1, discount 2,
        // quantity discount]. With no rows, the window closes without setting a result or mrOk.
        m_elegido = m_historico->Fila();
        Link().ResultValue = VarArrayOf({Variant(m_elegido.Precio), Variant(m_elegido.Dto1), Variant(m_elegido.Dto2),
                                         Variant(m_elegido.DtoCantidad)});
        SetModalResult(mrOk);
        return;
    }
    close();
}

} // namespace purchases
