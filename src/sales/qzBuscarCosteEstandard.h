// The standard cost of a product, optionally times a factor: the price of
// the tariff keyword "TARIFACOMPRA" of the sales price search.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <memory>

class TkxConnection;
class TkxQuery;

namespace sales {

class TqzBuscarCosteEstandard : public QObject {
public:
    // Reads through `connection`; without one, through a read-only
    // connection of its own. The statement is prepared once.
    explicit TqzBuscarCosteEstandard(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzBuscarCosteEstandard() override;

    // 0 for a blank code or a product the company does not have; else its
    // TCCosteEstandard, through ApplyCurrencyRate(factor, cost) when the
    // factor is not 0, else as stored.
    Money Execute(const QString& producto, Money factor);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_query;
};

} // namespace sales
