/*
 * Shows a product's manufacturing phases and ties their changes to the product's record. LoadRows
 * either seeds and loads the phases or only reads them, and the data set's hooks post the product
 * before a phase changes.
 */
#include "products/ui/qzPR027.h"

#include "framework/data/kxDataSet.h"
#include "framework/windows/kxHourglass.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "products/pcProductosDetalle.h"

namespace products {

void TqzPR027::mfOnCreate()
{
    dcFases = CreateDataComponent<TdcProductosFasesFabricacion>(this, Connection());
    dcFases->CalcInstrucciones = true;
    SetUp(dcFases, QStringLiteral("Fases Fabricación"), QStringLiteral("Nombre;Aplicacble;TipoProductos;CALInstrucciones"));
    TDataSet* ds = dcFases->Query();
    const auto repost = [this](TDataSet*) { RepostProducto(); };
    ds->BeforeInsert = [this](TDataSet*) {
        // Rows inserted while LoadRows seeds the phases must not post the product.
        if (m_seeding) return;
        PostProducto();
        RepostProducto();
    };
    ds->BeforeEdit = repost;
    ds->BeforeDelete = repost;
}

void TqzPR027::OpenData()
{
    // A product shared with another window is not opened here; its phases are read only if it is
    // already active.
    if (!ProductoCompartido()) TqzProductoDetalle::OpenData();
    else if (dcProductos()->GetActive()) Recargar();
}

void TqzPR027::RepostProducto()
{
    // Held up during the repost; the guard lowers it even if RepostMaster throws.
    SinRecarga() = true;
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{SinRecarga()};
    dcFases->RepostMaster();
}

void TqzPR027::LoadRows(const QString& codigo)
{
    TkxHourglass hourglass;
    // A new product not yet written, or a user who may not change
    // products, gets no phases written.
    const bool escribir = dcProductos()->GetState() == TDataSetState::Browse && PuedeModificarProductos();
    if (escribir) {
        m_seeding = true;
        struct Restore {
            bool& flag;
            ~Restore() { flag = false; }
        } restore{m_seeding};
        CargarFasesFabricacion(*dcFases, codigo);
        return;
    }
    // Reads the phases sorted by Orden and writes nothing.
    dcFases->SelectWhere({QStringLiteral("Producto")}, 0, QStringLiteral("Orden"), Variant(codigo), QStringLiteral("="));
}

} // namespace products
