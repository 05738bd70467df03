// Suppliers (Proveedores) and the bank accounts they are paid to
// (ProveedoresCtaPago).
#pragma once

#include "framework/data/kxDBComponent.h"

namespace purchases {

// A supplier: Codigo, Estatus (0 active), NIF.
class TdcProveedores : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// A bank account of a supplier (key Proveedor;Codigo).
class TdcProveedoresCtaPago : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace purchases
