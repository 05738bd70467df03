/*
 * Sets up the grid of a product's units of measure and selects its rows by product code, in order
 * of unit. The barcode field passes through two events, one for the typed text and one for the
 * resulting value.
 */
#include "products/ui/qzPR003.h"

#include "framework/data/kxDataSet.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/pcDetallesProducto.h"

namespace products {

void TqzPR003::mfOnCreate()
{
    dcUnidades = CreateDataComponent<TdcProductosUnidadesMed>(this, ConexionPropia());
    SetUp(dcUnidades, dcUnidades->GetCaption(), QStringLiteral("UnidadMedida;CantPorEnvase;EAN;CantPorPalet;"),
          QStringLiteral("Codigo"));
    TField* ean = dcUnidades->FieldByName(QStringLiteral("EAN"));
    // OnSetText gets the text as typed; OnValidate gets the value before it is stored, also when
    // code sets it.
    ean->OnSetText = [](TField* field, const QString& text) { EntradaEANUnidad(field, text); };
    ean->OnValidate = [](TField* field) { ValidarEANUnidad(field); };
    PostProductoAntesDeDetalle(dcUnidades);
    SoloLecturaSinPermisoProductos();
}

void TqzPR003::LoadRows(const QString& codigo)
{
    dcUnidades->SelectWhere({QStringLiteral("Producto")}, 0, QStringLiteral("UnidadMedida"), Variant(codigo),
                            Variant(QStringLiteral("=")));
}

} // namespace products
