// The invoice find window (VE401 "Buscar Facturas Ventas"): a text of
// digits lists the invoices of that customer; any other text searches
// numbers and names.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace sales {

class TdcFacturasVentas;

class TqzVE401 : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    TdcFacturasVentas* dcFacturas = nullptr;
};

} // namespace sales
