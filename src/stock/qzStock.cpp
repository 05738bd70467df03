#include "stock/qzStock.h"

namespace stock {

TqzStock::TqzStock(QObject* owner, TkxConnection*) : QObject(owner) {}

} // namespace stock
