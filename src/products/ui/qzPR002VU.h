// The variant selector ("Selector de Variantes"): the line editors of
// documents show it modally for a product (its code as the link's key)
// and, when it closes with OK, make one line per variant with a quantity
// (Seleccion, the values in attribute order whatever the view). Quantities
// typed before a change of view are kept.
#pragma once

#include "products/dmVariantes.h"
#include "products/ui/qzPR002BaseV.h"

namespace products {

class TqzPR002VU : public TqzPR002BaseV {
public:
    using TqzPR002BaseV::TqzPR002BaseV;
    void LoadUserSettings() override;
    void mfOnCreate() override;
    void PostPendingChanges() override;
    void CargarVariantes() override;
    void Aceptar() override;

    // The line's values (attribute order) and quantity, before the window
    // is shown.
    void SetDatosLinea(const QString& a1, const QString& a2, const QString& a3, double unidades);
    // The variants with a quantity, their values in attribute order.
    QList<TVarianteSeleccionada> Seleccion() const;
};

// The selector shown modally on the product for a document line, preset
// with the line's values and quantity: the variants given a quantity
// (false when closed without OK or without any).
bool ElegirVariantesLinea(QObject* caller, const QString& producto, const TVarianteSeleccionada& linea,
                          QList<TVarianteSeleccionada>& variantes);

} // namespace products
