// "Componentes Conjunto": the kit components of the caller's current
// document line. TqzComponentesConjunto is what the delivery-note line's
// window (TqzVE302DC, rules in pcComponentesAlbaran.h) and the quote or order
// line's (TqzVE202D, pcComponentesDocumento.h) share: the editable grid of
// the components, navigation over the caller's lines, the price button of a
// component opening the customer's price history, the product's card,
// history and stocks, and "Totales" with the components' sale, cost and
// margin.
//
// TqzVE302DC works on a connection of the window's own; the caller's lines
// component (or the delivery-note editing component that owns it) comes as
// the window's caller.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxConnection;
class TkxDataComponent;

namespace sales {

class TdcAlbaranesVentasLin;
class TpcComponentesAlbaran;
class TpcComponentesConjunto;

class TqzComponentesConjunto : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void OpenData() override;
    void Navigate(int kind) override;

    void MostrarTotales();
    void VerPrecios();
    void VerFichaProducto();
    void VerHistoricoProducto();
    void VerStocksProducto();

protected:
    // The window on the rules of the kind: title, grid, menus and the price
    // button. `lin` is the caller's lines component.
    void Montar(TkxDataComponent* lin, TpcComponentesConjunto* reglas);

    TkxConnection* m_conexion = nullptr;

private:
    QString ProductoComponente() const;

    TkxDataComponent* m_linea = nullptr;
    TpcComponentesConjunto* m_conjunto = nullptr;
};

class TqzVE302DC : public TqzComponentesConjunto {
public:
    using TqzComponentesConjunto::TqzComponentesConjunto;
    void mfOnCreate() override;

    TpcComponentesAlbaran* Reglas() const { return m_reglas; }

private:
    TpcComponentesAlbaran* m_reglas = nullptr;
};

} // namespace sales
