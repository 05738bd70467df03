// Customers (Clientes) and their bank accounts (ClientesCtaPago), and the
// customers' sales conditions: so far the discounts of each customer
// category for each product category (CategoriasDtos).
#pragma once

#include "framework/data/kxDBComponent.h"

namespace sales {

// Tariff and discounts of a customer category for a product category. A
// row whose FechaInicio is later than its FechaFin (an empty FechaFin
// counting as the earliest date) is refused.
class TdcCategoriasDtos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
};

// A customer: Codigo, Estatus (0 active), NIF.
class TdcClientes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// A bank account of a customer (key Cliente;Codigo) and its SEPA mandate.
class TdcClientesCtaPago : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace sales
