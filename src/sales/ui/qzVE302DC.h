// "Componentes Conjunto" (VE302DC): the kit components of the caller's
// current delivery-note line (pcComponentesAlbaran.h), on a connection of
// the window's own; the caller's lines component (or the delivery-note
// editing component that owns it) comes as the window's caller. The price button of a component opens the customer's price
// history; "Totales" shows the components' sale, cost and margin.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxConnection;

namespace sales {

class TdcAlbaranesVentasLin;
class TpcComponentesAlbaran;

class TqzVE302DC : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

    void MostrarTotales();
    void VerPrecios();
    void VerFichaProducto();
    void VerHistoricoProducto();
    void VerStocksProducto();

    TpcComponentesAlbaran* Reglas() const { return m_reglas; }

private:
    QString ProductoComponente() const;

    TkxConnection* m_conexion = nullptr;
    TdcAlbaranesVentasLin* m_lin = nullptr;
    TpcComponentesAlbaran* m_reglas = nullptr;
};

} // namespace sales
