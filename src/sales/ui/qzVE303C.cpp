/*
 * Ties the contents window of one package to the delivery note tables and leaves the shared
 * behaviour to the stock base class. mfOnCreate has to run first, because CalcularTotales reads
 * through the dcTotales it creates. AgregarLineas gives the base two steps, choosing lines and
 * storing them, which pass the choice on in one local list.
 */
#include "sales/ui/qzVE303C.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/ui/qzVE303L.h"

#include <memory>

namespace sales {

void TqzVE303C::mfOnCreate()
{
    // A caller of another type, or none, gives null here; the window then makes its own packages
    // component, and propio tells Preparar which case holds.
    auto* embalajes = dynamic_cast<TdcAlbaranesVentasEmbalajes*>(Link().Caller.data());
    const bool propio = embalajes == nullptr;
    if (propio) embalajes = CreateDataComponent<TdcAlbaranesVentasEmbalajes>(this, Connection());
    dcTotales = CreateDataComponent<TdcAlbaranesVentasEmbalajesContenido>(this, embalajes->Connection());
    Preparar(embalajes, propio, CreateDataComponent<TdcAlbaranesVentasEmbalajesContenido>(this, embalajes->Connection()));
}

TTotalesEmbalaje TqzVE303C::CalcularTotales()
{
    TTotalesEmbalaje totales;
    dcTotales->SelectWhere({QStringLiteral("Numero"), QStringLiteral("Pos")}, 0, QStringLiteral("Linea"),
                           VariantList{Variant(Numero()), Variant(Pos())}, VariantList{QStringLiteral("="), QStringLiteral("=")});
    for (dcTotales->First(); !dcTotales->Eof(); dcTotales->Next())
        AddTotalEnbalaje(dcTotales->FieldByName(QStringLiteral("CALUnidadMedida"))->AsString(),
                         dcTotales->FieldByName(QStringLiteral("Cantidad"))->AsCurrency(), totales);
    dcTotales->Close();
    return totales;
}

void TqzVE303C::AgregarLineas()
{
    QList<TLineaEmbalaje> lineas;
    AgregarMarcadas(
        [&] {
            // Created by class: the window is never registered.
            std::unique_ptr<TqzVE303L> made(new TqzVE303L(this));
            made->SetClassName(QStringLiteral("TqzVE303L"));
            made->AfterConstruction();
            TqzVE303L* w = made.release();
            // The guard frees the window on each way out of the lambda, so the ticked lines are
            // taken into lineas while it still exists.
            struct TFree {
                TkxModuleForm* w;
                ~TFree() { FreeModule(w); }
            } free{w};
            w->Link().InputValue = Variant(Numero());
            if (w->ShowModuleModal() != mrOk) return false;
            lineas = w->Marcadas();
            return !lineas.isEmpty();
        },
        [&] { AgregarLineasEmbalaje(dcEmbalajes->Connection(), Numero(), Pos(), lineas); });
}

} // namespace sales
