// The balances of ledger accounts read from the journal entries.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>

class TkxConnection;
class TkxQuery;

namespace accounting {

// The current balance of one sub-account: the debit and credit sums of its
// lines in posted entries (Estado 1) of the company's open fiscal years
// (ZEVEjercicios.Estado 0).
class TNURSaldoActualSubCuenta : public QObject {
public:
    // Without a connection the query uses the program's shared one.
    explicit TNURSaldoActualSubCuenta(QObject* owner = nullptr, TkxConnection* connection = nullptr);

    // Both zero when nothing is found.
    void GetSaldo(int empresa, const QString& cuenta, Money& debe, Money& haber);

private:
    TkxQuery* m_query;
};

} // namespace accounting
