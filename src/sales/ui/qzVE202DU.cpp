/*
 * Takes the source document from the link value, copies it through the inherited options and shows
 * the result.
 */
#include "sales/ui/qzVE202DU.h"

#include "framework/data/kxVariant.h"
#include "framework/windows/kxHourglass.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/puDuplicarDocumentoVentas.h"

namespace sales {

void TqzVE202DU::mfOnCreate()
{
    TqzDuplicarVentas::mfOnCreate();
    SetTitle(QStringLiteral("Duplicar Documento Venta"));
}

void TqzVE202DU::BeforeShowModule()
{
    TqzDuplicarVentas::BeforeShowModule();
    // [TipoDoc, Numero] of the source.
    const Variant& clave = Link().InputValue;
    // Without a two-part key TipoDoc keeps its initial 0 and NumeroOrigen is left as it was.
    if (!clave.IsArray() || clave.Elements().size() < 2) return;
    TipoDoc = static_cast<int>(clave.Elements().at(0).ToInt());
    NumeroOrigen = clave.Elements().at(1).ToString();
}

bool TqzVE202DU::Duplicar()
{
    TpuDuplicarDocumentoVentas copia(nullptr, Connection(), TipoDoc);
    return Copiar(copia);
}

void TqzVE202DU::Execute()
{
    // The inner block ends the hourglass before the copy is shown. An exception skips both modal
    // results.
    bool hecho = false;
    {
        TkxHourglass reloj;
        hecho = Duplicar();
    }
    if (!hecho) {
        SetModalResult(mrCancel);
        return;
    }
    // An order copied as number 57 passes [2, 57] and TqzVE202.
    MostrarCopia(QStringLiteral("Se ha creado el Documento: "),
                 TipoDoc == kTipoDocPresupuesto ? QStringLiteral("TqzVE102") : QStringLiteral("TqzVE202"),
                 VarArrayOf({Variant(TipoDoc), Variant(NuevoNumero())}));
    SetModalResult(mrOk);
}

} // namespace sales
