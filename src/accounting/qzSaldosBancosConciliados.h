// The reconciled and unreconciled balances of a bank: over its movements
// and over its ledger account's entry lines, through the reconciliation
// links the accounting makes (BancosMovimientosConciliacion). They stand on
// the bank's balance questions (portfolio/qzSaldosBancos.h): the connection
// given or a read-only one of their own, the company and the code bound at
// every call, a blank code answering 0 without reaching the database.
#pragma once

#include "portfolio/qzSaldosBancos.h"

namespace accounting {

// A reconciled balance and its unreconciled counterpart: the rows linked by
// at least one reconciliation row of the company (a row linked several
// times counts once) and those linked by none; the two add up to the
// balance of all the rows. The code is a bank's (TqzSaldoBancoConciliado)
// or a ledger account's (TqzSaldoCuentaBancoConciliado).
class TqzSaldoConciliado : public portfolio::TqzBancoConsulta {
public:
    Money SaldoConciliado(int empresa, const QString& codigo) { return Importe(m_conciliado, empresa, codigo); }
    Money SaldoNoConciliado(int empresa, const QString& codigo) { return Importe(m_noConciliado, empresa, codigo); }

protected:
    // The two texts made by `sql` for the connection's dialect, linked or not.
    TqzSaldoConciliado(QObject* owner, TkxConnection* connection, QString (*sql)(const TkxDialect&, bool));

private:
    const QString m_conciliado;
    const QString m_noConciliado;
};

// Over a bank's movements.
class TqzSaldoBancoConciliado : public TqzSaldoConciliado {
public:
    explicit TqzSaldoBancoConciliado(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

// Over the journal's lines of a ledger account (the bank's).
class TqzSaldoCuentaBancoConciliado : public TqzSaldoConciliado {
public:
    explicit TqzSaldoCuentaBancoConciliado(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

} // namespace accounting
