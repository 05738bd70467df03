// What every credit figure starts from: a customer's bills to collect by
// situation, with what the bank discounted that is still in circulation,
// and the ledger account, credit limit and name of a customer.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>

class TkxConnection;
class TkxQuery;

namespace sales {

// The portfolio state of a customer's ledger account. The company, today's
// date and the company's DiasCirculante are those of the moment Execute runs.
class TqzEstadoCarteraCliente : public QObject {
public:
    // Without a connection the queries make their own.
    explicit TqzEstadoCarteraCliente(QObject* owner = nullptr, TkxConnection* connection = nullptr);

    // Reads the state of the account (the customer's CuentaContable, which
    // the bills carry in Cuenta); always true.
    bool Execute(const QString& cuenta);

    Money PdteCobrar() const { return m_pdteCobrar; }       // open bills, situation 0
    Money PdteImpagados() const { return m_pdteImpagados; } // situation 1
    Money PdteAbonos() const { return m_pdteAbonos; }       // situation 2
    Money ACuenta() const { return m_aCuenta; }             // situation 3
    // Cancelled bills of processed remittances discounted fewer than
    // DiasCirculante days ago (or later than today), B2B mandates never.
    Money Circulante() const { return m_circulante; }

private:
    TkxQuery* m_situaciones;
    TkxQuery* m_circulanteQuery;
    Money m_pdteCobrar, m_pdteImpagados, m_pdteAbonos, m_aCuenta, m_circulante;
};

// What invoicing and the credit check read of a customer.
class TqzGetDatosClienteAFacturar : public QObject {
public:
    TqzGetDatosClienteAFacturar(QObject* owner, TkxConnection* connection);

    // Clears the outputs; true with the customer's values when it exists in
    // the current company.
    bool Execute(int cliente, QString& cuenta, Money& limiteCredito, QString& nombre);

private:
    TkxQuery* m_query;
};

} // namespace sales
