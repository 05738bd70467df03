// The prices a supplier charged for a product: the lines of his purchase
// delivery notes of the product, newest first, at most 255. The price
// history window (TqzPV302H) shows them and hands the chosen line's price
// and discounts to a quote, order or note line.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>

class TkxConnection;
class TkxQuery;

namespace purchases {

inline constexpr int kPreciosHistoricosCompraFilas = 255;

// What the chosen line gives the line being typed.
struct TPrecioHistoricoCompra {
    Money Precio, Dto1, Dto2, DtoCantidad;
};

class TqzPreciosHistoricosCompra : public QObject {
public:
    // Reads through the connection (the program's shared one when none).
    explicit TqzPreciosHistoricosCompra(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzPreciosHistoricosCompra() override;

    // The columns: Numero, Fecha, NumFactura of the note; Producto,
    // Cantidad, CantAFacturar, PrecioCompra, DtoLinea1, DtoLinea2,
    // DtoCantidad, DtoProveedor of its line.
    TkxQuery* Query() const { return m_query; }

    // Opens the lines of the supplier and the product in the current company.
    void Execute(int proveedor, const QString& producto);
    // The current row's price and discounts (zeros without rows).
    TPrecioHistoricoCompra Fila() const;

private:
    TkxQuery* m_query;
};

} // namespace purchases
