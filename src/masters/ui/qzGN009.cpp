/*
 * Shows one grid titled with the component's own caption; OpenData uses the component made in
 * mfOnCreate, so it can't run before it.
 */
#include "masters/ui/qzGN009.h"

#include "masters/dmAuxiliares.h"

namespace masters {

void TqzGN009::mfOnCreate()
{
    dcTiposIVA = CreateDataComponent<TdcTiposIVA>(this, Connection());
    SetTitle(dcTiposIVA->GetCaption());
    SetDefaultColumns(QStringLiteral("Nombre;IVA;RE;CtaSoportado;CtaRepercutido;CtaSoportadoRE;CtaRepercutidoRE;RetencionIRPF;"));
    DataSets().Add(dcTiposIVA->Query());
    SetDataSet(dcTiposIVA->Query());
}

void TqzGN009::OpenData()
{
    dcTiposIVA->SelectAll(QStringLiteral("Nombre"));
}

} // namespace masters
