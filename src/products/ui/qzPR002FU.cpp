/*
 * Shows the pallet locations of one batch, with the batch passed by position in the window's input
 * value. AbrirUbicacionLote builds that array from the current stock row, and OpenData unpacks it
 * and lets stock::PrepararUbicacionesLote set up the query, which has no SQL until then.
 */
#include "products/ui/qzPR002FU.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxModulsFactory.h"
#include "stock/stockPaletsProduccion.h"

namespace products {

void TqzPR002FU::mfOnCreate()
{
    SetTitle(QStringLiteral("Ubicación"));
    m_query = new TkxQuery(this);
    m_query->SetConnection(Connection());
    DataSets().Add(m_query);
    SetDataSet(m_query);
    SetGridDataSet(m_query);
    SetReadOnly(1);
    SetGridMode(1);
}

void TqzPR002FU::OpenData()
{
    const VariantList v = Link().InputValue.Elements();
    stock::TLoteUbicacion lote;
    lote.Almacen = v.value(0).ToString();
    lote.Producto = v.value(1).ToString();
    lote.Lote = v.value(2).ToString();
    // An empty fourth element means a batch without expiry date, and the field then keeps its
    // default.
    if (!v.value(3).IsEmpty()) lote.FechaCaducidad = v.value(3).ToDateTime().date();
    stock::PrepararUbicacionesLote(*m_query, lote);
    RerunQuery(*m_query);
    if (TField* f = m_query->FindField(QStringLiteral("Ubicacion"))) f->SetDisplayLabel(QStringLiteral("Ubicación"));
}

// There is no record to open or return, so this only closes the window.
void TqzPR002FU::OpenRecord() { close(); }

void AbrirUbicacionLote(QObject* caller, TkxQuery* stocksPorLotes, const QString& producto)
{
    if (!stocksPorLotes || !stocksPorLotes->Active() || stocksPorLotes->IsEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR002FU"), caller);
    if (!w) return;
    TField* caducidad = stocksPorLotes->FieldByName(QStringLiteral("FechaCaducidad"));
    // The order has to match the one OpenData unpacks: warehouse, product, batch, expiry date.
    w->Link().InputValue = VarArrayOf({Variant(stocksPorLotes->FieldByName(QStringLiteral("Almacen"))->AsString()), Variant(producto),
                                       Variant(stocksPorLotes->FieldByName(QStringLiteral("NumeroSerie"))->AsString()),
                                       caducidad->IsNull() ? Variant() : Variant(caducidad->AsDateTime())});
    // Frees the window when the function ends, even if showing it throws.
    const struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    w->ShowModuleModal();
}

} // namespace products
