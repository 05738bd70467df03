// "Precios Cliente/Producto" (VE302K): the price history of a customer and
// a product on a date (pcHistoricoPrecios.h), read only; "  OK  " or a
// double click on a row hands its price, discounts and unit to the caller.
// The caller sets customer, product and date, or gives them as the input
// value [customer, product, date]; the choice is also the result value
// [price, discount 1, 2, 3, quantity discount, customer discount, unit].
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "sales/pcHistoricoPrecios.h"

#include <QDateTime>

namespace sales {

class TqzVE302K : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void OpenRecord() override;

    void SetCliente(const QString& cliente) { m_cliente = cliente; }
    void SetProducto(const QString& producto) { m_producto = producto; }
    void SetFecha(const QDateTime& fecha) { m_fecha = fecha; }
    // The row chosen (valid after the modal result OK).
    const TPrecioHistorico& Elegido() const { return m_elegido; }
    TqzHistoricoPrecios* Historico() const { return m_historico; }

private:
    void FormatearColumnas();

    TqzHistoricoPrecios* m_historico = nullptr;
    QString m_cliente, m_producto;
    QDateTime m_fecha = QDateTime::currentDateTime();
    TPrecioHistorico m_elegido;
};

} // namespace sales
