// "Precios Históricos" (PV302H): the supplier's earlier delivery-note lines
// of a product (qzPreciosHistoricosCompra.h), newest first, read only;
// "  OK  " or a double click on a row hands its price and discounts to the
// caller. The caller sets supplier and product, or gives them as the input
// value [supplier, product]; the choice is also the result value [price,
// discount 1, discount 2, quantity discount].
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "purchases/qzPreciosHistoricosCompra.h"

namespace purchases {

class TqzPV302H : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void OpenRecord() override;

    void SetProveedor(const QString& proveedor) { m_proveedor = proveedor; }
    void SetProducto(const QString& producto) { m_producto = producto; }
    // The row chosen (valid after the modal result OK).
    const TPrecioHistoricoCompra& Elegido() const { return m_elegido; }
    Money Precio() const { return m_elegido.Precio; }
    Money Dto1() const { return m_elegido.Dto1; }
    Money Dto2() const { return m_elegido.Dto2; }
    Money DtoCantidad() const { return m_elegido.DtoCantidad; }
    TqzPreciosHistoricosCompra* Historico() const { return m_historico; }

private:
    void CopiarTitulos();

    TqzPreciosHistoricosCompra* m_historico = nullptr;
    QString m_proveedor, m_producto;
    TPrecioHistoricoCompra m_elegido;
};

} // namespace purchases
