// What products read of the units sold of a product, filled by the library
// that keeps the sales delivery notes (products cannot name its tables).
#pragma once

#include "framework/data/kxMoney.h"

#include <QString>

#include <array>
#include <functional>

class TkxConnection;

namespace products {

// The units of the product on the delivery-note lines of the company, per
// month (index 0 January) of the year of their note's date.
using TUnidadesVendidasPorMes =
    std::function<std::array<Money, 12>(TkxConnection* connection, int empresa, const QString& producto, int anyo)>;
// The reader; empty until the sales library installs it (no units then).
TUnidadesVendidasPorMes& UnidadesVendidasPorMes();

} // namespace products
