// The balance questions on a bank's movements: its last movement's date,
// its current balance (read from the kept sums per bank, day and sign,
// dmBancosMovimientos.h). The reconciled and unreconciled balances, which
// read the accounting's reconciliation links, are the accounting's
// (accounting/qzSaldosBancosConciliados.h), on the same base. A balance is always debits
// ("D") less credits ("H"). Each component reads through the connection
// given, else through a read-only connection of its own; it prepares its
// statement once and binds the company and the code at every call. A code
// blank once trimmed answers 0 without reaching the database; a question
// without rows answers 0 (a null date). Database errors reach the caller.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QObject>

#include <memory>

class TkxConnection;
class TkxDialect;
class TkxQuery;

namespace portfolio {

// What the balance components share: the connection and one query.
class TqzBancoConsulta : public QObject {
public:
    ~TqzBancoConsulta() override;
    TkxQuery* Query() const { return m_query; }

protected:
    TqzBancoConsulta(QObject* owner, TkxConnection* connection);
    TkxConnection& Connection() const { return *m_connection; }
    // Runs the text (the query keeps it, and its statement, until another
    // text is given) for the company and the code: false, nothing run, for
    // a blank code; else true with the result's row, if any, current.
    bool Consultar(const QString& sql, int empresa, const QString& codigo);
    // The same, the first value read as an amount (0 without a row or for
    // a null).
    Money Importe(const QString& sql, int empresa, const QString& codigo);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxConnection* m_connection;
    TkxQuery* m_query;
};

// The date of a bank's latest movement.
class TqzBancoTieneMovimientos : public TqzBancoConsulta {
public:
    explicit TqzBancoTieneMovimientos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    QDateTime UltimaFecha(int empresa, const QString& banco);

private:
    const QString m_sql;
};

// A bank's current balance: its movements' debits less credits, from the
// kept sums.
class TqzSaldoActualBanco : public TqzBancoConsulta {
public:
    explicit TqzSaldoActualBanco(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    Money Saldo(int empresa, const QString& banco);

private:
    const QString m_sql;
};

// Debits less credits of a sign column ("D"/"H") and an amount column,
// summed exactly (null over no rows).
QString DebeMenosHaber(const TkxDialect& d, const char* signo, const char* importe);

} // namespace portfolio
