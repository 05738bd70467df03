// What the lines and kit components of quotes, orders and delivery notes
// share: their prices from a net price, their kind, their units from their
// quantity, the defaults of a new row, and a kit component's amount.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"

namespace sales {

class TdcLineaVentas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // The line's two prices from a net price, with the header's money;
    // nothing without a header, nothing when called while it runs.
    void SetPrecioVenta(const TkxDataComponent* cab, Money precio);
    void CalcPrecioVentaConIVA();
    void CalcPrecioVentaFromConIVA();
    // 0 product line, 2 free line with a quantity, 1 text line, 3 empty.
    int GetTipoLinea() const;
    // The units that the line's quantity implies.
    Money GetUnidadesFromCantidad() const;

protected:
    // CantPorEnvase 1, DimVariantes 0.
    void OnNewRecord() override;

private:
    bool m_settingPrice = false;
};

class TdcComponenteVentas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    // Importe: price × quantity, discounted, at the company's decimals.
    void CalcularImporte();

protected:
    // Prices, discounts and amount 0, printed, not exploded, not restricted.
    void OnNewRecord() override;
};

} // namespace sales
