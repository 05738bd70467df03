// What the walks through the products' "Selector de Variantes" share: the
// quantities of some variants typed into its grid and "Módulo > Guardar y
// Cerrar", as a user does once the selector is in front.
#pragma once

#include "app/ui/menuWalkTestSupport.h"
#include "products/ui/qzPR002VU.h"

#include <QPointer>

#include <functional>

#include <utility>
#include <vector>

// The selector's variants as its grid lists them (empty when it showed
// none), after typing each variant's quantity in its row (Down and Up to
// it) and closing with "Guardar y Cerrar" (`antesDeCerrar` run just
// before); a variant missing, or the selector left open, fails the test.
inline QStringList KxTeclearVariantes(products::TqzPR002VU* v, const std::vector<std::pair<const char*, const char*>>& cantidades,
                                      const std::function<void()>& antesDeCerrar = {})
{
    using namespace kxpaseo;
    Esperar([v] { return DelanteConTeclado(v); });
    TkxBaseDBGrid* g = Rejilla(v, QStringLiteral("Unidades"));
    Esperar([g] { return g && g->model() && g->model()->rowCount() >= 3; });
    const QStringList variantes = KxFilasRejilla(g, {QStringLiteral("Variante")});
    ClicActual(g);
    for (const auto& [variante, unidades] : cantidades) {
        const int fila = static_cast<int>(variantes.indexOf(QLatin1String(variante)));
        if (fila < 0) {
            ADD_FAILURE() << "no variant " << variante << " in " << variantes.join(u'|').toStdString();
            continue;
        }
        while (g->currentIndex().row() < fila) Tecla(Qt::Key_Down);
        while (g->currentIndex().row() > fila) Tecla(Qt::Key_Up);
        Teclear(QLatin1String(unidades));
    }
    if (antesDeCerrar) antesDeCerrar();
    QPointer<products::TqzPR002VU> guard(v);
    MenuVentana(v, QStringLiteral("Guardar y Cerrar"));
    Esperar([&guard] { return !guard || !guard->isVisible(); });
    if (guard && guard->isVisible()) {
        ADD_FAILURE() << "\"Guardar y Cerrar\" left the selector open";
        guard->close();
    }
    return variantes;
}
