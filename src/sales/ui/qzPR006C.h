// The prices and discounts of a product per customer (module code PR006C,
// "Precios/Descuentos por Cliente"): the customers' special conditions for
// the product, by customer and start date, with the customer's name. A
// user who may not change prices (or products) only reads them. Opened to
// pick (LOOKUP), choosing a row returns its customer reference. "Ficha"
// opens the row's customer.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace sales {

class TdcClientesPrecios2;

class TqzPR006C : public products::TqzProductoDetalle {
public:
    using products::TqzProductoDetalle::TqzProductoDetalle;
    void mfOnCreate() override;
    void OpenRecord() override;
    // The customer card of the row's customer.
    void FichaCliente();

    TdcClientesPrecios2* dcPrecios = nullptr;

protected:
    void LoadRows(const QString& codigo) override;
};

} // namespace sales
