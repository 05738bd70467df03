/*
 * Adapts the shared purchase document window to quotes: it relabels two quantity fields of the
 * lines and sends printing and creation to Edicion.
 */
#include "purchases/ui/qzPV102.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/pcEdicionDocumentosCompras.h"

namespace purchases {

void TqzPV102::mfOnCreate()
{
    // Runs first because the relabelling below needs Edicion and its lines.
    TqzPV200Docs::mfOnCreate();
    Edicion->Lin()->FieldByName(QStringLiteral("CantRecibida"))->SetDisplayLabel(QStringLiteral("Cant. a Pedir"));
    Edicion->Lin()->FieldByName(QStringLiteral("UnidadesRecibidas"))->SetDisplayLabel(QStringLiteral("Unid. a Pedir"));
}

void TqzPV102::Imprimir() { Edicion->ImprimirPresupuesto(); }

void TqzPV102::Crear() { Edicion->ConvertirAPedido(); }

} // namespace purchases
