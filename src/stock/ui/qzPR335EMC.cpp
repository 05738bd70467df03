/*
 * Adapts the generic package-contents window to transfers. The packages component comes from the
 * window's link or, when the link brings none of that type, is created here. The totals and the
 * added lines use that component's connection, and every step identifies the package by Numero()
 * and Pos().
 */
#include "stock/ui/qzPR335EMC.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEmbalajesTraspasos.h"
#include "stock/ui/qzDiariosMovProductos.h"
#include "stock/ui/qzPR335EML.h"

namespace stock {

void TqzPR335EMC::mfOnCreate()
{
    auto* embalajes = dynamic_cast<TdcTraspasosProductosEmbalajes*>(Link().Caller.data());
    const bool propio = embalajes == nullptr;
    // The contents component below takes its connection from embalajes, so embalajes must exist
    // first, whichever way it was obtained.
    if (propio) embalajes = CreateDataComponent<TdcTraspasosProductosEmbalajes>(this, Connection());
    Preparar(embalajes, propio, CreateDataComponent<TdcTraspasosProductosEmbalajesContenido>(this, embalajes->Connection()));
    dcContenido->Query()->OnNewRecord = [this](TDataSet* d) {
        d->FieldByName(QStringLiteral("Numero"))->SetAsString(Numero());
        d->FieldByName(QStringLiteral("Pos"))->SetAsInteger(Pos());
    };
    // As wide as its columns and its totals when first shown.
    FitMode = 2;
    setMinimumWidth(720);
}

TTotalesEmbalaje TqzPR335EMC::CalcularTotales()
{
    return TotalesContenido(dcEmbalajes->Connection(), CurrentCompany(), Numero(), Pos());
}

void TqzPR335EMC::AgregarLineas()
{
    QList<TLineaEmbalaje> lineas;
    // The first step gathers the lines and the second stores them. The list lives outside both
    // because it must be read while the selection window still exists.
    AgregarMarcadas(
        [&] {
            auto* w = CrearVentana<TqzPR335EML>(this);
            diarios::TVentanaModal liberar{w};
            w->Link().InputValue = Variant(Numero());
            if (w->ShowModuleModal() != mrOk) return false;
            lineas = w->Marcadas();
            return !lineas.isEmpty();
        },
        [&] { AgregarLineasEmbalajeTraspaso(dcEmbalajes->Connection(), Numero(), Pos(), lineas); });
}

} // namespace stock
