// What the walks that open a supplier's card share: "Compras > Proveedores
// > Buscar", the text typed and Enter, a click on the supplier's row of the
// list and Enter, as a user finds a supplier.
#pragma once

#include "app/ui/menuWalkTestSupport.h"
#include "purchases/ui/qzPV002.h"
#include "purchases/ui/qzPV010.h"

// The search window through the menu (its `buscar`) and the card of the
// supplier of that code once in front with the keyboard; nullptr when
// either does not come.
inline purchases::TqzPV002* KxAbrirProveedor(app::TqzMainForm* form, const QString& texto, const QString& nombre, int codigo,
                                             purchases::TqzPV010** buscar = nullptr)
{
    using namespace kxpaseo;
    auto* b = dynamic_cast<purchases::TqzPV010*>(
        Menu(form, QStringLiteral("Compras"), QStringLiteral("Proveedores"), QStringLiteral("Buscar")));
    if (buscar) *buscar = b;
    if (!b || !Esperar([b] { return DelanteConTeclado(b); })) return nullptr;
    Teclear(texto);
    Tecla(Qt::Key_Return);
    TkxBaseDBGrid* grid = nullptr;
    if (!Esperar([&] { return (grid = Rejilla(b)) && grid->model() && grid->model()->rowCount() > 0; })) return nullptr;
    ClicFila(grid, QStringLiteral("Nombre Proveedor"), nombre);
    Tecla(Qt::Key_Return);
    purchases::TqzPV002* card = nullptr;
    Esperar([&] {
        card = dynamic_cast<purchases::TqzPV002*>(Activa(form));
        return card && card->Codigo() == codigo && DelanteConTeclado(card);
    });
    return card && card->Codigo() == codigo ? card : nullptr;
}
