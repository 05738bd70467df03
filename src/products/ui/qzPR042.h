// The bulk raise of the suppliers' costs of products (module code PR042,
// "Aumentar Tarifas Proveedores"): the user filters the product-supplier
// rows, ticks those to change and gives the percentage and the rounding
// ("4 Decimales" keeps four, as "No"); "Finalizar" runs
// TpuAumentarTarifasProveedores over the ticked rows in one transaction on
// the window's own connection. The same rights as the products' raise.
#pragma once

#include "products/ui/qzPR040.h"

namespace products {

class TdcProductosProveedores;

class TqzPR042 : public TqzAumentarTarifasBase {
public:
    using TqzAumentarTarifasBase::TqzAumentarTarifasBase;
    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void OpenRecord() override;

    TdcProductosProveedores* dcProveedores = nullptr;
    TdcProductos* dcProductos = nullptr;
};

} // namespace products
