// The stock check of a document line that takes units out of (or puts them
// into) a warehouse: blocked batches and products, required batch and
// expiry date, expired batches, the protected period, inactive warehouses
// and the stock left, with the messages the user meets; and the cost a
// movement carries.
#pragma once

#include <QObject>

class TkxConnection;

namespace stock {

class TqzStock : public QObject {
public:
    explicit TqzStock(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

} // namespace stock
