// The prices that could apply to a customer and a product on a date, and the
// prices recently used: the customer's special price, the product's standard
// sale price and its tariffs, then the customer's delivery notes, quotes and
// open orders of the product, newest first. The price-history window
// (TqzVE302K) shows the rows and hands the chosen one to a line.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

class TkxConnection;
class TkxQuery;

namespace sales {

// How far back and how many rows each history branch reads.
inline constexpr int kHistoricoPreciosDias = 730;
inline constexpr int kHistoricoPreciosFilas = 100;

// What the chosen row gives a line.
struct TPrecioHistorico {
    Money Precio;
    Money Dto1, Dto2, Dto3, DtoCantidad, DtoCliente;
    QString UnidadMedida;
};

class TqzHistoricoPrecios : public QObject {
public:
    // Reads through `connection`; without one, through a read-only
    // connection of its own. The statement is prepared once.
    explicit TqzHistoricoPrecios(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzHistoricoPrecios() override;

    // The result, with the columns ORDEN, TARIFA, Fecha, Producto, Precio,
    // DTO_1, DTO_2, DTO_3, DTO_CANTIDAD, DTO_CLIENTE, UNIDAD_MEDIDA,
    // ALBARAN, CANTIDAD, CANTIDAD_A_FACTURAR, PROYECTO, UNIDADES.
    TkxQuery* Query() const { return m_query; }

    // Opens the rows of the customer (its code as text) and the product in
    // the current company on the date's day (a null date: today). The
    // company's cash customer gets no rows of its own.
    void Execute(const QString& cliente, const QString& producto, const QDateTime& fecha = QDateTime());

    // The current row's price, discounts and unit of measure.
    TPrecioHistorico Fila() const;

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_query;
};

} // namespace sales
