// The stock of a product per warehouse (module code PR032E, "Stocks") in
// the company the link names: the link's key is an array of the company
// number and the product code. Choosing a row keeps its warehouse
// (Almacen) as the chosen one and closes the window with OK, so that a
// caller that shows it modally reads it. The buttons of the stock columns
// open the stock, movement and pending detail reports of the row's product
// and warehouse.
#pragma once

#include "products/ui/qzProductoDetalle.h"

namespace stock {
class TdcProductosStocks;
}

namespace products {

class TqzPR032E : public TqzProductoDetalle {
public:
    using TqzProductoDetalle::TqzProductoDetalle;
    void mfOnCreate() override;
    void OpenRecord() override;

    stock::TdcProductosStocks* dcStocks = nullptr;
    // The warehouse chosen (empty until a row is chosen).
    QString AlmacenElegido;

protected:
    void LoadRows(const QString& codigo) override;
    void SelectProducto() override;

private:
    int Empresa() const;
    void AbrirDetalle(const QString& className);
};

} // namespace products
