// The production orders: the header (OrdenesProduccionCab: the kit made,
// how many, where, its planned cost and the document it came from) and the
// order's own copy of its kit's direct components
// (OrdenesProduccionCabComponentes).
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"

namespace production {

// Tipo and Estado of an order.
inline constexpr int kTipoOPNormal = 0;
inline constexpr int kTipoOPSimulada = 1;
inline constexpr int kEstadoOPPlanificada = 0;
inline constexpr int kEstadoOPLanzada = 1;
inline constexpr int kEstadoOPCerrada = 2;
// TipoDocumento of an order made from a sales order.
inline constexpr int kOrigenOPPedidoVentas = 1;

// Cantidad x Precio kept to four decimals, an exact half to the even digit:
// the planned cost of an order.
Money ImporteOP(Money cantidad, Money precio);

class TdcOrdenesProduccionCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Importe := ImporteOP(Cantidad, Precio) on the current row (in edit).
    void CalcImporte();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    bool DoNavigate(int direction) override;
};

class TdcOrdenesProduccionCabComponentes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace production
