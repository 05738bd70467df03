// A customer's credit: what he has delivered but not invoiced and ordered
// but not served (with VAT, from the sales views), and the credit check of
// the sales documents with its two questions.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>

#include <functional>

class TkxConnection;
class TkxQuery;

namespace sales {

class TqzEstadoCarteraCliente;
class TqzGetDatosClienteAFacturar;

// One sum of a customer's rows of a per-customer sales view. The company is
// the current one when Execute runs.
class TqzVentasPdteConIVA : public QObject {
public:
    void SetCliente(int cliente) { m_cliente = cliente; }
    int GetCliente() const { return m_cliente; }
    // Reads the amount (0 when the customer has no rows); always true.
    bool Execute();
    Money Importe() const { return m_importe; }

protected:
    TqzVentasPdteConIVA(QObject* owner, TkxConnection* connection, const QStringList& lines);

private:
    TkxQuery* m_query;
    int m_cliente = 0;
    Money m_importe;
};

// Delivered and not yet invoiced (notes in states 0 and 1), with VAT and
// outlays, in the company's currency.
class TqzVentasPdteFacturarConIVA : public TqzVentasPdteConIVA {
public:
    explicit TqzVentasPdteFacturarConIVA(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

// Ordered and not yet served (open orders), with VAT and outlays, in the
// company's currency.
class TqzVentasPdteServirConIVA : public TqzVentasPdteConIVA {
public:
    explicit TqzVentasPdteServirConIVA(QObject* owner = nullptr, TkxConnection* connection = nullptr);
};

// The texts of the two questions of the credit check.
inline constexpr const char* kCreditoCancelar = "Cancelar operación";
inline constexpr const char* kCreditoVerEstado = "Ver estado económico";
inline constexpr const char* kCreditoSeguir = "Seguir con la operación";

// The window that shows a customer's economic state (TqzVE002E), opened
// modally on the customer by the windows library's hook; without a hook
// nothing opens.
std::function<void(int cliente)>& EstadoEconomicoHook();

// The credit check of the sales documents: one per editing session, it
// remembers the customer it last loaded and whether the user chose to go on
// despite a warning about him (then it stays quiet for him until Reset or
// another customer).
class TcCreditoDisponibleCliente : public QObject {
public:
    explicit TcCreditoDisponibleCliente(QObject* owner = nullptr, TkxConnection* connection = nullptr);

    // Loads the customer's account, limit and name and arms the check.
    void Execute(int cliente);
    // Returns when the amount fits the customer's credit or the user chose
    // to go on; otherwise stops the operation silently (EAbort) after its
    // question.
    void ComprobarCredito(int cliente, Money importe);
    // Forgets the customer and arms the check.
    void Reset();
    // The available credit; 0 for the counter-sale customer and for a
    // customer without limit.
    Money GetCreditoDisponible(int cliente);

private:
    Money CreditoDisponible();
    QString TextoCliente() const;
    // Asks the question and acts on the answer: returns (disarmed) on "go
    // on", else stops.
    void Preguntar(const QString& caption, bool error, const QString& message);

    TqzVentasPdteFacturarConIVA* m_pdteFacturar;
    TqzVentasPdteServirConIVA* m_pdteServir;
    TqzEstadoCarteraCliente* m_cartera;
    TqzGetDatosClienteAFacturar* m_datos;
    QString m_cliente; // the customer loaded, as text; empty: none
    QString m_cuenta;
    QString m_nombre;
    Money m_limite;
    bool m_armado = true;
};

} // namespace sales
