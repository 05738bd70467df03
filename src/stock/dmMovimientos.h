// The records of stock: the movements (Movimientos), which the documents
// write and the program only reads, and the row of each product in each
// warehouse (ProductosStocks) with its stock figures computed from the
// movements.
#pragma once

#include "framework/data/kxDBComponent.h"

namespace stock {

class TqzGetStock;

// The option texts of Tipo and Origen of a movement.
const QStringList& TipoMovimientoOptions();
const QStringList& OrigenMovimientoOptions();

// A movement: new ones are stamped now (FechaActualizado). A posted
// movement has no negative PrecioNeto or CosteMedio and a Unidades that is
// not 0.
class TdcMovimientos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void Validate() override;
};

// A product in a warehouse, with the calculated StockActual (the stock
// reader's figure), StockPdtServir and StockPdtRecibir (0: the program has
// no orders yet) and CALValorExistencias = CosteMedio × StockActual. The
// stock reader is made once, on the component's connection, when the data
// set first opens, and serves every record.
class TdcProductosStocks : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforeOpen() override;
    void OnCalcFields() override;

private:
    TqzGetStock* m_stock = nullptr;
};

// Registers the components of this unit by name.
void RegisterMovimientos();

} // namespace stock
