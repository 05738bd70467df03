// A supplier's purchases month by month: the delivery-note lines' amount
// times their note's exchange rate, whatever the note's state, for one
// year; the supplier statistics window shows this year and the last.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>

#include <array>

class TkxConnection;
class TkxQuery;

namespace purchases {

struct TComprasAnyoProveedor {
    int Periodo = 0;
    std::array<Money, 12> Meses{};
    Money Total;
};

class TpcEstadisticasProveedor : public QObject {
public:
    TpcEstadisticasProveedor(QObject* owner, TkxConnection* connection);

    // The supplier's purchases of each month of the year in the current
    // company; Total is the sum of the twelve months.
    TComprasAnyoProveedor ComprasDelAnyo(int proveedor, int anyo);

private:
    TkxQuery* m_compras;
};

} // namespace purchases
